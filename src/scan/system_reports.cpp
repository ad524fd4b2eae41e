/*
 * Turns the text of Windows' report tools into byte counts and flags. Each parser walks the text
 * line by line, matches fixed English and Arabic labels against the trimmed lines, and the two
 * that need sizes convert them through one shared number reader. The parsers keep no state between
 * calls and do not depend on each other's order. The last function runs two of the tools and fills
 * a field only when its text was both obtained and understood.
 */
#include "scan/system_reports.h"

#include "platform/report_command.h"

#include <array>
#include <cmath>
#include <string>

namespace dustora::scan {

namespace {

// The result is a view into the same text, so it lives no longer than that. A carriage return is
// cut only at the end, where lines split at the newline keep it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

template <typename Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline `end` is npos, and substr then takes all that is left.
        // Blank lines reach `each` as empty views.
        each(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// The value after `label` and a colon on a line that starts with it.
std::optional<std::string_view> value_of(std::string_view line, std::string_view label) {
    if (!line.starts_with(label))
        return std::nullopt;
    // Only blanks may stand between label and colon: "Label : 5 GB" gives "5 GB", while a longer
    // label that merely begins with the same words is refused. Later colons stay in the value.
    const std::size_t colon = line.find(':', label.size());
    if (colon == std::string_view::npos ||
        !trimmed(line.substr(label.size(), colon - label.size())).empty())
        return std::nullopt;
    return trimmed(line.substr(colon + 1));
}

struct Unit {
    std::string_view name;
    double factor;
};
// Windows prints binary multiples under decimal names, in either language.
constexpr std::array<Unit, 10> units{{{"bytes", 1.0},
                                      {"بايت", 1.0},
                                      {"KB", 1024.0},
                                      {"كيلوبايت", 1024.0},
                                      {"MB", 1048576.0},
                                      {"ميغابايت", 1048576.0},
                                      {"GB", 1073741824.0},
                                      {"غيغابايت", 1073741824.0},
                                      {"TB", 1099511627776.0},
                                      {"تيرابايت", 1099511627776.0}}};

// "2.41 GB (1%)" or "271.89 ميغابايت" as bytes; a comma may be the decimal mark.
std::optional<std::uint64_t> size_value(std::string_view value) {
    // "2.41 GB (1%)" gathers "2.41", stops at the blank, finds "GB" at the start of the rest and
    // gives 2587717796 after rounding; the percentage is ignored.
    std::string number;
    std::size_t i = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9')
            number += c;
        else if (c == '.' || c == ',' || c == '\xD9')
            // U+066B, the Arabic decimal separator, starts with 0xD9 0xAB.
            number += '.';
        else
            break;
        // The two bytes of the Arabic mark became one '.', so the second is checked and stepped
        // over here; left in place, it would end the number early.
        if (c == '\xD9') {
            if (i + 1 >= value.size() || value[i + 1] != '\xAB')
                return std::nullopt;
            ++i;
        }
    }
    // Two marks, as in "1.234,5", do not tell which is the decimal one, so the size counts as
    // unread.
    if (number.empty() || number.find('.') != number.rfind('.'))
        return std::nullopt;
    const std::string_view rest = trimmed(value.substr(i));
    for (const Unit& unit : units) {
        if (rest.starts_with(unit.name))
            return static_cast<std::uint64_t>(std::llround(std::stod(number) * unit.factor));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_shadow_storage(std::string_view text) {
    static constexpr std::array<std::string_view, 2> used_labels{
        "Used Shadow Copy Storage space", "مساحة تخزين النسخ الاحتياطية المستخدمة"};
    static constexpr std::array<std::string_view, 2> none_labels{
        "No items found that satisfy the query.", "لم يتم العثور على عناصر تفي بالاستعلام."};
    std::optional<std::uint64_t> total;
    // One used size that cannot be read voids the whole answer, since a sum without it would be
    // too low.
    bool unreadable = false;
    for_each_line(text, [&](std::string_view line) {
        // This line makes the total a known zero, but keeps a sum already begun. With neither kind
        // of line seen, the total stays empty: unknown.
        for (const auto none : none_labels) {
            if (line == none)
                total = total.value_or(0);
        }
        for (const auto label : used_labels) {
            if (const auto value = value_of(line, label)) {
                const auto bytes = size_value(*value);
                if (!bytes)
                    unreadable = true;
                else
                    total = total.value_or(0) + *bytes;
            }
        }
    });
    if (unreadable)
        return std::nullopt;
    return total;
}

std::optional<bool> parse_hibernation(std::string_view text) {
    struct Language {
        std::string_view available;
        std::string_view not_available;
        std::string_view hibernate;
    };
    static constexpr std::array<Language, 2> languages{{
        {"The following sleep states are available on this system:",
         "The following sleep states are not available on this system:", "Hibernate"},
        {"حالات السكون التالية متوفرة على هذا النظام:",
         "حالات السكون التالية غير متوفرة على هذا النظام:", "الإسبات"},
    }};
    for (const Language& language : languages) {
        // Empty until a heading is met, so a matching line before the first heading decides
        // nothing.
        std::optional<bool> section;  // true under "available", false under "not available"
        std::optional<bool> found;
        bool recognised = false;
        for_each_line(text, [&](std::string_view line) {
            if (line == language.available) {
                section = true;
                recognised = true;
            } else if (line == language.not_available) {
                section = false;
                recognised = true;
            } else if (section && !found && line == language.hibernate) {
                // The first mention under a heading decides; later ones are ignored.
                found = *section;
            }
        });
        // A known heading proves the language was understood, so a report that names hibernation
        // under neither heading means off, not unknown.
        if (recognised)
            return found.value_or(false);
    }
    return std::nullopt;
}

std::optional<ComponentStore> parse_component_store(std::string_view text) {
    struct Language {
        std::string_view actual;
        std::string_view backups;
        std::string_view cache;
        std::string_view recommended;
        std::string_view yes;
    };
    static constexpr std::array<Language, 2> languages{{
        {"Actual Size of Component Store", "Backups and Disabled Features",
         "Cache and Temporary Data", "Component Store Cleanup Recommended", "Yes"},
        {"الحجم الفعلي لمخزن المكونات", "النسخ الاحتياطية والميزات المعطلة",
         "ذاكرة التخزين المؤقت والبيانات المؤقتة", "يوصى بتنظيف مخزن المكونات", "نعم"},
    }};
    for (const Language& language : languages) {
        std::optional<std::uint64_t> actual;
        std::optional<bool> recommended;
        // Fresh for each language, so sums from a failed attempt do not carry over.
        ComponentStore store;
        bool broken = false;
        for_each_line(text, [&](std::string_view line) {
            if (const auto v = value_of(line, language.actual)) {
                actual = size_value(*v);
                // Once set, `broken` stays set, even if a later line reads well.
                broken |= !actual;
            } else if (const auto b = value_of(line, language.backups)) {
                const auto bytes = size_value(*b);
                broken |= !bytes;
                // Both parts add up here: backups of 1 GB and a cache of 512 MB give 1610612736.
                store.reclaimable_bytes += bytes.value_or(0);
            } else if (const auto c = value_of(line, language.cache)) {
                const auto bytes = size_value(*c);
                broken |= !bytes;
                store.reclaimable_bytes += bytes.value_or(0);
            } else if (const auto r = value_of(line, language.recommended)) {
                recommended = *r == language.yes;
            }
        });
        // The actual size and the recommendation must both be present; a missing backups or cache
        // line merely adds nothing.
        if (actual && recommended && !broken) {
            store.actual_bytes = *actual;
            store.cleanup_recommended = *recommended;
            return store;
        }
    }
    return std::nullopt;
}

SystemReports read_system_reports(const std::string& root) {
    SystemReports reports;
    // Exactly a drive root passes: "C:\\" or "C:/", but not "C:" or "C:\\Users". Otherwise no tool
    // is started and every field stays empty.
    if (root.size() != 3 || root[1] != ':' || (root[2] != '\\' && root[2] != '/'))
        return reports;
    constexpr auto limit = std::chrono::seconds(2);
    if (const auto text = platform::run_report("powercfg /a", limit))
        reports.hibernation = parse_hibernation(*text);
    if (platform::runs_as_administrator()) {
        // The volume is passed without its slash: "C:\\" becomes "C:".
        const std::string volume = root.substr(0, 2);
        if (const auto text =
                platform::run_report("vssadmin list shadowstorage /for=" + volume, limit))
            reports.shadow_storage = parse_shadow_storage(*text);
    }
    return reports;
}

}  // namespace dustora::scan
