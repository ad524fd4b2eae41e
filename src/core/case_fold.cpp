/*
 * Lower-cases text one code point at a time by range arithmetic instead of a table. fold_case
 * decodes each code point, maps it with lower_code_point and encodes it again, so a text may
 * change its length in bytes. The mapping tests ranges from low to high and returns at the first
 * match, which makes the order of some tests matter.
 */
#include "core/case_fold.h"

#include "core/utf8.h"

namespace dustora {

namespace {

bool in(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// Blocks where upper and lower case alternate: the upper-case letter sits on
// the given parity and its lower-case partner directly after it.
bool alternating_upper(char32_t c, char32_t first, char32_t last) {
    // Parity counts from the start of the block, not from zero: with first 0x139, 0x139 is upper
    // case and maps to 0x13A, although it is odd.
    return in(c, first, last) && (c - first) % 2 == 0;
}

}  // namespace

char32_t lower_code_point(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
    if (in(c, 0xC0, 0xDE) && c != 0xD7)
        return c + 32;
    // Must come before the alternating blocks: 0x130 lies at an even offset from 0x100 and would
    // otherwise become 0x131, the dotless i.
    if (c == 0x130)
        return U'i';
    if (c == 0x178)
        return 0xFF;
    // The blocks are split where the parity flips: capitals are even up to 0x136, odd from 0x139,
    // even again from 0x14A and odd from 0x179.
    if (alternating_upper(c, 0x100, 0x137) || alternating_upper(c, 0x139, 0x148) ||
        alternating_upper(c, 0x14A, 0x177) || alternating_upper(c, 0x179, 0x17E) ||
        alternating_upper(c, 0x1CD, 0x1DC) || alternating_upper(c, 0x1DE, 0x1EF) ||
        alternating_upper(c, 0x1F8, 0x21F) || alternating_upper(c, 0x222, 0x233)) {
        return c + 1;
    }
    // Greek
    if (c == 0x386)
        return 0x3AC;
    if (in(c, 0x388, 0x38A))
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (in(c, 0x38E, 0x38F))
        return c + 63;
    // The gap at 0x3A2 is an unassigned code point, so it is left alone.
    if (in(c, 0x391, 0x3A1) || in(c, 0x3A3, 0x3AB))
        return c + 32;
    if (alternating_upper(c, 0x3D8, 0x3EF))
        return c + 1;
    // Cyrillic
    if (in(c, 0x400, 0x40F))
        return c + 80;
    if (in(c, 0x410, 0x42F))
        return c + 32;
    if (alternating_upper(c, 0x460, 0x481) || alternating_upper(c, 0x48A, 0x4BF) ||
        alternating_upper(c, 0x4D0, 0x52F)) {
        return c + 1;
    }
    // This capital's partner lies at the end of its block, not next to it, and the pairs after it
    // start on an odd code point.
    if (c == 0x4C0)
        return 0x4CF;
    if (in(c, 0x4C1, 0x4CE) && (c - 0x4C1) % 2 == 0)
        return c + 1;
    // Armenian, Georgian
    if (in(c, 0x531, 0x556))
        return c + 48;
    if (in(c, 0x10A0, 0x10C5))
        return c + 0x1C60;
    // Latin Extended Additional, Greek-free letter blocks, enclosed and full-width forms
    if (alternating_upper(c, 0x1E00, 0x1E95) || alternating_upper(c, 0x1EA0, 0x1EFF)) {
        return c + 1;
    }
    if (c == 0x1E9E)
        return 0xDF;
    if (in(c, 0x2160, 0x216F))
        return c + 16;
    if (in(c, 0x24B6, 0x24CF))
        return c + 26;
    if (in(c, 0xFF21, 0xFF3A))
        return c + 32;
    return c;
}

std::string fold_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decode_utf8(text, i, cp);
        if (len == 0) {
            // A length of 0 marks an invalid sequence. Copying one byte and moving on by one
            // guarantees progress and lets decoding resume at the next valid character.
            out += text[i];
            ++i;
            continue;
        }
        append_utf8(out, lower_code_point(cp));
        i += len;
    }
    return out;
}

}  // namespace dustora
