#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "platform/volume_source.h"
#include "scan/ntfs/volume_table.h"
#include "scan/scan_engine.h"

using namespace dustora;

// A drive's root is read as a volume only once the system confirmed its NTFS
// layout; under Wine, which refuses that request, and for a folder that is
// no drive's root, it is walked.
TEST(Win32Volume, ADriveRootOpensOnlyWhenTheSystemConfirmsItsLayout) {
    EXPECT_EQ(platform::open_local_ntfs_root("C:\\Windows").refusal,
              platform::VolumeRefusal::not_volume_root);
    const platform::LocalVolume local = platform::open_local_ntfs_root("C:\\");
    if (local.refusal == platform::VolumeRefusal::none) {
        std::array<std::uint8_t, 4096> first{};
        ASSERT_TRUE(local.source->read_at(0, first.data(), first.size()));
        EXPECT_TRUE(scan::ntfs::parse_boot_sector(first, local.source->size()));
    } else {
        EXPECT_FALSE(local.source);
        EXPECT_NE(local.refusal, platform::VolumeRefusal::not_volume_root);
    }
}

// The engine on a drive it cannot read says why first, then walks.
TEST(Win32Volume, TheEngineSaysWhyItWalksADrive) {
    if (platform::open_local_ntfs_root("C:\\").refusal == platform::VolumeRefusal::none)
        GTEST_SKIP() << "this process reads C: as a volume";
    auto queue = std::make_shared<scan::ScanQueue>();
    auto stop = std::make_shared<scan::StopFlag>(false);
    scan::ScanEngine engine("C:\\", queue, stop);
    // The note comes before any folder is listed; the walk is then stopped.
    std::optional<scan::ScanMessage> first;
    std::thread worker([&] { engine.run(); });
    first = queue->take_for(std::chrono::seconds(30));
    stop->store(true);
    worker.join();
    ASSERT_TRUE(first);
    const auto* note = std::get_if<scan::ScanProgress>(&*first);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->note.rfind("فحص بالمرور على المجلدات: ", 0), 0U) << note->note;
}
