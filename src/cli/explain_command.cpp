/*
 * Prints what is known about one item as a single line of JSON, without changing the item. The
 * path is resolved first and the analysis runs on the result, then the cleaner's rules add whether
 * the item is protected or belongs to the system. An item that does not exist is no error here:
 * the record is still written, with its "exists" field, and the exit status tells only whether the
 * output could be written.
 */
#include "cli/explain_command.h"

#include "cleaner/item_action.h"
#include "cli/json_writer.h"
#include "fileinfo/item_analysis.h"
#include "platform/system.h"

namespace dustora::cli {

int explain_command(const std::string& path, std::ostream& out) {
    const Environment env = platform::current_environment();
    // The item an action would reach: where the path really leads, as the
    // gate opens it (a ".." after a link goes beside the link's target).
    fileinfo::ItemInfo i = fileinfo::analyze(cleaner::real_item_path(path).value_or(path), env);
    // The analysis ran on the resolved path; the caller's own spelling is put back so the record
    // can be matched to the request.
    i.path = path;
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    const auto text = [](const std::string& s) { return json_string(s); };
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    out << "{\"name\": " << text(i.name) << ", \"path\": " << text(i.path)
        << ", \"exists\": " << flag(i.exists) << ", \"is_dir\": " << flag(i.is_dir)
        << ", \"is_link\": " << flag(i.is_link) << ", \"size\": " << i.size
        << ", \"modified\": " << text(i.modified) << ", \"created\": " << text(i.created)
        << ", \"ext\": " << text(i.ext) << ", \"type_desc\": " << text(i.type_desc)
        << ", \"category\": " << text(i.category)
        << ", \"category_label\": " << text(i.category_label) << ", \"owner\": " << text(i.owner)
        << ", \"owner_note\": " << text(i.owner_note) << ", \"publisher\": " << text(i.publisher)
        << ", \"product\": " << text(i.product) << ", \"description\": " << text(i.description)
        << ", \"version\": " << text(i.version)
        << ", \"safe\": " << text(fileinfo::verdict_name(i.safe))
        << ", \"safe_text\": " << text(i.safe_text)
        << ", \"protected\": " << flag(cleaner::protected_item(path, rules))
        << ", \"system_item\": " << flag(cleaner::system_item(path, rules)) << "}\n";
    // Flushed before the check, since a write error may show only once the buffered text leaves
    // the stream.
    out.flush();
    return out.good() ? 0 : 1;
}

}  // namespace dustora::cli
