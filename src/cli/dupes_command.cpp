#include "cli/dupes_command.h"

#include <memory>

#include "cleaner/seen_item.h"
#include "cli/action_report.h"
#include "cli/json_writer.h"
#include "cli/run_to_final.h"
#include "cli/scan_command.h"
#include "duplicates/duplicate_engine.h"
#include "platform/files.h"
#include "platform/recycle_bin.h"
#include "platform/system.h"

namespace dustora::cli {

// The match is exact and case-sensitive. `in:/data` gives the folder `/data`, while a bare `in:`
// has no folder after its three characters and is no choice.
std::optional<KeepChoice> parse_keep(const std::string& text) {
    if (text == "newest")
        return KeepChoice{duplicates::KeepRule::newest, {}};
    if (text == "oldest")
        return KeepChoice{duplicates::KeepRule::oldest, {}};
    if (text == "shortest")
        return KeepChoice{duplicates::KeepRule::shortest_path, {}};
    if (text.starts_with("in:") && text.size() > 3)
        return KeepChoice{duplicates::KeepRule::in_folder, text.substr(3)};
    return std::nullopt;
}

namespace {

const char* const kept_changed = "تغيرت النسخة التي تبقى منذ البحث، فتركت المجموعة كاملة";
const char* const kept_changed_midway =
    "تغيرت النسخة التي تبقى اثناء نقل النسخ، فترك باقي المجموعة";
const char* const undecided = "لم تحسم القاعدة اي نسخة تبقى، فتركت المجموعة كاملة";

// The other names of the group's files, when a file has any, as
// `"other_names": {PATH: [NAME...]}`, each file by the name it is shown by.
void write_other_names(const duplicates::DuplicateGroup& group, std::ostream& out) {
    bool any = false;
    for (std::size_t p = 0; p < group.paths.size() && p < group.other_names.size(); ++p) {
        if (group.other_names[p].empty())
            continue;
        out << (any ? ", " : ", \"other_names\": {") << json_string(group.paths[p]) << ": [";
        for (std::size_t n = 0; n < group.other_names[p].size(); ++n)
            out << (n ? ", " : "") << json_string(group.other_names[p][n]);
        out << "]";
        any = true;
    }
    if (any)
        out << "}";
}

// What the search saw of member `i`, as the gate compares it.
cleaner::ExpectedEntry expected_of(const duplicates::DuplicateGroup& group, std::size_t i) {
    return {platform::EntryKind::file, group.seen[i].size, group.seen[i].id,
            i < group.modified.size() ? group.modified[i] : std::nullopt};
}

// The kept copy, opened once with its folder, still the file the search saw.
bool still_kept(const cleaner::OpenedItem& kept, const cleaner::ExpectedEntry& expected) {
    const auto now = kept.folder.item(kept.name);
    return now && cleaner::matches(*now, expected);
}

}  // namespace

void trash_copies(const duplicates::DuplicateGroup& group, const duplicates::KeptMember& kept,
                  const Environment& env, const cleaner::ItemRules& rules, ActionReport& report,
                  std::vector<cleaner::ItemFailure>& skipped) {
    const std::string& kept_path = group.paths[kept.index];
    // A rule that could not tell which copy to keep chooses none.
    if (!kept.decided) {
        skipped.push_back({kept_path, undecided});
        return;
    }
    // A group is never emptied: its kept copy must be the file the search
    // saw, its folder held open and the copy checked again before each copy
    // goes, and each copy that goes must be one too.
    if (group.seen.size() != group.paths.size()) {
        skipped.push_back({kept_path, kept_changed});
        return;
    }
    const cleaner::ExpectedEntry kept_entry = expected_of(group, kept.index);
    cleaner::Opening kept_opening = cleaner::open_item(kept_path, kept_entry);
    const auto* kept_item = std::get_if<cleaner::OpenedItem>(&kept_opening);
    if (kept_item == nullptr) {
        skipped.push_back({kept_path, kept_changed});
        return;
    }
    for (std::size_t p = 0; p < group.paths.size(); ++p) {
        if (p == kept.index)
            continue;
        // Every name of the file goes, or its data stays; its bytes are
        // freed once the names it had when first opened are all gone.
        const std::vector<std::string> names = duplicates::names_of(group, p);
        std::optional<std::uint64_t> names_had;
        std::uint64_t names_gone = 0;
        for (const std::string& name : names) {
            if (!still_kept(*kept_item, kept_entry)) {
                skipped.push_back({kept_path, kept_changed_midway});
                return;
            }
            platform::DirEntry opened;
            opened.links = 0;
            cleaner::ActionOutcome outcome = cleaner::act_on_seen_item(
                name, expected_of(group, p), cleaner::ItemAction::to_recycle_bin, false, env, rules,
                &opened);
            // Where the system tells no count of names, those the walk met count.
            if (!names_had && outcome.status != cleaner::ActionStatus::failed)
                names_had = opened.links > 0 ? opened.links : names.size();
            // A name moved to the Trash still holds the file there, so the
            // bytes are counted here, by the names that left.
            outcome.freed = 0;
            names_gone += outcome.status == cleaner::ActionStatus::done ? 1 : 0;
            record(report, name, outcome);
        }
        if (names_had && names_gone >= *names_had)
            report.freed += group.size;
    }
}

int dupes_command(const std::string& target, std::uint64_t min_size, unsigned readers,
                  const std::optional<KeepChoice>& keep, bool trash, std::ostream& out,
                  std::ostream& err) {
    const Environment env = platform::current_environment();
    if (trash && !platform::has_recycle_bin(env)) {
        err << "dustora-cli: no Recycle Bin or Trash is usable here; nothing was moved\n";
        return not_started;
    }
    if (!platform::is_directory(target)) {
        err << "dustora-cli: not a folder: " << target << "\n";
        return 1;
    }
    auto queue = std::make_shared<duplicates::DupQueue>();
    duplicates::DuplicateEngine engine(target, min_size, queue,
                                       std::make_shared<duplicates::StopFlag>(false));
    engine.readers = readers;
    const bool show_progress = platform::stderr_is_terminal();
    const duplicates::DupMessage message =
        run_to_final<duplicates::DupProgress>([&engine] { engine.run(); }, *queue,
                                              [&](const duplicates::DupProgress& p) {
                                                  if (show_progress)
                                                      err << "\r" << p.text << std::flush;
                                              });
    if (show_progress)
        err << "\n";
    const auto* done = std::get_if<duplicates::DupDone>(&message);
    if (done == nullptr) {
        const auto* error = std::get_if<duplicates::DupError>(&message);
        err << "dustora-cli: duplicate search failed: " << (error ? error->text : kind_of(message))
            << "\n";
        return 1;
    }
    const duplicates::DuplicateResult& result = done->result;
    std::vector<std::string> folders;
    if (keep && keep->rule == duplicates::KeepRule::in_folder)
        folders = {keep->folder, platform::resolve_path(keep->folder).value_or(keep->folder)};
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    ActionReport report;
    std::vector<cleaner::ItemFailure> skipped;
    out << "{\"groups\": [";
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const auto& group = result.groups[g];
        out << (g ? ", " : "") << "{\"size\": " << group.size << ", \"count\": " << group.count
            << ", \"paths\": [";
        for (std::size_t p = 0; p < group.paths.size(); ++p)
            out << (p ? ", " : "") << json_string(group.paths[p]);
        out << "]";
        write_other_names(group, out);
        if (keep) {
            const duplicates::KeptMember member =
                duplicates::kept_member(group, keep->rule, folders);
            const std::size_t kept = member.index;
            out << ", \"keep\": " << json_string(group.paths[kept])
                << ", \"decided\": " << (member.decided ? "true" : "false") << ", \"remove\": [";
            bool first = true;
            for (std::size_t p = 0; p < group.paths.size(); ++p) {
                if (p == kept)
                    continue;
                out << (first ? "" : ", ") << json_string(group.paths[p]);
                first = false;
            }
            out << "]";
            if (trash)
                trash_copies(group, member, env, rules, report, skipped);
        }
        out << "}";
    }
    out << "], \"wasted\": " << result.wasted << ", \"unreadable\": ";
    write_unreadable(result.unreadable, out);
    if (trash) {
        out << ", \"trash\": ";
        write_report(report, out);
        out << ", \"skipped\": [";
        for (std::size_t i = 0; i < skipped.size(); ++i) {
            out << (i ? ", " : "") << "{\"keep\": " << json_string(skipped[i].path)
                << ", \"reason\": " << json_string(skipped[i].reason) << "}";
        }
        out << "]";
    }
    out << "}\n";
    out.flush();
    if (!out.good())
        return not_started;
    if (!trash)
        return all_done;
    return skipped.empty() ? status_of(report) : some_left;
}

}  // namespace dustora::cli
