/*
 * Keeps finished scans in the user's history, lists them, and compares two of them. Saving and
 * looking up both go through the resolved path of the folder, so callers of keep_in_history should
 * pass a root made by history_root, or the scan will not be found under it later. The reading
 * commands finish with the database before they print, so a database error ends in a sentence on
 * the error stream and not in half a JSON object.
 */
#include "cli/history_commands.h"

#include <ctime>

#include "cli/json_writer.h"
#include "core/utc_time.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "history/scan_diff.h"
#include "history/sqlite_db.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::cli {

namespace {

void write_summary(const history::ScanSummary& s, std::ostream& out) {
    out << "{\"id\": " << s.id << ", \"root\": " << json_string(s.root) << ", \"time\": \""
        << iso_utc(s.finished) << "\", \"total_bytes\": " << s.total_bytes;
    // A scan made here has an empty source, and the field is then left out.
    if (!s.source.empty())
        out << ", \"imported_from\": " << json_string(s.source);
    out << "}";
}

// A day "YYYY-MM-DD" as the last second of that day in UTC; nothing for
// any other text.
std::optional<std::int64_t> end_of_day(const std::string& text) {
    // The shape is checked by hand first: ten characters, dashes at 4 and 7, digits elsewhere. The
    // number conversions below therefore cannot throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The start of the next day less one second: 1970-01-01 is day 0, so it gives (0 + 1) * 86400
    // - 1 = 86399, which is 23:59:59.
    return (days_from_civil(std::stoi(text.substr(0, 4)), month, day) + 1) * 86400 - 1;
}

std::optional<history::HistoryStore> open_history() {
    return history::existing_history(history::history_path(platform::current_environment()));
}

}  // namespace

// A path that cannot be resolved, such as a folder since removed, is used as it was given.
std::string history_root(const std::string& target) {
    return platform::resolve_path(target).value_or(target);
}

int keep_in_history(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                    std::int64_t finished, const std::string& source, std::ostream& err) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const history::SaveOutcome kept =
        history::save_scan(history::history_path(platform::current_environment()), root, result,
                           started, finished, now, source);
    // Not a failure by itself: the sentence tells where the old history went, and the status still
    // depends on whether this scan was kept.
    if (!kept.moved_aside.empty())
        err << "dustora-cli: the history was damaged; it was kept as " << kept.moved_aside
            << " and a new one started\n";
    if (kept.failure) {
        err << "dustora-cli: the scan was not kept in the history: "
            << history::failure_sentence(*kept.failure) << "\n";
        return 1;
    }
    return 0;
}

int history_command(const std::optional<std::string>& root, std::ostream& out, std::ostream& err) {
    std::vector<history::ScanSummary> scans;
    try {
        // With no history to open the list stays empty, and the command prints an empty array and
        // succeeds.
        if (auto store = open_history())
            scans = store->scans(root ? std::optional(history_root(*root)) : std::nullopt);
    } catch (const history::DbError& error) {
        err << "dustora-cli: the history could not be read: " << error.what() << "\n";
        return 1;
    }
    out << "{\"scans\": [";
    for (std::size_t i = 0; i < scans.size(); ++i) {
        out << (i ? ", " : "");
        write_summary(scans[i], out);
    }
    out << "]}\n";
    out.flush();
    return out.good() ? 0 : 1;
}

int diff_command(const std::string& root, const std::optional<std::string>& since,
                 std::ostream& out, std::ostream& err) {
    std::optional<history::ScanComparison> compared;
    try {
        auto store = open_history();
        const std::vector<history::ScanSummary> scans =
            store ? store->scans(history_root(root)) : std::vector<history::ScanSummary>{};
        // This also covers a missing store, which gives an empty list, so the store and the first
        // two scans can be used below without another check.
        if (scans.size() < 2) {
            err << "dustora-cli: " << root << " has " << scans.size()
                << " kept scans; a comparison needs two\n";
            return 1;
        }
        // Scans come newest first, so index 0 is the newest and index 1 the one before it, the
        // default to compare from.
        std::optional<std::int64_t> from_id = scans[1].id;
        if (since) {
            from_id.reset();
            const auto day_end = end_of_day(*since);
            for (std::size_t i = 1; i < scans.size() && !from_id; ++i) {
                // The search starts at 1 because the newest scan is the other side of the
                // comparison. A date takes the newest scan finished by the end of that day: with
                // scans of the 12th, 10th and 8th, the 11th picks the 10th. Any other text must
                // equal an id exactly as printed, so 07 does not match scan 7.
                if (day_end ? scans[i].finished <= *day_end : std::to_string(scans[i].id) == *since)
                    from_id = scans[i].id;
            }
            if (!from_id) {
                err << "dustora-cli: no earlier kept scan of " << root << " matches " << *since
                    << "\n";
                return 1;
            }
        }
        compared = store->compare(*from_id, scans[0].id);
    } catch (const history::DbError& error) {
        err << "dustora-cli: the history could not be read: " << error.what() << "\n";
        return 1;
    }
    // The list and the comparison are separate reads, so a scan listed a moment ago may be gone by
    // now; that is told apart from a database error.
    if (!compared) {
        err << "dustora-cli: the kept scans changed while they were read\n";
        return 1;
    }
    out << "{\"from\": ";
    write_summary(compared->from, out);
    out << ", \"to\": ";
    write_summary(compared->to, out);
    out << ", \"changes\": [";
    const std::vector<history::Change>& changes = compared->changes;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const history::Change& c = changes[i];
        out << (i ? ", " : "") << "{\"path\": " << json_string(c.path) << ", \"item\": \""
            << (c.item == history::ChangedItem::folder ? "folder" : "file") << "\", \"kind\": \""
            << history::change_name(c.kind) << "\", \"before\": " << c.before
            << ", \"after\": " << c.after << "}";
    }
    out << "]}\n";
    out.flush();
    return out.good() ? 0 : 1;
}

}  // namespace dustora::cli
