// The PE reader of the POSIX build on damaged files; on Windows the
// version library itself reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "fileinfo/publisher_info.h"
#include "fixture_tree.h"

using dustora::fileinfo::get_publisher_info;
using dustora::testing::FixtureTree;
using Record = std::map<std::string, std::string>;

namespace {

const std::string fixtures = PE_FIXTURES;

// Stream buffer iterators take the bytes unformatted, so whitespace values inside the binary
// survive.
std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of its statement, so the bytes are flushed before the
// caller opens the returned path.
std::string write(const FixtureTree& t, const std::string& name, const std::vector<char>& bytes) {
    std::ofstream(t.path(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return t.path(name);
}

// Copied with memcpy because an offset in the file need not be aligned. The caller keeps all four
// bytes within the buffer.
std::uint32_t u32_at(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put_u32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
void put_u16(std::vector<char>& b, std::size_t at, std::uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}

// A missing needle fails the test but does not stop it; the result is then the buffer's size.
std::size_t find(const std::vector<char>& b, const std::string& needle) {
    const auto it = std::search(b.begin(), b.end(), needle.begin(), needle.end());
    EXPECT_NE(it, b.end()) << needle;
    return static_cast<std::size_t>(it - b.begin());
}

// Each character is followed by a zero byte, the little-endian UTF-16 form of ASCII: "A" becomes
// 41 00. Other characters would come out wrong.
std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

}  // namespace

TEST(PublisherInfo, DamagedFilesGiveTheEmptyRecord) {
    FixtureTree t;
    const std::vector<char> good = bytes_of(fixtures + "/versioned.exe");
    // The DOS header stores the offset of the PE signature at 0x3C.
    const std::size_t pe = u32_at(good, 0x3C);
    // 24 is the 4-byte signature plus the 20-byte file header, and 112 the optional header's
    // fields before its directories. Each directory takes 8 bytes, so the resource entry lies at
    // pe + 152.
    const std::size_t resource_dir = pe + 24 + 112 + 2 * 8;  // PE32+ data directory 2
    // The explicit length keeps the padding zeros; a plain literal would end at the first one.
    const std::size_t section = find(good, std::string(".rsrc\0\0\0", 8));
    // Offset 20 in a section header holds the file position of the section's raw data.
    const std::size_t rsrc = u32_at(good, section + 20);
    // Three 16-bit fields precede a version block's key: block length, value length and type.
    // Stepping back 6 bytes reaches the first.
    const std::size_t info = find(good, utf16("VS_VERSION_INFO")) - 6;

    std::vector<std::pair<std::string, std::vector<char>>> damaged;
    for (std::size_t keep : {std::size_t{100}, good.size() / 2}) {
        damaged.emplace_back(
            "truncated", std::vector<char>(good.begin(), good.begin() + static_cast<long>(keep)));
    }
    auto outside = good;
    put_u32(outside, resource_dir, 0x7FFFFF00);
    damaged.emplace_back("directory outside the file", outside);
    auto loop = good;
    // The root directory has a 16-byte header and then 8-byte entries, whose second half is an
    // offset. The high bit marks a subdirectory and the remaining bits are 0, the root's own
    // offset.
    put_u32(loop, rsrc + 16 + 4, 0x80000000);  // the version type entry points back at the root
    damaged.emplace_back("loop", loop);
    auto many = good;
    put_u16(many, rsrc + 14, 0xFFFF);  // entry count beyond the section
    damaged.emplace_back("entry count", many);
    auto long_info = good;
    put_u16(long_info, info, 0xFFFF);
    damaged.emplace_back("block length beyond the resource", long_info);
    auto short_info = good;
    // The three header fields alone take 6 bytes, so a reader advancing by 4 would land inside the
    // same header.
    put_u16(short_info, info, 4);
    damaged.emplace_back("block length below its header", short_info);

    for (const auto& [what, bytes] : damaged) {
        EXPECT_TRUE(get_publisher_info(write(t, "bad.exe", bytes)).empty()) << what;
    }
}

TEST(PublisherInfo, AValueLengthPastItsBlockStaysInsideTheResource) {
    FixtureTree t;
    auto bytes = bytes_of(fixtures + "/versioned.exe");
    const std::size_t company = find(bytes, utf16("CompanyName")) - 6;
    // Only the value length, 2 bytes into the block, is changed. The block's own length still
    // leads to the next string, which is why ProductName must come out intact.
    put_u16(bytes, company + 2, 0xFFFF);
    const Record record = get_publisher_info(write(t, "long.exe", bytes));
    ASSERT_EQ(record.count("CompanyName"), 1u);
    // Only the beginning is fixed, as text after the value may be taken in too.
    EXPECT_TRUE(record.at("CompanyName").starts_with("Acme Tools"));
    EXPECT_EQ(record.at("ProductName"), "Acme Cleaner");
}

TEST(PublisherInfo, SizesTheFileDoesNotHoldAreCutToTheFile) {
    FixtureTree t;
    const std::vector<char> good = bytes_of(fixtures + "/versioned.exe");
    const std::size_t section = find(good, std::string(".rsrc\0\0\0", 8));
    const Record want = get_publisher_info(fixtures + "/versioned.exe");

    // A resource section claiming 4 GiB of raw data is read as far as the
    // file goes (before, 64 MiB were allocated for it and the read failed).
    auto claims_more = good;
    // Offset 16 in the section header is the size of its raw data.
    put_u32(claims_more, section + 16, 0xFFFFFFFF);
    EXPECT_EQ(get_publisher_info(write(t, "claims.exe", claims_more)), want);
    // Cut after its version resource: what the file holds is still read.
    const std::vector<char> cut(good.begin(), good.end() - 200);
    EXPECT_EQ(get_publisher_info(write(t, "cut.exe", cut)), want);
}

TEST(PublisherInfo, ALoneSurrogateIsShownAsAReplacementCharacter) {
    FixtureTree t;
    auto bytes = bytes_of(fixtures + "/versioned.exe");
    const std::size_t acme = find(bytes, utf16("Acme Tools"));
    // Two bytes in is the second UTF-16 unit, the "c". A high surrogate there is followed by "m"
    // instead of a low surrogate, so it forms no pair.
    put_u16(bytes, acme + 2, 0xD800);  // "A\xD800me Tools"
    const Record record = get_publisher_info(write(t, "lone.exe", bytes));
    EXPECT_EQ(record.at("CompanyName"), "A\uFFFDme Tools");
}
