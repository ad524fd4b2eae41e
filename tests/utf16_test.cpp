/*
 * Checks that names survive UTF-16 to UTF-8 and back even with unpaired surrogates, while display
 * text replaces those with U+FFFD.
 */
#include <gtest/gtest.h>

#include "core/utf16.h"

using dustora::utf16_to_display_text;
using dustora::utf16_to_utf8;
using dustora::utf8_to_utf16;

TEST(Utf16, RoundTripsEveryNameTheApiCanGive) {
    const std::u16string cases[] = {
        u"plain.txt",
        u"ملف عربي.txt",
        u"emoji \U0001F600.bin",
        std::u16string(u"lone \xD800 high"),
        std::u16string(u"lone \xDC01 low"),
        std::u16string(u"pair reversed \xDC00\xD800"),
    };
    for (const std::u16string& name : cases) {
        EXPECT_EQ(utf8_to_utf16(utf16_to_utf8(name)), name);
    }
    EXPECT_EQ(utf16_to_utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Strict UTF-8 forbids this three-byte form; it is kept so the name can be restored exactly.
    EXPECT_EQ(utf16_to_utf8(std::u16string(u"\xD800")), "\xED\xA0\x80");
    EXPECT_EQ(utf8_to_utf16("bad \xFF byte"), u"bad \uFFFD byte");
}

TEST(Utf16, DisplayTextReplacesOnlyLoneSurrogates) {
    // The literal is split because "b" is a hex digit and would be read into the \x escape.
    EXPECT_EQ(utf16_to_display_text(std::u16string(u"a\xD800"
                                                   u"b\xDC01")),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(utf16_to_display_text(u"\U0001F600 ملف"), utf16_to_utf8(u"\U0001F600 ملف"));
}
