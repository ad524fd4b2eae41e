/*
 * Feeds small hand-made byte sequences to the runlist decoder, the record parser with its fixups,
 * and the attribute list parser, and checks both what they read and what they refuse. Tables of
 * cases cover the runlists and the record sizes; single tests cover the rest. Most records come
 * from RecordBuilder with fixups applied, and restoring those rewrites the buffer in place, so a
 * test that needs the same record twice copies it before the first use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ntfs_builder.h"
#include "scan/ntfs/file_record.h"
#include "scan/ntfs/runlist.h"

namespace dustora::scan::ntfs {
namespace {

using ntfs_test::Bytes;
using ntfs_test::RecordBuilder;

// Records of 1024 bytes on a volume of 128 clusters of 4096 bytes: the highest cluster a run may
// touch is 127.
const RecordGeometry geometry{1024, 128, 4096};

struct RunCase {
    const char* what;
    Bytes pairs;
    std::uint64_t first_vcn;
    // Inclusive: 0 to 3 is a piece of four clusters, which the runs must fill exactly.
    std::uint64_t last_vcn;
    // No value means the bytes are refused; an empty vector is a valid answer, an attribute with
    // no clusters.
    std::optional<std::vector<ClusterRun>> runs;
};

// 0x11 announces one byte of length and one of signed offset. So 0xF0 steps back 16, from 64 to
// 48; 0x7E puts four clusters at 126, ending at 130 of 128; and 0xE0 goes from 16 to -16. 0x21
// promises two offset bytes where one is left. A last cluster of ~0 stands for an empty attribute
// when the first is 0; the same end with a first of 5 is refused.
TEST(NtfsRunlist, DecodesOrRefusesEachCase) {
    const std::vector<RunCase> cases = {
        {"one run", {0x11, 0x04, 0x10, 0x00}, 0, 3, std::vector<ClusterRun>{{0, 16, 4, false}}},
        {"a step back",
         {0x11, 0x02, 0x40, 0x11, 0x02, 0xF0, 0x00},
         0,
         3,
         std::vector<ClusterRun>{{0, 64, 2, false}, {2, 48, 2, false}}},
        {"a hole",
         {0x11, 0x01, 0x20, 0x01, 0x05, 0x00},
         0,
         5,
         std::vector<ClusterRun>{{0, 32, 1, false}, {1, 0, 5, true}}},
        {"a later piece",
         {0x11, 0x02, 0x30, 0x00},
         8,
         9,
         std::vector<ClusterRun>{{8, 48, 2, false}}},
        {"an empty attribute", {0x00}, 0, ~0ULL, std::vector<ClusterRun>{}},
        {"past the volume", {0x11, 0x04, 0x7E, 0x00}, 0, 3, std::nullopt},
        {"before the volume", {0x11, 0x01, 0x10, 0x11, 0x01, 0xE0, 0x00}, 0, 1, std::nullopt},
        {"no clusters", {0x11, 0x00, 0x10, 0x00}, 0, 0, std::nullopt},
        {"a field of 9 bytes",
         {0x19, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00},
         0,
         0,
         std::nullopt},
        {"cut short", {0x21, 0x01, 0x10}, 0, 0, std::nullopt},
        {"fewer clusters than the piece", {0x11, 0x02, 0x10, 0x00}, 0, 3, std::nullopt},
        {"more clusters than the piece", {0x11, 0x08, 0x10, 0x00}, 0, 3, std::nullopt},
        {"a step that overflows",
         {0x81, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x00},
         0,
         0,
         std::nullopt},
        {"an end at the last cluster", {0x00}, 5, ~0ULL, std::nullopt},
    };
    // Comparing the optionals checks refusals and results alike, and a failed case does not stop
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(decode_runlist(c.pairs, c.first_vcn, c.last_vcn, 128), c.runs) << c.what;
}

TEST(NtfsRunlist, ReadsBackWhatTheTestEncoderWrites) {
    // The hole is far longer than the volume, which is allowed because it takes no clusters, and
    // its length needs three bytes. The last run is 80 back from the first, since the hole does
    // not move the base of the offsets.
    const std::vector<ClusterRun> runs = {
        {0, 100, 3, false}, {3, 0, 70000, true}, {70003, 20, 1, false}};
    EXPECT_EQ(decode_runlist(ntfs_test::encode_runs(runs), 0, 70003, 128), runs);
}

TEST(NtfsFixups, RestoresTheSavedBytesAndRefusesATornRecord) {
    Bytes record = RecordBuilder().file_name({5, 5}, 1, u"x").bytes();
    // Bytes the fixups covered: the end of each 512-byte block.
    ASSERT_EQ(record[510], 7);
    // Copied while the update number still stands at both block ends; the original is restored
    // next.
    Bytes torn = record;
    ASSERT_TRUE(restore_fixups(record));
    // The record is short, so the bytes under the update number were zeros.
    EXPECT_EQ(record[510], 0);
    EXPECT_EQ(record[1022], 0);

    torn[1022] = 8;  // the second block was written apart from the first
    EXPECT_FALSE(restore_fixups(torn));
    EXPECT_EQ(parse_file_record(torn, geometry, false).state, RecordState::damaged);

    Bytes bad_count = RecordBuilder().bytes();
    // Two blocks need three words, the number and two saved ones; nine cannot belong to a record
    // of 1024 bytes.
    bad_count[6] = 9;
    EXPECT_FALSE(restore_fixups(bad_count));
    Bytes bad_offset = RecordBuilder().bytes();
    // Puts the array at 0x01FF, byte 511, where it would run across the end of the first block.
    bad_offset[4] = 0xFF;
    bad_offset[5] = 0x01;
    EXPECT_FALSE(restore_fixups(bad_offset));
}

// What a record's facts should be.
struct Expect {
    // The cases fill these fields by position, so their order must be kept. The defaults describe
    // a record in use with nothing in it.
    RecordState state = RecordState::in_use;
    std::size_t names = 0;
    // Stays false when the record has only a later piece of the data, because the sizes are taken
    // from the first.
    bool has_data = false;
    std::uint64_t data_size = 0;
    std::uint64_t data_disk = 0;
    // Clusters of the named streams, kept apart from the data's so that a stream adds space but no
    // length.
    std::uint64_t streams_disk = 0;
};

struct RecordCase {
    const char* what;
    Bytes record;
    Expect expect;
};

// Changes only the length field at offset 4, not the number of bytes, so the claim and the content
// disagree. The attribute is taken by value and the caller's stays whole.
Bytes with_length(Bytes attribute, std::uint32_t length) {
    std::memcpy(attribute.data() + 4, &length, sizeof length);
    return attribute;
}

// Space on disk is the allocated size, 3 clusters giving 12288, unless the data is sparse or
// compressed; then the compressed size counts, 4096 for a span of 256 clusters. Resident values
// take none: of the two named streams only the 2-cluster one adds its 8192.
TEST(NtfsRecord, TakesSizesFromTheUnnamedDataAndMarksWhatIsMalformed) {
    // A valid resident data attribute with an empty value, 0x18 bytes of header alone. The
    // malformed cases break one field each.
    const Bytes data_attribute = {0x80, 0, 0, 0, 0x18, 0, 0, 0, 0,    0, 0x18, 0,
                                  0,    0, 0, 0, 0,    0, 0, 0, 0x18, 0, 0,    0};
    // A length of 0xFFFFFFF8 is a multiple of 8, so alignment does not give it away, and added to
    // the first attribute's 0x38 in 32 bits it would wrap to 0x30. A length of 0 would keep a loop
    // on the same attribute for ever. The last case puts an attribute list at cluster 500 of 128.
    const std::vector<RecordCase> cases = {
        {"resident data takes no clusters",
         RecordBuilder().file_name({5, 5}, 1, u"a").resident(0x80, u"", Bytes(100, 1)).bytes(),
         {RecordState::in_use, 1, true, 100, 0, 0}},
        {"non-resident data takes its allocation",
         RecordBuilder().non_resident(0x80, u"", 0, 2, {{0, 20, 3}}, 10000).bytes(),
         {RecordState::in_use, 0, true, 10000, 12288, 0}},
        {"a sparse file takes its compressed size",
         RecordBuilder()
             .non_resident(0x80, u"", 0, 255, {{0, 20, 1}, {1, 0, 255, true}}, 1048576, 0x8000,
                           4096)
             .bytes(),
         {RecordState::in_use, 0, true, 1048576, 4096, 0}},
        {"a compressed file takes its compressed size",
         RecordBuilder()
             .non_resident(0x80, u"", 0, 15, {{0, 20, 2}, {2, 0, 14, true}}, 65536, 0x0001, 8192)
             .bytes(),
         {RecordState::in_use, 0, true, 65536, 8192, 0}},
        {"named streams are space on disk, not length",
         RecordBuilder()
             .resident(0x80, u"", Bytes(5, 1))
             .non_resident(0x80, u"Zone", 0, 1, {{0, 30, 2}}, 5000)
             .resident(0x80, u"small", Bytes(9, 1))
             .bytes(),
         {RecordState::in_use, 0, true, 5, 0, 8192}},
        {"a compacted system file: its stream holds what the data spans",
         RecordBuilder()
             .resident(0xC0, u"", ntfs_test::u32_bytes(0x80000017))
             .non_resident(0x80, u"", 0, 9, {{0, 0, 10, true}}, 40000, 0x8000, 0)
             .non_resident(0x80, u"WofCompressedData", 0, 2, {{0, 40, 3}}, 11000)
             .bytes(),
         {RecordState::in_use, 0, true, 40000, 0, 12288}},
        {"a later piece of the data tells no sizes",
         RecordBuilder().non_resident(0x80, u"", 4, 5, {{4, 20, 2}}, 0).bytes(),
         {RecordState::in_use, 0, false, 0, 0, 0}},
        {"every name space is kept, DOS included",
         RecordBuilder()
             .file_name({5, 5}, 1, u"Long name.txt")
             .file_name({5, 5}, 2, u"LONGNA~1.TXT")
             .file_name({5, 5}, 0, u"posix")
             .bytes(),
         {RecordState::in_use, 3, false, 0, 0, 0}},
        {"a deleted record is not used",
         RecordBuilder().file_name({5, 5}, 1, u"a").not_in_use().bytes(),
         {RecordState::unused, 0, false, 0, 0, 0}},
        {"an attribute claiming 4 GB",
         RecordBuilder().raw(with_length(data_attribute, 0xFFFFFFF8)).bytes(),
         {RecordState::damaged, 0, false, 0, 0, 0}},
        {"an attribute of no length",
         RecordBuilder().raw(with_length(data_attribute, 0)).bytes(),
         {RecordState::damaged, 0, false, 0, 0, 0}},
        {"a value past its attribute",
         RecordBuilder()
             .raw([&] {
                 Bytes a = data_attribute;
                 // The value now claims 0x40 bytes from 0x18 on, in an attribute that ends at
                 // 0x18.
                 a[0x10] = 0x40;
                 return a;
             }())
             .bytes(),
         {RecordState::damaged, 0, false, 0, 0, 0}},
        {"a runlist past the volume in a kept piece",
         RecordBuilder().non_resident(0x20, u"", 0, 0, {{0, 500, 1}}, 100).bytes(),
         {RecordState::damaged, 0, false, 0, 0, 0}},
    };
    // A copy, not a reference: undoing the fixups writes into the record, and the cases are const.
    for (auto c : cases) {
        const FileRecord r = parse_file_record(c.record, geometry, false);
        EXPECT_EQ(r.state, c.expect.state) << c.what;
        EXPECT_EQ(r.names.size(), c.expect.names) << c.what;
        EXPECT_EQ(r.has_data, c.expect.has_data) << c.what;
        EXPECT_EQ(r.data_size, c.expect.data_size) << c.what;
        EXPECT_EQ(r.data_disk, c.expect.data_disk) << c.what;
        EXPECT_EQ(r.streams_disk, c.expect.streams_disk) << c.what;
    }
}

TEST(NtfsRecord, ReadsNamesParentsReparseTagsAndBaseReferences) {
    // 0x410 is the directory bit with the reparse point bit, and the base {30, 4} makes this an
    // extension record. The name is not ASCII, so a reader that narrowed its units would fail
    // here.
    Bytes bytes = RecordBuilder(9, true, {30, 4})
                      .standard_information(0x410)
                      .file_name({77, 3}, 3, u"مجلد")
                      .resident(0xC0, u"", ntfs_test::u32_bytes(0xA0000003))
                      .bytes();
    const FileRecord r = parse_file_record(bytes, geometry, false);
    ASSERT_EQ(r.state, RecordState::in_use);
    EXPECT_TRUE(r.directory);
    EXPECT_EQ(r.sequence, 9);
    EXPECT_EQ(r.base, (FileReference{30, 4}));
    EXPECT_FALSE(r.is_base());
    EXPECT_EQ(r.attributes, 0x410U);
    EXPECT_TRUE(r.has_reparse_point);
    EXPECT_EQ(r.reparse_tag, 0xA0000003U);
    ASSERT_EQ(r.names.size(), 1U);
    // The parent's sequence must survive too: it tells a live folder from an earlier holder of the
    // same record.
    EXPECT_EQ(r.names[0].parent, (FileReference{77, 3}));
    EXPECT_EQ(r.names[0].space, NameSpace::win32_and_dos);
    EXPECT_EQ(r.names[0].name, u"مجلد");
}

TEST(NtfsRecord, KeepsThePiecesOfTheTablesOwnRecordOnlyWhenAsked) {
    Bytes bytes = RecordBuilder()
                      .non_resident(0x80, u"", 0, 7, {{0, 4, 8}}, 32768)
                      .non_resident(0xB0, u"", 0, 0, {{0, 12, 1}}, 8)
                      .bytes();
    // The second parse needs the record with its fixups still in place.
    Bytes copy = bytes;
    const FileRecord kept = parse_file_record(bytes, geometry, true);
    ASSERT_EQ(kept.data_segments.size(), 1U);
    EXPECT_EQ(kept.data_segments[0].runs, (std::vector<ClusterRun>{{0, 4, 8}}));
    EXPECT_EQ(kept.data_segments[0].data_size, 32768U);
    ASSERT_EQ(kept.bitmap_segments.size(), 1U);
    // Without the flag the same record parses but its data runs are not kept.
    EXPECT_TRUE(parse_file_record(copy, geometry, false).data_segments.empty());
}

// A cut list is refused as a whole, even though its first entry is intact.
TEST(NtfsAttributeList, ReadsEntriesAndRefusesACutOne) {
    Bytes list = ntfs_test::list_entry(0x30, 0, {40, 2});
    const Bytes second = ntfs_test::list_entry(0x80, 16, {41, 3});
    list.insert(list.end(), second.begin(), second.end());
    const auto entries = parse_attribute_list(list);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2U);
    EXPECT_EQ((*entries)[1].type, 0x80U);
    EXPECT_EQ((*entries)[1].first_vcn, 16U);
    EXPECT_EQ((*entries)[1].record, (FileReference{41, 3}));
    // Leaves 60 of 64 bytes: the second entry says it is 32 long and only 28 remain.
    list.resize(list.size() - 4);
    EXPECT_FALSE(parse_attribute_list(list));
    Bytes zero_length = ntfs_test::list_entry(0x30, 0, {40, 2});
    // The entry's length drops from 0x20 to 0, and a reader stepping by it would not move on.
    zero_length[4] = 0;
    EXPECT_FALSE(parse_attribute_list(zero_length));
}

}  // namespace
}  // namespace dustora::scan::ntfs
