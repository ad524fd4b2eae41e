/*
 * Checks the exact texts made from byte counts, with English and Arabic units, and the comma
 * grouping of whole numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fileinfo/size_text.h"

using namespace dustora::fileinfo;

TEST(SizeText, ExactTexts) {
    struct Case {
        double num;
        const char* human;
        const char* arabic;
    };
    const double kib = 1024;
    // Exact halves round to the even digit: 1280 / 1024 = 1.25 gives 1.2, and 1.75 gives 1.8. The
    // unit is settled before rounding, so one byte under a megabyte reads 1,024.0 KB. The Arabic
    // units end at tera.
    const Case cases[] = {
        {0, "0.0 B", "0.0 بايت"},
        {1023, "1,023.0 B", "1,023.0 بايت"},
        {1024, "1.0 KB", "1.0 كيلوبايت"},
        {1280, "1.2 KB", "1.2 كيلوبايت"},
        {1792, "1.8 KB", "1.8 كيلوبايت"},
        {kib * kib - 1, "1,024.0 KB", "1,024.0 كيلوبايت"},
        {5242880, "5.0 MB", "5.0 ميغابايت"},
        {std::pow(kib, 5), "1.0 PB", "1,024.0 تيرابايت"},
        {std::pow(kib, 6), "1.0 EB", "1,048,576.0 تيرابايت"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(human_size(c.num), c.human) << c.num;
        EXPECT_EQ(ar_size(c.num), c.arabic) << c.num;
    }
}

TEST(SizeText, NegativeSizesAndCounts) {
    EXPECT_EQ(human_size(-2048), "-2.0 KB");
    EXPECT_EQ(with_commas(0), "0");
    EXPECT_EQ(with_commas(999), "999");
    EXPECT_EQ(with_commas(1234567), "1,234,567");
}
