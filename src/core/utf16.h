#pragma once

#include <string>
#include <string_view>

namespace dustora {

// UTF-16 to UTF-8. An unpaired surrogate is written as its own three-byte
// sequence (WTF-8), so no unit is lost.
std::string utf16_to_utf8(std::u16string_view text);

// UTF-16 to UTF-8 for a text that is no path and only shown: an unpaired
// surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string utf16_to_display_text(std::u16string_view text);

// UTF-8 to UTF-16, reading a three-byte surrogate sequence back as its unit
// (WTF-8). A byte that is not part of such a sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace dustora
