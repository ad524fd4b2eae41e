// Scan cases whose fixtures need POSIX: links, permissions, names that are
// not UTF-8, trees deeper than PATH_MAX.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fixture_tree.h"
#include "scan_run.h"

using namespace dustora::scan;
using dustora::testing::drain;
using dustora::testing::expect_same_with_readers;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::scan;
using dustora::testing::ScanRun;

TEST(ScanEngine, RootKeyIsTheTargetAsGiven) {
    FixtureTree t;
    t.file("a/f", 5);
    const std::string target = t.root() + "/";
    const ScanResult r = scan(target).result();
    EXPECT_EQ(r.dir_sizes.at(target), 5u);
    EXPECT_EQ(r.dir_sizes.at(t.root() + "/a"), 5u);
}

namespace {

// A 300-byte file in "real" and, in "links", links to its folder, to it and
// to the system's root.
void add_links(const FixtureTree& t) {
    t.file("real/data.bin", 300);
    t.folder("links");
    t.symlink(t.path("real"), "links/to_real");
    t.symlink(t.path("real/data.bin"), "links/to_file");
    t.symlink("/", "links/to_system_root");
}

}  // namespace

TEST(ScanEngine, LinksAreNeitherFollowedNorCounted) {
    FixtureTree t;
    add_links(t);
    const ScanResult r = scan(t.root()).result();
    EXPECT_EQ(r.total_bytes, 300u);
    EXPECT_EQ(r.file_count, 1u);
    EXPECT_EQ(r.dir_sizes.at(t.path("links")), 0u);
    EXPECT_EQ(r.dir_sizes.count(t.path("links/to_real")), 0u);
    EXPECT_EQ(r.dir_sizes.size(), 3u);
}

TEST(ScanEngine, UnreadableFolderCountsZeroAndTheScanCompletes) {
    // Shut to everyone, and listable but not searchable (its names can be
    // read, nothing about them): both are reported, neither counts.
    for (const mode_t mode : {0000, 0644}) {
        FixtureTree t;
        t.file("open/a.txt", 10);
        t.file("locked/inner/b.txt", 20);
        t.file("locked/c.txt", 30);
        ASSERT_EQ(chmod(t.path("locked").c_str(), mode), 0);
        ScanRun run;
        dustora::testing::run_unprivileged([&] { run = scan(t.root()); });
        ASSERT_EQ(run.final_kind(), "done");
        const ScanResult& r = run.result();
        EXPECT_EQ(r.dir_sizes.at(t.path("locked")), 0u) << mode;
        EXPECT_EQ(r.dir_sizes.count(t.path("locked/inner")), 0u) << mode;
        EXPECT_EQ(r.total_bytes, 10u) << mode;
        EXPECT_EQ(r.unreadable, (std::vector<Unreadable>{
                                    {t.path("locked"), dustora::platform::ListingFailure::denied}}))
            << mode;
    }
}

TEST(ScanEngine, NamesThatAreNotUtf8ReachTheResultUnchanged) {
    FixtureTree t;
    const std::string odd = "caf\xe9-\xff.bin";
    t.file(odd, 5 * MiB);
    const ScanResult r = scan(t.root()).result();
    ASSERT_EQ(r.big_files.size(), 1u);
    EXPECT_EQ(r.big_files[0].first, t.path(odd));
}

TEST(ScanEngine, WideAndDeepTreesWithoutRecursion) {
    FixtureTree t;
    t.folder("wide");
    for (int i = 0; i < 100000; ++i) {
        t.file("wide/" + std::to_string(i), 0);
    }
    const std::string bottom = t.chain("d", 5000, 42);
    const ScanResult r = scan(t.root()).result();
    EXPECT_EQ(r.file_count, 100001u);
    EXPECT_EQ(r.total_bytes, 42u);
    EXPECT_EQ(r.dir_sizes.size(), 5002u);
    EXPECT_EQ(r.dir_sizes.at(bottom), 42u);
    EXPECT_EQ(r.dir_sizes.at(t.path("d")), 42u);
}

TEST(ScanEngine, AFolderSwappedForALinkAfterItsListingIsNotFollowed) {
    FixtureTree t;
    t.file("root/victim/own.txt", 1);
    t.file("outside/secret.bin", 20 * MiB);
    auto q = std::make_shared<ScanQueue>();
    ScanEngine engine(t.path("root"), q, std::make_shared<StopFlag>(false));
    // The clock is read before the walk and after each folder's listing:
    // after the root's, "victim" is swapped for a link to a folder outside.
    int reads = 0;
    engine.now = [&] {
        if (++reads == 2) {
            std::filesystem::rename(t.path("root/victim"), t.path("victim.old"));
            t.symlink(t.path("outside"), "root/victim");
        }
        return ScanEngine::Clock::now();
    };
    engine.run();
    const ScanRun run = drain(*q);
    ASSERT_EQ(run.final_kind(), "done");
    ASSERT_GE(reads, 2);
    EXPECT_EQ(run.result().total_bytes, 0u);
    EXPECT_TRUE(run.result().big_files.empty());
}

