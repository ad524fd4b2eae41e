/*
 * Reads whole in-memory volumes and checks the folder tree built from them, or the reason they are
 * refused. sample_volume lays out the main volume, read turns an image into a table or a failure,
 * and scan goes on from the table to the tree. One long test compares sizes, counts, order and
 * orphans with what a walk of the folders would find; the others take a single trait or a damaged
 * image. The expected totals come from the records in sample_volume, so a change there must be
 * carried into them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <variant>

#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "ntfs_builder.h"
#include "scan/ntfs/volume_table.h"
#include "scan/ntfs/volume_tree.h"

namespace dustora::scan::ntfs {
namespace {

using ntfs_test::Bytes;
using ntfs_test::list_entry;
using ntfs_test::RecordBuilder;
using ntfs_test::VolumeBuilder;

constexpr std::uint32_t DIRECTORY = 0x10;
constexpr FileReference ROOT{5, 5};
// Must match the number and sequence given to record 32: files whose parent has another sequence
// are counted as orphans, as stale.txt shows.
constexpr FileReference DOCS{32, 32};

// A path under the root "R", joined as the running system joins.
std::string under_root(std::string_view name) {
    return paths::native::join("R", name);
}

// The source lives only for this call, while callers go on using the table it returns.
std::variant<VolumeTable, VolumeFailure> read(const Bytes& image) {
    ntfs_test::MemoryVolume source(image);
    StopFlag stop{false};
    return read_volume_table(source, stop);
}

// For images that must be readable. It throws because gtest's ASSERT macros need a function
// returning void; the exception still fails the test.
VolumeScanResult scan(const Bytes& image) {
    auto table = read(image);
    if (!std::holds_alternative<VolumeTable>(table))
        throw std::runtime_error("the table was not read");
    StopFlag stop{false};
    auto built = build_volume_tree(std::get<VolumeTable>(table), "R", stop, nullptr);
    if (!built)
        throw std::runtime_error("no tree");
    return std::move(*built);
}

// Both steps are needed for a live record. Tests that want a free or torn one call put and mark
// themselves.
void add(VolumeBuilder& v, std::uint64_t number, const RecordBuilder& record) {
    v.put(number, record.bytes());
    v.mark(number, true);
}

// A volume with one file or folder of each kind the reader must tell apart,
// all in the table's second extent.
VolumeBuilder sample_volume() {
    VolumeBuilder v;
    // The index block at cluster 57 is the only space on disk charged to Docs.
    add(v, 32,
        RecordBuilder(32, true)
            .standard_information(DIRECTORY)
            .file_name(ROOT, 1, u"Docs")
            .non_resident(0xA0, u"$I30", 0, 0, {{0, 57, 1}}, 4096));
    add(v, 33, RecordBuilder(33).file_name(DOCS, 3, u"a.txt").resident(0x80, u"", Bytes(100, 1)));
    // 6000000 bytes span 1465 clusters, of which 2 are stored and 1463 are a hole, so the length
    // and the 8192 bytes on disk differ widely.
    add(v, 34,
        RecordBuilder(34)
            .file_name(ROOT, 3, u"big.bin")
            .non_resident(0x80, u"", 0, 1464, {{0, 60, 2}, {2, 0, 1463, true}}, 6000000, 0x8000,
                          8192));
    // The second name is the short DOS alias of the first, so the file must count once.
    add(v, 35,
        RecordBuilder(35)
            .file_name(ROOT, 1, u"Long Name.txt")
            .file_name(ROOT, 2, u"LONGNA~1.TXT")
            .non_resident(0x80, u"", 0, 1, {{0, 62, 2}}, 5000));
    // Two names in two folders: the second name and the data in an
    // extension record its attribute list names; a named stream in the base.
    Bytes list;
    for (const Bytes& e : {list_entry(0x10, 0, {36, 36}), list_entry(0x30, 0, {36, 36}),
                           list_entry(0x30, 0, {37, 2}), list_entry(0x80, 0, {37, 2}),
                           list_entry(0x80, 0, {36, 36})})
        list.insert(list.end(), e.begin(), e.end());
    add(v, 36,
        RecordBuilder(36)
            .standard_information(0)
            .resident(0x20, u"", list)
            .file_name(ROOT, 0, u"one.dat")
            .non_resident(0x80, u"ads", 0, 0, {{0, 67, 1}}, 4096));
    // The sequence 2 agrees with the list in record 36, and the base points back to it. Both names
    // get the 10000 bytes of data held here.
    add(v, 37,
        RecordBuilder(2, false, {36, 36})
            .file_name(DOCS, 0, u"two.dat")
            .non_resident(0x80, u"", 0, 2, {{0, 64, 3}}, 10000));
    // An extension record no list names (left by an earlier file).
    add(v, 38, RecordBuilder(3, false, {36, 36}).file_name(ROOT, 1, u"ghost"));
    // A junction, and a file in it that no walk reaches through it.
    add(v, 39,
        RecordBuilder(39, true)
            .standard_information(DIRECTORY | 0x400)
            .file_name(ROOT, 1, u"Link")
            .resident(0xC0, u"", ntfs_test::u32_bytes(0xA0000003)));
    // Its parent is live, so it is no orphan either: the 9 bytes appear in neither the totals nor
    // the orphans.
    add(v, 40,
        RecordBuilder(40).file_name({39, 39}, 1, u"inside.bin").resident(0x80, u"", Bytes(9)));
    // A file whose folder is gone, two folders in a loop, a parent of
    // another sequence.
    add(v, 41,
        RecordBuilder(41)
            .file_name({45, 45}, 1, u"lost.txt")
            .non_resident(0x80, u"", 0, 0, {{0, 70, 1}}, 3000));
    // Each folder is the other's parent, so climbing from z never reaches the root and has to end
    // some other way. Its 7 bytes go to the orphans.
    add(v, 42, RecordBuilder(42, true).file_name({43, 43}, 1, u"x"));
    add(v, 43, RecordBuilder(43, true).file_name({42, 42}, 1, u"y"));
    add(v, 44, RecordBuilder(44).file_name({42, 42}, 1, u"z").resident(0x80, u"", Bytes(7)));
    // Record 32 is in use with sequence 32, not 9, so this parent was an earlier holder of the
    // record and the file does not belong to Docs.
    add(v, 51, RecordBuilder(51).file_name({32, 9}, 1, u"stale.txt").resident(0x80, u"", Bytes(5)));
    // A deleted file, and one marked used whose record was torn.
    v.put(46, RecordBuilder(46).not_in_use().file_name(ROOT, 1, u"deleted.txt").bytes());
    Bytes torn = RecordBuilder(47).file_name(ROOT, 1, u"torn").bytes();
    // Turns the second block's update number from 7 into 6, as if the two blocks came from
    // different writes.
    torn[1022] ^= 1;
    v.put(47, torn);
    // Marked used, so the reader has to look at it and count it as damaged.
    v.mark(47, true);
    // A cloud file: counted by its length, nothing stored.
    add(v, 48,
        RecordBuilder(48)
            .standard_information(0x400000 | 0x400)
            .file_name(ROOT, 1, u"cloud.doc")
            .resident(0xC0, u"", ntfs_test::u32_bytes(0x9000001A))
            .non_resident(0x80, u"", 0, 4, {{0, 0, 5, true}}, 20000, 0x8000, 0));
    add(v, 49, RecordBuilder(49, true).standard_information(DIRECTORY).file_name(ROOT, 1, u"مجلد"));
    // A non-ASCII folder and file, which also show where such names fall in the walk order.
    add(v, 50, RecordBuilder(50).file_name({49, 49}, 1, u"ملف.txt").resident(0x80, u"", Bytes(10)));
    return v;
}

TEST(NtfsVolume, BuildsTheTreeAWalkOfTheVolumeWould) {
    const VolumeScanResult scanned = scan(sample_volume().image());
    const ScanResult& r = scanned.result;
    // The root's sum is 100 + 6000000 + 5000 + 10000 + 10000 + 20000 + 10: the hard-linked file
    // counts its length under both names. The whole map is compared, so an entry for the junction
    // would fail the test.
    EXPECT_EQ(r.dir_sizes,
              (std::unordered_map<std::string, std::uint64_t>{
                  {"R", 6045110}, {under_root("Docs"), 10100}, {under_root("مجلد"), 10}}));
    EXPECT_EQ(r.total_bytes, 6045110U);
    // Counts names, not records: one.dat and two.dat are two of the seven.
    EXPECT_EQ(r.file_count, 7U);
    // Index blocks of the root and Docs, the stored clusters of big.bin and
    // Long Name.txt, and the hard-linked file's data and stream once.
    EXPECT_EQ(r.total_disk_bytes, 4096U + 8192 + 8192 + 12288 + 4096 + 4096);
    // Only the index block: the clusters behind two.dat were already charged to the root, where
    // the walk meets one.dat first.
    EXPECT_EQ(r.dir_disk_sizes.at(under_root("Docs")), 4096U);
    EXPECT_EQ(r.big_files, (std::vector<SizedPath>{{under_root("big.bin"), 6000000}}));
    EXPECT_EQ(r.big_disk_bytes, (std::vector<std::uint64_t>{8192}));
    EXPECT_TRUE(r.cloud_folders.empty());
    // Walk order: the root's files in index order, then the folder pushed
    // last (مجلد) before Docs.
    CategoryBytes order;
    for (const char* name :
         {"big.bin", "cloud.doc", "Long Name.txt", "one.dat", "ملف.txt", "a.txt", "two.dat"}) {
        // Gathers the categories in the order they are first met, each once, as the scan is
        // expected to list them. The zeros are not compared.
        const std::string category(fileinfo::category_of(name));
        if (std::find_if(order.begin(), order.end(),
                         [&](const auto& c) { return c.first == category; }) == order.end())
            order.emplace_back(category, 0);
    }
    // Fatal, because the loop below indexes cat_bytes by the length of order.
    ASSERT_EQ(r.cat_bytes.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(r.cat_bytes[i].first, order[i].first);
    // Three files: lost.txt, z and stale.txt, 3000 + 7 + 5 bytes. Only lost.txt has a cluster,
    // hence 4096.
    EXPECT_EQ(scanned.orphans, (OrphanBucket{3, 3012, 4096}));
    // The torn record 47; the deleted file in 46 is not damage.
    EXPECT_EQ(scanned.damaged_records, 1U);
    // A record of each file counted, in walk order, its names the paths above.
    ASSERT_EQ(r.records.size(), r.file_count);
    std::uint64_t bytes = 0;
    std::uint64_t disk = 0;
    for (std::size_t i = 0; i < r.records.size(); ++i) {
        bytes += r.records.file(i).bytes;
        disk += r.records.file(i).disk;
        EXPECT_FALSE(r.records.file(i).has_time);
    }
    EXPECT_EQ(bytes, r.total_bytes);
    // The files' space is held against the categories, not total_disk_bytes, which also contains
    // two index blocks that belong to no file.
    std::uint64_t cat_disk = 0;
    for (const auto& [key, sum] : r.cat_disk_bytes)
        cat_disk += sum;
    EXPECT_EQ(disk, cat_disk);
    // The first and last records pin the ends of the walk: the root's first file, and a file in
    // Docs, the folder visited last.
    EXPECT_EQ(r.records.path(0), under_root("big.bin"));
    EXPECT_EQ(r.records.folder_path(r.records.file(r.records.size() - 1).folder),
              under_root("Docs"));
}

TEST(NtfsVolume, OrdersNamesAsAFolderIndexDoes) {
    // The same folding as the volume builder writes: only a to z change.
    std::vector<char16_t> upcase(65536);
    for (std::uint32_t c = 0; c < upcase.size(); ++c)
        upcase[c] = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
    // Decided on folded units; compared raw, a (0x61) would come after B (0x42).
    EXPECT_TRUE(name_before(u"apple", u"Banana", upcase));
    EXPECT_TRUE(name_before(u"ab", u"ABC", upcase));
    // Equal once folded, so the raw units decide, A (0x41) before a (0x61). This keeps the order
    // strict for names that differ only in case.
    EXPECT_TRUE(name_before(u"ABC", u"abc", upcase));
    EXPECT_FALSE(name_before(u"abc", u"ABC", upcase));
    EXPECT_TRUE(name_before(u"Z", u"ملف", upcase));
}

TEST(NtfsVolume, FollowsEveryExtentOfTheTableAndItsBitmap) {
    // Without the listed extension record the table's second half and the
    // bitmap's second cluster are unknown: the reader refuses the layout
    // instead of losing records.
    VolumeBuilder v = sample_volume();
    Bytes image = v.image();
    Bytes gone = RecordBuilder(1).not_in_use().bytes();
    // Byte 32768, record 16 in the first extent. Record 0's list still names it, so the reader
    // finds an unused record where a piece of the table should be.
    std::memcpy(image.data() + 4 * 4096 + 16 * 1024, gone.data(), gone.size());
    const auto table = read(image);
    ASSERT_TRUE(std::holds_alternative<VolumeFailure>(table));
    EXPECT_EQ(std::get<VolumeFailure>(table), VolumeFailure::unexpected_layout);
}

TEST(NtfsVolume, NamesWithUnpairedSurrogatesKeepEveryUnit) {
    VolumeBuilder v;
    // 0xD800 is half of a surrogate pair and has no UTF-8 form of its own. The file must still be
    // counted, with its size and category.
    add(v, 32,
        RecordBuilder(32)
            .file_name(ROOT, 0, std::u16string(u"a") + char16_t(0xD800))
            .resident(0x80, u"", Bytes(3)));
    const ScanResult r = scan(v.image()).result;
    EXPECT_EQ(r.file_count, 1U);
    EXPECT_EQ(r.cat_bytes.size(), 1U);
    EXPECT_EQ(r.total_bytes, 3U);
}

TEST(NtfsVolume, AnAttributeListThatNamesItsOwnRecordAndRepeatsEndsOnce) {
    VolumeBuilder v;
    // Names the record itself and its extension twice each. Taking every entry at its word would
    // count four names instead of two.
    Bytes list;
    for (const Bytes& e : {list_entry(0x30, 0, {32, 32}), list_entry(0x30, 0, {33, 1}),
                           list_entry(0x30, 0, {32, 32}), list_entry(0x30, 0, {33, 1})})
        list.insert(list.end(), e.begin(), e.end());
    add(v, 32, RecordBuilder(32).resident(0x20, u"", list).file_name(ROOT, 1, u"a"));
    add(v, 33, RecordBuilder(1, false, {32, 32}).file_name(ROOT, 1, u"b"));
    const ScanResult r = scan(v.image()).result;
    EXPECT_EQ(r.file_count, 2U);
}

struct BadImage {
    const char* what;
    // Edits the image in place and may also shorten it.
    std::function<void(Bytes&)> damage;
    VolumeFailure failure;
};

TEST(NtfsVolume, RefusesBadImagesWithAReason) {
    // The size bytes are read as signed: 0x8E is -114, a power of two no shift can hold. 0xFF puts
    // the table at cluster 255 of 128, and the cut at cluster 50 leaves two of the second extent's
    // eight clusters.
    const std::vector<BadImage> cases = {
        {"random bytes",
         [](Bytes& b) {
             // A fixed seed gives the same bytes on every run.
             std::mt19937 random(7);
             for (auto& byte : b)
                 byte = static_cast<std::uint8_t>(random());
         },
         VolumeFailure::not_ntfs},
        {"a cluster of 2^114 sectors", [](Bytes& b) { b[0x0D] = 0x8E; }, VolumeFailure::not_ntfs},
        {"a record of 2^100 bytes", [](Bytes& b) { b[0x40] = 0x9C; }, VolumeFailure::not_ntfs},
        {"the table past the volume's end", [](Bytes& b) { b[0x30] = 0xFF; },
         VolumeFailure::not_ntfs},
        {"an image cut inside the table", [](Bytes& b) { b.resize(50 * 4096); },
         VolumeFailure::unexpected_layout},
        {"a table record that is not used",
         [](Bytes& b) {
             const Bytes free_record = RecordBuilder().not_in_use().bytes();
             std::memcpy(b.data() + 4 * 4096, free_record.data(), free_record.size());
         },
         VolumeFailure::unexpected_layout},
        {"a table claiming 4 GB in 16 clusters",
         [](Bytes& b) {
             // Replaces record 0 with one that has no attribute list: 8 clusters mapped against a
             // size of 2^32, which would take 1048576. A reader must not reserve memory on the
             // size alone.
             const Bytes big = RecordBuilder(1)
                                   .non_resident(0x80, u"", 0, 7, {{0, 4, 8}}, 1ULL << 32)
                                   .non_resident(0xB0, u"", 0, 0, {{0, 12, 1}}, 4096)
                                   .bytes();
             std::memcpy(b.data() + 4 * 4096, big.data(), big.size());
         },
         VolumeFailure::unexpected_layout},
        {"a table running past the volume",
         [](Bytes& b) {
             // Eight clusters from 124 end at 132, past the volume's 128.
             const Bytes past =
                 RecordBuilder(1).non_resident(0x80, u"", 0, 7, {{0, 124, 8}}, 32768).bytes();
             std::memcpy(b.data() + 4 * 4096, past.data(), past.size());
         },
         VolumeFailure::unexpected_layout},
        {"no upper-case table",
         [](Bytes& b) { std::memset(b.data() + 4 * 4096 + 10 * 1024, 0, 1024); },
         VolumeFailure::unexpected_layout},
    };
    for (const auto& c : cases) {
        // Built anew each time, so the damage of one case does not reach the next.
        Bytes image = sample_volume().image();
        c.damage(image);
        const auto table = read(image);
        // Fatal, since std::get on the next line would throw if a table had been read.
        ASSERT_TRUE(std::holds_alternative<VolumeFailure>(table)) << c.what;
        EXPECT_EQ(std::get<VolumeFailure>(table), c.failure) << c.what;
    }
}

TEST(NtfsVolume, AStopEndsTheReadingAndTheTree) {
    ntfs_test::MemoryVolume source(sample_volume().image());
    // Set before the reading starts, so a valid image must still end as stopped.
    StopFlag stop{true};
    const auto table = read_volume_table(source, stop);
    ASSERT_TRUE(std::holds_alternative<VolumeFailure>(table));
    EXPECT_EQ(std::get<VolumeFailure>(table), VolumeFailure::stopped);
    // read uses a flag of its own that is clear, so the table is complete and the stop is first
    // seen by the tree builder, which then returns nothing.
    auto whole = read(sample_volume().image());
    EXPECT_FALSE(build_volume_tree(std::get<VolumeTable>(whole), "R", stop, nullptr));
}

}  // namespace
}  // namespace dustora::scan::ntfs
