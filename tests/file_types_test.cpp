/*
 * Checks the extension table, the category found for a file name, and the Arabic label of a
 * category against literal values, so a changed row or label has to be changed here too.
 */
#include <gtest/gtest.h>

#include <map>

#include "fileinfo/file_types.h"

using namespace dustora::fileinfo;

TEST(FileTypes, TableHasEightyRowsWithTheCountsPerCategory) {
    std::map<std::string, int> counts;
    for (const auto& [ext, type] : EXT_MAP()) {
        ++counts[std::string(type.category)];
    }
    // These add up to the 80 rows asserted below: 7+3+9+27+12+7+10+3+2. A row moved between
    // categories keeps the size but fails this map.
    const std::map<std::string, int> want{{"exec", 7},   {"system", 3}, {"junk", 9},
                                          {"media", 27}, {"doc", 12},   {"archive", 7},
                                          {"code", 10},  {"vm", 3},     {"game", 2}};
    EXPECT_EQ(EXT_MAP().size(), 80u);
    EXPECT_EQ(counts, want);
    EXPECT_EQ(EXT_MAP().at("ts").description, "فيديو");
    EXPECT_EQ(EXT_MAP().at("cpp").description, "كود سي بلس");
    EXPECT_EQ(EXT_MAP().at("msi").description, "حزمة تثبيت");
}

TEST(FileTypes, CategoryOfAName) {
    // Case is ignored and the last dot counts. A name that merely starts with a dot, or ends in
    // one, has no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"a.tar.gz", "archive"}, {"Setup.EXE", "exec"}, {".log", "other"},   {"notes.", "other"},
        {"video.ts", "media"},   {"name.xyz", "other"}, {"README", "other"}, {"x.VHDX", "vm"},
    };
    for (const auto& [name, want] : cases) {
        EXPECT_EQ(category_of(name), want) << name;
    }
}

TEST(FileTypes, CategoryLabels) {
    EXPECT_EQ(_category_label("exec"), "برنامج تنفيذي");
    EXPECT_EQ(_category_label("junk"), "ملف مؤقت او مخلفات");
    EXPECT_EQ(_category_label("game"), "بيانات لعبة");
    EXPECT_EQ(_category_label("folder"), "غير مصنف");
    EXPECT_EQ(_category_label(""), "غير مصنف");
}
