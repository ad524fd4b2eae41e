/*
 * Checks fold_case on whole strings: capitals of several scripts are lowered, while uncased text
 * and malformed bytes come back unchanged.
 */
#include <gtest/gtest.h>

#include "core/case_fold.h"

using dustora::fold_case;

TEST(FoldCase, LowersAsciiAndOtherScripts) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Users\\ÖMER", "c:\\users\\ömer"},
        {"ÀÉÎÕÜ Ÿ Ł Ž", "àéîõü ÿ ł ž"},
        {"ΑΘΗΝΑ Ά", "αθηνα ά"},
        {"МОСКВА Ё", "москва ё"},
        {"ԱՐԱՐԱՏ", "արարատ"},
        {"ＡＢＣ", "ａｂｃ"},
        {"ملف Arabic", "ملف arabic"},
        {"×÷ 123", "×÷ 123"},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(fold_case(in), want) << in;
    }
}

TEST(FoldCase, KeepsBytesThatAreNotUtf8) {
    // 0xFF never occurs in UTF-8, 0xC3 lacks its second byte, and the last three bytes encode a
    // surrogate.
    const std::string raw = "A\xff\xc3(B\xed\xa0\x80";
    EXPECT_EQ(fold_case(raw), "a\xff\xc3(b\xed\xa0\x80");
}
