#include "cli/explain_command.h"

#include "cli/json_writer.h"
#include "fileinfo/item_analysis.h"
#include "fileinfo/protection.h"
#include "platform/system.h"

namespace dustora::cli {

int explain_command(const std::string& path, std::ostream& out) {
    const Environment env = platform::current_environment();
    const fileinfo::ItemInfo i = fileinfo::analyze(path, env);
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
        << ", \"protected\": " << flag(fileinfo::is_protected(path))
        << ", \"system_item\": " << flag(fileinfo::_is_system_file(path, env)) << "}\n";
    out.flush();
    return out.good() ? 0 : 1;
}

}  // namespace dustora::cli
