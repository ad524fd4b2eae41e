/*
 * Converts between UTF-16 and UTF-8 in both directions, one code point at a time, on top of the
 * UTF-8 coder. Both conversions to UTF-8 share one loop and differ just in what becomes of an
 * unpaired surrogate.
 */
#include "core/utf16.h"

#include "core/utf8.h"

namespace dustora {

namespace {

enum class LoneSurrogate { kept, replaced };

std::string from_utf16(std::u16string_view text, LoneSurrogate lone) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF && lone == LoneSurrogate::replaced) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
    return from_utf16(text, LoneSurrogate::kept);
}

std::string utf16_to_display_text(std::u16string_view text) {
    return from_utf16(text, LoneSurrogate::replaced);
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = decode_utf8(text, i, cp);
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        // The decoder refuses surrogates, so they are recognised here: after ED, a second byte of
        // A0 to BF means D800 to DFFF. ED A0 BD gives 0xD000 | 0x800 | 0x3D = 0xD83D.
        if (len == 0 && i + 2 < text.size() && byte(i) == 0xED && byte(i + 1) >= 0xA0 &&
            byte(i + 1) <= 0xBF && (byte(i + 2) & 0xC0) == 0x80) {
            // A surrogate written as its own sequence.
            cp = 0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            len = 3;
        }
        if (len == 0) {
            // Just one byte is passed over, so a valid sequence right after a broken one is still
            // found.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // The reverse of the pairing above: 0x1F600 leaves 0xF600, which splits into 0x3D and
            // 0x200, so D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

}  // namespace dustora
