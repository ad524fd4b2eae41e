#pragma once

#include <string>
#include <string_view>

namespace dustora {

// Lower-cases every letter of a UTF-8 text, non-ASCII letters included, the
// way a case-insensitive file system compares names. Bytes that are not
// valid UTF-8 are copied unchanged, so the fold never loses a name.
std::string fold_case(std::string_view text);

// The simple lower-case mapping of one code point.
char32_t lower_code_point(char32_t c);

}  // namespace dustora
