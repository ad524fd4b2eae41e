#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dustora::fileinfo {

inline constexpr std::array<std::string_view, 5> AR_UNITS{"بايت", "كيلوبايت", "ميغابايت",
                                                          "غيغابايت", "تيرابايت"};

// Size with Latin units for the size column of a table: "1.2 KB".
std::string human_size(double num);
// Size with Arabic units for sentences, cards and the details panel.
std::string ar_size(double num);
// A count with "," as thousands separator.
std::string with_commas(std::uint64_t count);

}  // namespace dustora::fileinfo
