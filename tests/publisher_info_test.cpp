/*
 * Reads publisher details from prepared PE files and compares the whole record, so an unexpected
 * extra field fails as surely as a wrong value.
 */
#include <gtest/gtest.h>

#include "fileinfo/publisher_info.h"
#include "fixture_tree.h"

using dustora::fileinfo::get_publisher_info;
using dustora::testing::FixtureTree;
using Record = std::map<std::string, std::string>;

namespace {

const std::string fixtures = PE_FIXTURES;

}  // namespace

TEST(PublisherInfo, ReadsTheFirstTranslationTrimmed) {
    EXPECT_EQ(get_publisher_info(fixtures + "/versioned.exe"),
              (Record{{"CompanyName", "Acme Tools"},
                      {"ProductName", "Acme Cleaner"},
                      {"FileDescription", "Cleaner engine"},
                      {"FileVersion", "1.2.3.4"}}));
    // Strings of the two translations are not merged, and a field the chosen one lacks has no key.
    EXPECT_EQ(get_publisher_info(fixtures + "/two_languages.dll"),
              (Record{{"CompanyName", "Erste GmbH"}, {"FileVersion", "5.0"}}));
    EXPECT_EQ(get_publisher_info(fixtures + "/no_company.exe"),
              (Record{{"ProductName", "Nameless"}}));
}

// Failure has no separate signal: a program without version data, a file of zero bytes, a missing
// path and a shell script all give the same empty record.
TEST(PublisherInfo, NoResourceOrNoPeFileGivesTheEmptyRecord) {
    FixtureTree t;
    t.file("empty.exe", 0);
    EXPECT_TRUE(get_publisher_info(fixtures + "/no_resource.exe").empty());
    EXPECT_TRUE(get_publisher_info(t.path("empty.exe")).empty());
    EXPECT_TRUE(get_publisher_info(t.path("missing.exe")).empty());
    EXPECT_TRUE(get_publisher_info(fixtures + "/make-fixtures.sh").empty());
}
