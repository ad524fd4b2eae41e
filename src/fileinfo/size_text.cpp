/*
 * Turns byte sizes and counts into text: scaled picks the unit by dividing by 1024 and one_decimal
 * writes the number, so both kinds of size share their rounding and separators.
 */
#include "fileinfo/size_text.h"

#include <charconv>
#include <cmath>

namespace dustora::fileinfo {

namespace {

std::string group_thousands(std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits is left: "12345" gets it at i = 2, giving
        // "12,345".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

// One decimal, rounded from the exact binary value with ties to even, and
// thousands separators in the whole part.
std::string one_decimal(double value) {
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t dot = text.find('.');
    // A small negative that rounds to zero loses its sign: -0.04 gives "0.0", not "-0.0".
    std::string out = std::signbit(value) && text != "0.0" ? "-" : "";
    out += group_thousands(text.substr(0, dot));
    out += text.substr(dot);
    return out;
}

template <std::size_t N>
std::string scaled(double num, const std::array<std::string_view, N>& units,
                   std::string_view beyond) {
    for (const std::string_view unit : units) {
        // 1536 fails this test once, becomes 1.5 and is written as "1.5 KB".
        if (std::fabs(num) < 1024) {
            return one_decimal(num) + " " + std::string(unit);
        }
        num /= 1024;
    }
    // The loop has divided once past the last unit: 2048 terabytes are 2 here and are written as
    // 2,048.0.
    if (beyond.empty()) {
        // No larger unit: the value stays in the last one.
        return one_decimal(num * 1024) + " " + std::string(units.back());
    }
    return one_decimal(num) + " " + std::string(beyond);
}

constexpr std::array<std::string_view, 6> latin_units{"B", "KB", "MB", "GB", "TB", "PB"};

}  // namespace

std::string human_size(double num) {
    return scaled(num, latin_units, "EB");
}

std::string ar_size(double num) {
    return scaled(num, AR_UNITS, "");
}

std::string with_commas(std::uint64_t count) {
    return group_thousands(std::to_string(count));
}

}  // namespace dustora::fileinfo
