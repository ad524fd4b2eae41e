#include "cli/action_commands.h"

#include <algorithm>
#include <optional>

#include "cleaner/cleaner.h"
#include "cleaner/cleaning_jobs.h"
#include "cleaner/junk_candidates.h"
#include "cli/action_report.h"
#include "cli/json_writer.h"
#include "cli/run_to_final.h"
#include "fileinfo/size_text.h"
#include "platform/recycle_bin.h"
#include "platform/system.h"

namespace dustora::cli {

namespace {

constexpr const char* bin_key = "recycle-bin";

// The stream is flushed before it is tested, so a write that fails only at the flush is seen too.
// A failed write answers not_started whatever the report holds; status_of speaks only for a report
// that was written.
int finish(const ActionReport& report, std::ostream& out) {
    write_report(report, out);
    out << "\n";
    out.flush();
    return out.good() ? status_of(report) : not_started;
}

// Empties the bin into `report`, its path standing for the bin.
void empty_bin_into(ActionReport& report, const std::string& path, const Environment& env) {
    // The window's job, run here: the command line waits for its one answer.
    cleaner::BinQueue q;
    // Runs on this thread and leaves its answer in `q`. The message taken next must be a
    // BinEmptied, as std::get throws on any other type.
    cleaner::empty_bin(env, q);
    const cleaner::EmptyResult result = std::get<cleaner::BinEmptied>(*q.take()).result;
    // `remaining` is dereferenced below, so it must already hold a value: both callers set it to 0
    // before they come here.
    report.freed += result.freed;
    *report.remaining += result.remaining;
    if (result.all_gone()) {
        report.done.push_back(path);
        return;
    }
    // Items known by path are reported one by one. When only a count is known, a single entry
    // carries it, so a bin that was not emptied still leaves something in `failed` and the status
    // becomes some_left.
    report.failed.insert(report.failed.end(), result.stayed.begin(), result.stayed.end());
    if (result.stayed.empty())
        report.failed.push_back(
            {path, "بقي " + fileinfo::with_commas(result.remaining) + " عنصر في السلة"});
}

// The listing prints this key and `--clean` looks rows up by it, so both must take it from here or
// a printed key would no longer match.
std::string key_of(const cleaner::JunkRowFound& row) {
    return row.row_kind == cleaner::JunkKind::bin ? bin_key : row.path;
}

const char* kind_name(cleaner::JunkKind kind) {
    switch (kind) {
        case cleaner::JunkKind::clean:
            return "clean";
        case cleaner::JunkKind::review:
            return "review";
        case cleaner::JunkKind::bin:
            return "bin";
    }
    return "clean";
}

}  // namespace

int items_command(const std::vector<std::string>& paths, cleaner::ItemAction action,
                  bool allow_system, std::ostream& out, std::ostream& err) {
    const Environment env = platform::current_environment();
    // Checked before the first item, so without a bin nothing is moved and no report is written.
    if (action == cleaner::ItemAction::to_recycle_bin && !platform::has_recycle_bin(env)) {
        err << "dustora-cli: no Recycle Bin or Trash is usable here; nothing was moved\n";
        return not_started;
    }
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    ActionReport report;
    for (const std::string& path : paths)
        act_into(report, path, action, allow_system, env, rules);
    return finish(report, out);
}

int empty_bin_command(std::ostream& out) {
    ActionReport report;
    // A value, even 0, makes write_report print the count; items_command leaves it unset and the
    // field is omitted.
    report.remaining = 0;
    empty_bin_into(report, bin_key, platform::current_environment());
    return finish(report, out);
}

int junk_command(bool clean, const std::vector<std::string>& keys, std::ostream& out) {
    const Environment env = platform::current_environment();
    std::vector<cleaner::JunkRowFound> rows;
    cleaner::JunkScanQueue scan_q;
    run_to_final<cleaner::JunkRowFound>(
        [&scan_q, &env, candidates = cleaner::expand_candidates(cleaner::junk_candidates(env))] {
            cleaner::scan_junk(candidates, env, scan_q);
        },
        scan_q, std::function([&rows](const cleaner::JunkRowFound& row) { rows.push_back(row); }));
    if (!clean) {
        out << "{\"rows\": [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out << (i ? ", " : "") << "{\"key\": " << json_string(key_of(rows[i]))
                << ", \"label\": " << json_string(rows[i].label) << ", \"kind\": \""
                << kind_name(rows[i].row_kind) << "\", \"size\": " << rows[i].size << "}";
        }
        out << "]}\n";
        out.flush();
        return out.good() ? all_done : not_started;
    }
    ActionReport report;
    report.remaining = 0;
    const auto find = [&rows](const std::string& key) {
        return std::find_if(rows.begin(), rows.end(), [&key](const cleaner::JunkRowFound& row) {
            return key_of(row) == key;
        });
    };
    std::vector<const cleaner::JunkRowFound*> chosen;
    if (keys.empty()) {
        for (const cleaner::JunkRowFound& row : rows) {
            if (row.row_kind != cleaner::JunkKind::review)
                chosen.push_back(&row);
        }
    }
    for (const std::string& key : keys) {
        const auto row = find(key);
        if (row == rows.end()) {
            report.refused.push_back({key, "لا يوجد صف مخلفات بهذا المفتاح"});
        } else if (row->row_kind == cleaner::JunkKind::review) {
            report.refused.push_back({key, "مجلد التنزيلات فيه ملفاتك الشخصية، راجعه بنفسك"});
        } else if (std::find(chosen.begin(), chosen.end(), &*row) == chosen.end()) {
            chosen.push_back(&*row);
        }
    }
    // The folders are cleaned by the window's job, each row by its place in
    // `chosen`; the bin is emptied where it stands among them.
    std::vector<std::pair<int, std::string>> folders;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]->row_kind != cleaner::JunkKind::bin)
            folders.emplace_back(static_cast<int>(i), chosen[i]->path);
    }
    std::vector<cleaner::JunkRowCleaned> cleaned(chosen.size());
    cleaner::JunkCleanQueue clean_q;
    run_to_final<cleaner::JunkRowCleaned>(
        [&clean_q, &folders] { cleaner::clean_junk(folders, clean_q); }, clean_q,
        std::function([&cleaned](const cleaner::JunkRowCleaned& row) {
            cleaned[static_cast<std::size_t>(row.row)] = row;
        }));
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]->row_kind == cleaner::JunkKind::bin) {
            empty_bin_into(report, bin_key, env);
            continue;
        }
        report.freed += cleaned[i].freed;
        *report.remaining += cleaned[i].skipped + cleaned[i].kept.size();
        // What the clearing kept whole is refused, with its reason: the row
        // is not done.
        report.refused.insert(report.refused.end(), cleaned[i].kept.begin(), cleaned[i].kept.end());
        if (cleaned[i].skipped > 0) {
            report.failed.push_back(
                {chosen[i]->path, "بقي " + fileinfo::with_commas(cleaned[i].skipped) +
                                      " عنصر لانه مستخدم حاليا او يحتاج صلاحيات مدير"});
        } else if (cleaned[i].kept.empty()) {
            report.done.push_back(chosen[i]->path);
        }
    }
    return finish(report, out);
}

}  // namespace dustora::cli
