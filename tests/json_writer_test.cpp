/*
 * Checks json_string against exact quoted output for plain text, escapes, Arabic and malformed
 * bytes.
 */
#include <gtest/gtest.h>

#include "cli/json_writer.h"

using dustora::cli::json_string;

TEST(JsonString, EscapesAndSurrogateEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\tnl\n\x01", "\"tab\\tnl\\n\\u0001\""},
        {"مجلد/ملف", "\"مجلد/ملف\""},
        {"caf\xe9", "\"caf\\udce9\""},
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(json_string(in), want);
    }
}
