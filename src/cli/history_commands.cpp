/*
 * Lists the kept scans of a folder and compares two of them, both as JSON. Scans are looked up
 * under the folder's real path, newest first, and diff_command chooses the older side by position,
 * id or day before it asks the store to compare. Times are kept as seconds since 1970 and turned
 * to and from UTC dates by plain arithmetic, without the system's time zone. Database errors end
 * as a sentence on `err` and exit code 1.
 */
#include "cli/history_commands.h"

#include <cstdio>

#include "cli/json_writer.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "history/scan_diff.h"
#include "history/sqlite_db.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::cli {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from 1 March, which puts the leap day last; January and February belong to
    // the year before, so 2024-02-29 is worked out with y = 2023.
    y -= m <= 2;
    // A 400-year era always has 146097 days. The shift by 399 makes the division round down for
    // negative years, keeping `yoe` within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: 1 March gives 0, and 29 February gives 337 + 29 - 1 = 365.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 719468 is the day count of 1970-01-01 from 0000-03-01: era 4, yoe 369 and doy 306 add up to
    // exactly that, so the result is 0.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// A time as ISO 8601 in UTC.
std::string utc_text(std::int64_t when) {
    // Rounds down for times before 1970 as well: -1 gives day -1 and second 86399, which is
    // 1969-12-31T23:59:59Z.
    const std::int64_t days = (when >= 0 ? when : when - 86399) / 86400;
    const std::int64_t second = when - days * 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count, so that dividing by 365 gives the year of the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // `mp` counts from March as 0, so 10 and 11 are January and February; the year below gets one
    // more for them.
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(second / 3600),
                  static_cast<long long>(second / 60 % 60), static_cast<long long>(second % 60));
    return text;
}

void write_summary(const history::ScanSummary& s, std::ostream& out) {
    out << "{\"id\": " << s.id << ", \"root\": " << json_string(s.root) << ", \"time\": \""
        << utc_text(s.finished) << "\", \"total_bytes\": " << s.total_bytes << "}";
}

// A day "YYYY-MM-DD" as the last second of that day in UTC; nothing for
// any other text.
std::optional<std::int64_t> end_of_day(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // With only digits let through, std::stoi below meets no sign or space and has nothing to
    // throw on.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The start of the next day less one second: 1970-01-01 gives (0 + 1) * 86400 - 1 = 86399.
    return (days_from_civil(std::stoi(text.substr(0, 4)), month, day) + 1) * 86400 - 1;
}

std::optional<history::HistoryStore> open_history() {
    return history::existing_history(history::history_path(platform::current_environment()));
}

}  // namespace

std::string history_root(const std::string& target) {
    return platform::resolve_path(target).value_or(target);
}

int history_command(const std::optional<std::string>& root, std::ostream& out, std::ostream& err) {
    std::vector<history::ScanSummary> scans;
    try {
        // Without a store the list stays empty, and the command prints no scans and exits with 0.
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
        // This also covers a missing store, whose list is empty, so `store` holds a value when
        // compare is called below.
        if (scans.size() < 2) {
            err << "dustora-cli: " << root << " has " << scans.size()
                << " kept scans; a comparison needs two\n";
            return 1;
        }
        std::optional<std::int64_t> from_id = scans[1].id;
        if (since) {
            from_id.reset();
            const auto day_end = end_of_day(*since);
            // Starts at 1, as the newest scan is the other side. With newest first, the first hit
            // for a day is the last scan finished by its end. Text that is no day is matched as an
            // id, character for character, so "07" does not find scan 7.
            for (std::size_t i = 1; i < scans.size() && !from_id; ++i) {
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
    if (!compared) {
        err << "dustora-cli: the kept scans changed while they were read\n";
        return 1;
    }
    // Writing starts only after every lookup has succeeded, so a failed comparison leaves `out`
    // empty.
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
