/*
 * Searches a folder for duplicate files, prints the groups as one JSON object and, when asked,
 * moves the surplus copies to the Recycle Bin. The search ends in one final message, and only a
 * DupDone leads to any JSON. The groups are then walked once: each is printed, its kept copy
 * picked, and its other copies moved at that moment, while `report` and `skipped` gather the
 * outcomes of all groups for printing at the end.
 */
#include "cli/dupes_command.h"

#include <memory>

#include "cli/action_report.h"
#include "cli/json_writer.h"
#include "cli/run_to_final.h"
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

// `seen` is matched to `paths` by index and may be shorter: a path without a record counts as
// changed and is not moved. `kept` must be a valid index into `paths`, since it is used there
// unchecked.
void trash_copies(const duplicates::DuplicateGroup& group, std::size_t kept, const Environment& env,
                  const cleaner::ItemRules& rules, ActionReport& report,
                  std::vector<cleaner::ItemFailure>& skipped) {
    // A group is never emptied: its kept copy must still be the file the
    // search saw, and so must each copy that goes.
    if (kept >= group.seen.size() ||
        !duplicates::still_as_seen(group.paths[kept], group.seen[kept])) {
        skipped.push_back({group.paths[kept], "the kept copy changed since the search"});
        return;
    }
    for (std::size_t p = 0; p < group.paths.size(); ++p) {
        if (p == kept)
            continue;
        if (p >= group.seen.size() || !duplicates::still_as_seen(group.paths[p], group.seen[p])) {
            report.failed.push_back({group.paths[p], "changed since the search; not a known copy"});
            // One changed copy is reported and the rest of the group still goes on, unlike a
            // changed kept copy, which stops the whole group.
            continue;
        }
        // System items are not allowed here whatever the command line says, so such a copy ends in
        // `refused`.
        act_into(report, group.paths[p], cleaner::ItemAction::to_recycle_bin, false, env, rules);
    }
}

int dupes_command(const std::string& target, std::uint64_t min_size, unsigned readers,
                  const std::optional<KeepChoice>& keep, bool trash, std::ostream& out,
                  std::ostream& err) {
    const Environment env = platform::current_environment();
    // Asked before the search, so a long run does not end only to find that nothing can be moved.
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
    // Progress goes to `err`, and only on a terminal, where the carriage return rewrites one line;
    // `out` carries nothing but the JSON.
    const bool show_progress = platform::stderr_is_terminal();
    const duplicates::DupMessage message =
        run_to_final<duplicates::DupProgress>([&engine] { engine.run(); }, *queue,
                                              [&](const duplicates::DupProgress& p) {
                                                  if (show_progress)
                                                      err << "\r" << p.text << std::flush;
                                              });
    if (show_progress)
        err << "\n";
    // Any other final message ends the command before the first byte of JSON is written.
    const auto* done = std::get_if<duplicates::DupDone>(&message);
    if (done == nullptr) {
        const auto* error = std::get_if<duplicates::DupError>(&message);
        err << "dustora-cli: duplicate search failed: " << (error ? error->text : kind_of(message))
            << "\n";
        return 1;
    }
    const duplicates::DuplicateResult& result = done->result;
    std::vector<std::string> folders;
    // The folder as typed and as resolved; if it cannot be resolved, the typed text stands in for
    // both.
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
        if (keep) {
            // The same index picks the copy printed as "keep" and the one trash_copies spares, so
            // the output and the moves agree.
            const std::size_t kept = duplicates::kept_member(group, keep->rule, folders).index;
            out << ", \"keep\": " << json_string(group.paths[kept]) << ", \"remove\": [";
            // The comma cannot follow `p`, as the kept copy may come first: with `kept` 0, the
            // first path written is at p = 1.
            bool first = true;
            for (std::size_t p = 0; p < group.paths.size(); ++p) {
                if (p == kept)
                    continue;
                out << (first ? "" : ", ") << json_string(group.paths[p]);
                first = false;
            }
            out << "]";
            // "remove" was written before the moves and is only the plan. What became of each copy
            // is told by the "trash" and "skipped" parts after the groups.
            if (trash)
                trash_copies(group, kept, env, rules, report, skipped);
        }
        out << "}";
    }
    out << "], \"wasted\": " << result.wasted;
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
    // Failed output outranks every other result, moves included.
    if (!out.good())
        return not_started;
    if (!trash)
        return all_done;
    // A skipped group leaves no entry in `report`, so status_of alone would miss it.
    return skipped.empty() ? status_of(report) : some_left;
}

}  // namespace dustora::cli
