#pragma once

#include <string>
#include <string_view>

namespace dustora {

// Length of the well-formed UTF-8 sequence at text[i] (overlong forms,
// surrogates and values past U+10FFFF are not), its code point in `out`;
// 0 when the bytes there are not valid UTF-8.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& out);

// Appends a code point as UTF-8 (a surrogate as its own three bytes).
void append_utf8(std::string& out, char32_t cp);

}  // namespace dustora