TEST(ScanEngine, ReadersGiveTheSameResultOnEveryFixture) {
    // Links to a folder, a file, the system root and the tree's own root (a
    // loop); a bind mount; a locked folder; names that are not UTF-8; a
    // chain deeper than PATH_MAX; a folder of 100,000 entries.
    FixtureTree t;
    add_links(t);
    t.symlink(t.root(), "links/loop");
    t.file("mounted/inside.bin", 7 * MiB);
    t.folder("mount_point");
    const dustora::testing::BindMount mount(t.path("mounted"), t.path("mount_point"));
    t.file("open/a.txt", 10);
    t.file("locked/inner/b.txt", 20);
    ASSERT_EQ(chmod(t.path("locked").c_str(), 0), 0);
    t.file("caf\xe9-\xff/\xfe.bin", 5 * MiB);
    t.chain("deep", 5000, 42);
    for (int i = 0; i < 100000; ++i)
        t.file("wide/" + std::to_string(i), i % 3);
    dustora::testing::run_unprivileged([&] { expect_same_with_readers(t.root()); });
}

namespace {

// What `du -s --block-size=1` says `root` takes on disk.
std::uint64_t du_bytes(const std::string& root) {
    const std::string command = "du -s --block-size=1 '" + root + "'";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned long long bytes = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%llu", &bytes) != 1)
        ADD_FAILURE() << command;
    if (pipe != nullptr)
        pclose(pipe);
    return bytes;
}

// The blocks a file holds, as the system counts them.
std::uint64_t blocks_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

}  // namespace

// Both sizes of each file: its length, every name counted; and its blocks,
// a file with several names counted once at the first name met. The root's
// disk total is what du says of the same tree.
TEST(ScanEngine, DiskSizesCountBlocksAndEachFileOnce) {
    FixtureTree t;
    FixtureTree outside;
    {
        // A sparse file: 1 GiB long, 4 KiB written.
        t.folder("sparse");
        const int fd = open(t.path("sparse/big.img").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        const std::string page(4096, 'x');
        ASSERT_EQ(write(fd, page.data(), page.size()), 4096);
        ASSERT_EQ(ftruncate(fd, 1024L * 1024 * 1024), 0);
        close(fd);
    }
    // A folder's files come before the folders in it, so the first name met
    // is the one in "a" itself.
    // Written, not only sized: the fixture's files take no blocks.
    const auto written = [](const std::string& path, std::size_t size) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    };
    written(t.path("a/shared.bin"), 10000);
    t.folder("a/deeper");
    t.folder("b");
    ASSERT_EQ(link(t.path("a/shared.bin").c_str(), t.path("a/deeper/shared.bin").c_str()), 0);
    written(outside.path("out.bin"), 3000);
    ASSERT_EQ(link(outside.path("out.bin").c_str(), t.path("b/half.bin").c_str()), 0);
    written(t.path("tiny/one.txt"), 1);
    t.file("tiny/empty.txt", 0);
    written(t.path("tiny/caf\xe9.txt"), 700);

    for (const unsigned readers : {1u, 8u}) {
        const ScanResult r = scan(t.root(), readers).result();
        const std::uint64_t shared = blocks_of(t.path("a/shared.bin"));
        ASSERT_GT(shared, 0u);
        struct Case {
            const char* folder;
            std::uint64_t logical;
            std::uint64_t files_on_disk;  // besides the folder's own blocks
        };
        const Case cases[] = {
            {"sparse", 1024ULL * 1024 * 1024, blocks_of(t.path("sparse/big.img"))},
            {"a", 2 * 10000, blocks_of(t.path("a/deeper")) + shared},
            {"a/deeper", 10000, 0},
            {"b", 3000, blocks_of(t.path("b/half.bin"))},
            {"tiny", 701,
             blocks_of(t.path("tiny/one.txt")) + blocks_of(t.path("tiny/caf\xe9.txt"))},
        };
        for (const Case& c : cases) {
            const std::string folder = t.path(c.folder);
            EXPECT_EQ(r.dir_sizes.at(folder), c.logical) << c.folder;
            EXPECT_EQ(r.dir_disk_sizes.at(folder), blocks_of(folder) + c.files_on_disk)
                << c.folder << " with " << readers;
        }
        EXPECT_LT(blocks_of(t.path("sparse/big.img")), 1024u * 1024) << "the file is sparse";
        EXPECT_EQ(r.total_bytes, 1024ULL * 1024 * 1024 + 10000 * 2 + 3000 + 701);
        EXPECT_EQ(r.total_disk_bytes, du_bytes(t.root())) << readers;
        EXPECT_EQ(r.dir_disk_sizes.at(t.root()), r.total_disk_bytes);
        // The categories hold the files' blocks, a shared file's once.
        std::uint64_t in_categories = 0;
        for (const auto& [category, bytes] : r.cat_disk_bytes)
            in_categories += bytes;
        std::uint64_t folders_own = blocks_of(t.root());
        for (const char* folder : {"sparse", "a", "a/deeper", "b", "tiny"})
            folders_own += blocks_of(t.path(folder));
        EXPECT_EQ(in_categories + folders_own, r.total_disk_bytes) << readers;
        ASSERT_EQ(r.big_files.size(), 1u);
        EXPECT_EQ(r.big_disk_bytes,
                  std::vector<std::uint64_t>{blocks_of(t.path("sparse/big.img"))});
        EXPECT_TRUE(r.unreadable.empty());
    }
}
