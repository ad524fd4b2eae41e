// Readers of file contents open only regular files, never wait on a pipe or a
// device, never follow a link at the file's name, and read no further than
// the size they were given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "duplicates/fingerprint.h"
#include "fileinfo/item_analysis.h"
#include "fixture_tree.h"
#include "platform/platform.h"

using namespace dustora::platform;
using dustora::testing::FixtureTree;

namespace {

// Runs `work`; true when it ends on its own. When it waits on the FIFO
// instead, a writer is opened to release it, so the test fails rather than hangs.
bool ends_without_waiting(const std::function<void()>& work, const std::string& fifo) {
    std::packaged_task<void()> task(work);
    auto done = task.get_future();
    std::thread runner(std::move(task));
    const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        done.wait();
        close(writer);
    }
    runner.join();
    return ended;
}

}  // namespace

TEST(InputFile, OpensOnlyRegularFilesWithoutWaiting) {
    FixtureTree t;
    t.file("plain.bin", 10);
    ASSERT_EQ(mkfifo(t.path("setup.exe").c_str(), 0600), 0);
    t.symlink("/dev/zero", "zero.bin");
    t.symlink(t.path("plain.bin"), "to_plain");
    const std::pair<std::string, bool> cases[] = {
        {t.path("plain.bin"), true}, {t.path("setup.exe"), false}, {t.path("zero.bin"), false},
        {t.path("to_plain"), false}, {"/dev/null", false},         {t.root(), false},
    };
    for (const auto& [path, opens] : cases) {
        bool open = false;
        EXPECT_TRUE(
            ends_without_waiting([&] { open = InputFile(path).is_open(); }, t.path("setup.exe")))
            << path;
        EXPECT_EQ(open, opens) << path;
    }
}

TEST(InputFile, OnlyTheFileTheWalkSawAndNoFurtherThanItsSize) {
    FixtureTree t;
    t.file("a", 10);
    t.file("b", 10);
    const FileId a = file_identity(t.path("a")).value();
    const FileId b = file_identity(t.path("b")).value();
    EXPECT_TRUE(InputFile(t.path("a"), SeenFile{10, a}).is_open());
    EXPECT_TRUE(InputFile(t.path("a"), SeenFile{10, {}}).is_open());
    EXPECT_FALSE(InputFile(t.path("a"), SeenFile{11, a}).is_open());
    EXPECT_FALSE(InputFile(t.path("a"), SeenFile{10, b}).is_open());

    InputFile seen(t.path("a"), SeenFile{10, a});
    std::ofstream(t.path("a"), std::ios::app) << std::string(100, 'x');
    std::uint8_t buffer[256];
    EXPECT_EQ(seen.read_at(0, buffer, sizeof buffer), std::optional<std::size_t>(10));
    EXPECT_EQ(seen.read_at(10, buffer, sizeof buffer), std::optional<std::size_t>(0));
}

TEST(InputFile, ExplainingAndFingerprintingAPipeOrADeviceEndAtOnce) {
    FixtureTree t;
    ASSERT_EQ(mkfifo(t.path("setup.exe").c_str(), 0600), 0);
    t.symlink("/dev/zero", "zero.bin");
    dustora::fileinfo::ItemInfo info;
    EXPECT_TRUE(ends_without_waiting(
        [&] { info = dustora::fileinfo::analyze(t.path("setup.exe"), dustora::Environment()); },
        t.path("setup.exe")));
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.publisher, "");

    dustora::duplicates::init_fingerprints();
    std::optional<std::string> fifo_print = "unset";
    EXPECT_TRUE(ends_without_waiting(
        [&] { fifo_print = dustora::duplicates::_hash_file(t.path("setup.exe")); },
        t.path("setup.exe")));
    EXPECT_FALSE(fifo_print.has_value());
    // Asking ahead for a file the walk saw, now a pipe, does not wait on it either.
    const std::vector<dustora::duplicates::Candidate> swapped{
        {t.path("setup.exe"), SeenFile{100, {}}}};
    EXPECT_TRUE(ends_without_waiting(
        [&] {
            dustora::duplicates::ReadAdvice(swapped, dustora::duplicates::FilePart::whole, 1 << 20)
                .reading(0);
        },
        t.path("setup.exe")));
    EXPECT_FALSE(dustora::duplicates::_hash_file(t.path("zero.bin"), false,
                                                 dustora::duplicates::CHUNK_BYTES,
                                                 SeenFile{1 << 20, {}})
                     .has_value());
}

TEST(InputFile, ExplainingAFileDeeperThanPathMax) {
    FixtureTree t;
    const std::string file = t.chain(std::string(200, 'x'), 30, 7) + "/bottom.bin";
    ASSERT_GT(file.size(), 6000u);
    const auto info = dustora::fileinfo::analyze(file, dustora::Environment());
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.size, 7u);
}
