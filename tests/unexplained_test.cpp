/*
 * Checks how the space a scan did not account for is split into named parts, and how the text
 * reports of Windows tools are parsed into figures for that split. The reconcile tests fill a
 * ScanResult, VolumeFacts and SystemReports by hand, so no disk is read and each sum can be
 * followed on paper. Two distinctions run through all of it: an empty optional means unknown while
 * 0 is a real answer, and a part with in_difference false is reported without being subtracted
 * from the rest.
 */
#include "scan/unexplained.h"

#include <gtest/gtest.h>

#include "scan/system_reports.h"

namespace {

using namespace dustora::scan;
using dustora::platform::DeletedOpenFiles;
using dustora::platform::VolumeFacts;
using dustora::platform::VolumeUsage;

constexpr std::uint64_t MiB = 1048576;

// Returns the first part of that kind, or null when there is none. The pointer refers into the
// vector, so the vector must outlive it; callers keep the result of reconcile in a named variable.
const UnexplainedPart* find_part(const std::vector<UnexplainedPart>& parts, PartKind kind) {
    for (const auto& p : parts) {
        if (p.kind == kind)
            return &p;
    }
    return nullptr;
}

// A whole volume whose free space exceeds what is available to ordinary users; the gap between the
// two is space held back. The fixed extras are 4 MiB reserved by the file system itself and 10 MiB
// in a deleted file that is still open.
VolumeFacts ext4_root(std::uint64_t total, std::uint64_t available, std::uint64_t free_all) {
    VolumeFacts facts;
    facts.usage = VolumeUsage{total, available, free_all};
    facts.volume_root = true;
    facts.structures_left_out = true;
    facts.file_system_reserve = 4 * MiB;
    facts.deleted_open = DeletedOpenFiles{10 * MiB, 1, 0};
    return facts;
}

// The rest is the difference less the named parts, never negative, always last.
TEST(Unexplained, RestIsTheDifferenceLessTheParts) {
    // First row traced: 1000 less 300 available is 700 MiB, less 600 scanned is 100, less 50 held
    // back and 10 deleted leaves 40. In the second row the parts outweigh the 10 MiB difference,
    // and since sizes are unsigned the result must stop at 0 instead of wrapping round.
    struct Case {
        const char* what;
        std::uint64_t scanned;
        VolumeFacts facts;
        std::optional<std::uint64_t> rest;
    };
    // 1000 MiB, 300 MiB available, 350 MiB free: 50 held back (4 own, 46 root).
    const Case cases[] = {
        {"parts and a rest", 600 * MiB, ext4_root(1000 * MiB, 300 * MiB, 350 * MiB), 40 * MiB},
        {"parts exceed the difference", 690 * MiB, ext4_root(1000 * MiB, 300 * MiB, 350 * MiB), 0},
        {"the scan counted more than used", 800 * MiB, ext4_root(1000 * MiB, 300 * MiB, 350 * MiB),
         0},
        {"zero total", 1, ext4_root(0, 0, 0), std::nullopt},
        {"no figures (a share that hangs)", 1,
         [] {
             VolumeFacts f;
             // Marked as a volume root so that the missing usage figures are the only reason for
             // an unknown rest.
             f.volume_root = true;
             return f;
         }(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        ScanResult r;
        r.total_disk_bytes = c.scanned;
        const auto parts = reconcile(r, "/mnt/v", c.facts, {});
        // Fatal, because back() on an empty vector is undefined. The rest is listed even when its
        // size is unknown.
        ASSERT_FALSE(parts.empty()) << c.what;
        EXPECT_EQ(parts.back().kind, PartKind::unexplained_rest) << c.what;
        EXPECT_EQ(parts.back().name, "مساحة لم يعرف سببها") << c.what;
        EXPECT_EQ(parts.back().bytes, c.rest) << c.what;
        EXPECT_FALSE(parts.back().reason.empty()) << c.what;
    }
}

TEST(Unexplained, HeldBackSplitsIntoTheFileSystemsAndTheAdministrators) {
    ScanResult r;
    r.total_disk_bytes = 600 * MiB;
    const auto parts = reconcile(r, "/mnt/v", ext4_root(1000 * MiB, 300 * MiB, 350 * MiB), {});
    ASSERT_TRUE(find_part(parts, PartKind::file_system_reserve));
    EXPECT_EQ(find_part(parts, PartKind::file_system_reserve)->bytes, 4 * MiB);
    const auto* root = find_part(parts, PartKind::administrator_reserve);
    ASSERT_TRUE(root);
    // 350 free less 300 available is 50 MiB held back; taking off the file system's own 4 leaves
    // 46 for the administrators.
    EXPECT_EQ(root->bytes, 46 * MiB);
    EXPECT_TRUE(root->needs_administrator);
    // 1 % of 1000 MiB is 10, so 46 less 10 can be given back.
    EXPECT_EQ(root->frees, 36 * MiB);  // down to 1 % of the total
    EXPECT_EQ(find_part(parts, PartKind::deleted_open)->bytes, 10 * MiB);
    EXPECT_FALSE(find_part(parts, PartKind::file_system_structures));
}

TEST(Unexplained, AFolderNamesItsOwnPartsOnly) {
    ScanResult r;
    r.total_disk_bytes = 600 * MiB;
    r.shared_disk_bytes = 8192;
    r.unreadable = {{"/home/a/secret", dustora::platform::ListingFailure::unreadable},
                    {"/home/a/.local/share/Trash", dustora::platform::ListingFailure::unreadable}};
    VolumeFacts facts = ext4_root(1000 * MiB, 300 * MiB, 350 * MiB);
    // The facts still carry reserves and deleted files, but those belong to the volume, so a scan
    // of one folder must not list them.
    facts.volume_root = false;
    const auto parts = reconcile(r, "/home/a", facts, {});
    // Fatal, as the parts are then read by position.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].kind, PartKind::unreadable_folder);
    EXPECT_EQ(parts[0].bytes, std::nullopt);
    // The unreadable Trash folder gets its own kind instead of counting as an ordinary unreadable
    // folder.
    EXPECT_EQ(parts[1].kind, PartKind::other_users_bin);
    EXPECT_EQ(parts[2].kind, PartKind::shared_names);
    // Shared names are reported for information and do not explain any missing space.
    EXPECT_FALSE(parts[2].in_difference);
    // Volume usage cannot be compared with a single folder, so the rest is unknown rather than 0.
    EXPECT_EQ(parts[3].bytes, std::nullopt);
}

TEST(Unexplained, WindowsPartsFromTheListingAndTheReports) {
    ScanResult r;
    r.big_files = {{"C:\\hiberfil.sys", 3200 * MiB},
                   {"C:\\Users\\u\\AppData\\Local\\wsl\\ext4.vhdx", 9000 * MiB},
                   {"C:\\Users\\u\\pagefile.sys", 20 * MiB}};
    // Matched to big_files by position, so both lists need the same order and length.
    r.big_disk_bytes = {3200 * MiB, 9000 * MiB, 20 * MiB};
    r.unreadable = {
        {"C:\\System Volume Information", dustora::platform::ListingFailure::unreadable}};
    VolumeFacts facts;
    // Available equals free, so nothing is held back and no reserve enters the sums below.
    facts.usage = VolumeUsage{100000 * MiB, 50000 * MiB, 50000 * MiB};
    facts.volume_root = true;
    facts.structures_bytes = 500 * MiB;
    r.total_disk_bytes = 45000 * MiB;
    SystemReports reports;
    reports.shadow_storage = 2000 * MiB;
    reports.component_store = ComponentStore{7000 * MiB, 1500 * MiB, true};
    const auto parts = reconcile(r, "C:\\", facts, reports);
    const auto* hibernation = find_part(parts, PartKind::system_file);
    ASSERT_TRUE(hibernation);
    EXPECT_NE(hibernation->remedy.find("powercfg /h off"), std::string::npos);
    EXPECT_EQ(hibernation->frees, 3200 * MiB);
    // The scan already counted this file, so subtracting it again would make the rest too small.
    EXPECT_FALSE(hibernation->in_difference);
    ASSERT_TRUE(find_part(parts, PartKind::virtual_disk));
    EXPECT_NE(find_part(parts, PartKind::virtual_disk)->remedy.find("wsl --shutdown"),
              std::string::npos);
    // What can be freed is the reclaimable 1500 MiB, not the store's full 7000.
    EXPECT_EQ(find_part(parts, PartKind::component_store)->frees, 1500 * MiB);
    EXPECT_EQ(find_part(parts, PartKind::shadow_copies)->bytes, 2000 * MiB);
    EXPECT_FALSE(find_part(parts, PartKind::unreadable_folder));  // named as the shadow copies
    const auto* table = find_part(parts, PartKind::file_system_structures);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bytes, 500 * MiB);
    EXPECT_TRUE(table->in_difference);
    // 100000 less 50000 free is 50000 MiB used, less 45000 scanned is 5000. Taking off 500 for the
    // table and 2000 for shadow copies leaves 2500; the component store is not subtracted.
    EXPECT_EQ(parts.back().bytes, 2500 * MiB);
    // Where the system does not tell the table's size, it is unknown and the
    // rest is no smaller for it.
    facts.structures_bytes.reset();
    // The inputs are changed step by step and reused, so the table's size stays unknown in the
    // later call as well.
    const auto untold = reconcile(r, "C:\\", facts, reports);
    EXPECT_EQ(find_part(untold, PartKind::file_system_structures)->bytes, std::nullopt);
    // The same 5000 MiB difference now loses only the 2000 of shadow copies.
    EXPECT_EQ(untold.back().bytes, 3000 * MiB);
    // Without the system's analysis the store is sized by what the scan saw
    // of it alone, and the analysis is the first step of its remedy.
    reports.component_store.reset();
    r.dir_disk_sizes = dustora::scan::FolderSpaces{{"C:\\Windows\\WinSxS", 6000 * MiB}};
    const auto unanalysed = reconcile(r, "C:\\", facts, reports);
    const auto* store = find_part(unanalysed, PartKind::component_store);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->bytes, 6000 * MiB);
    EXPECT_FALSE(store->in_difference);
    // The scan can size the folder but cannot tell how much of it is reclaimable.
    EXPECT_EQ(store->frees, std::nullopt);
    EXPECT_NE(store->remedy.find("/AnalyzeComponentStore"), std::string::npos);
    // A pagefile.sys that is not at the drive's root is no system file.
    int system_files = 0;
    // Each comparison adds 0 or 1. The pagefile.sys under Users is left out, so only hiberfil.sys
    // counts.
    for (const auto& p : parts)
        system_files += p.kind == PartKind::system_file;
    EXPECT_EQ(system_files, 1);
}

// Recorded outputs of English and Arabic Windows, and one in a language
// not recorded, which reads as unknown.
TEST(SystemReports, ShadowStorage) {
    // Used space is summed over all associations and the allocated line is ignored: 2.5 GB is
    // 2684354560 bytes and 512 MB is 536870912, with units in steps of 1024. The Arabic row also
    // needs its own decimal separator read. A report of no items is a true 0, while an
    // unrecognised language, an unreadable number or empty text gives no value.
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"vssadmin 1.1 - Volume Shadow Copy Service administrative command-line tool\r\n"
         "Shadow Copy Storage association\r\n"
         "   For volume: (C:)\\\\?\\Volume{1}\\\r\n"
         "   Used Shadow Copy Storage space: 2.5 GB (1%)\r\n"
         "   Allocated Shadow Copy Storage space: 2.78 GB (1%)\r\n"
         "Shadow Copy Storage association\r\n"
         "   Used Shadow Copy Storage space: 512 MB (0%)\r\n",
         2684354560ULL + 536870912ULL},
        {"   مساحة تخزين النسخ الاحتياطية المستخدمة: 1٫5 غيغابايت (1%)\r\n", 1610612736ULL},
        {"No items found that satisfy the query.\r\n", 0},
        {"   Espace de stockage utilisé : 2,41 Go (1 %)\r\n", std::nullopt},
        {"   Used Shadow Copy Storage space: lots\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_shadow_storage(text), expected) << text;
}

TEST(SystemReports, Hibernation) {
    // Finding the word for hibernation is not enough; the heading above it decides. In the first
    // row it stands under the available states, in the second under the unavailable ones, giving
    // true and false.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"The following sleep states are available on this system:\r\n    Standby (S3)\r\n"
         "    Hibernate\r\n    Fast Startup\r\n\r\n"
         "The following sleep states are not available on this system:\r\n"
         "    Standby (S1)\r\n",
         true},
        {"The following sleep states are available on this system:\r\n    Standby (S3)\r\n"
         "The following sleep states are not available on this system:\r\n    Hibernate\r\n"
         "        Hibernation has not been enabled.\r\n",
         false},
        {"حالات السكون التالية متوفرة على هذا النظام:\r\n    الإسبات\r\n", true},
        {"Les états de veille suivants sont disponibles :\r\n    Veille prolongée\r\n",
         std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_hibernation(text), expected) << text;
}

TEST(SystemReports, ComponentStore) {
    const auto english = parse_component_store(
        "Windows Explorer Reported Size of Component Store : 8.02 GB\r\n\r\n"
        "Actual Size of Component Store : 7.5 GB\r\n\r\n"
        "    Shared with Windows : 5.91 GB\r\n"
        "    Backups and Disabled Features : 1.5 GB\r\n"
        "    Cache and Temporary Data : 512 MB\r\n\r\n"
        "Number of Reclaimable Packages : 2\r\n"
        "Component Store Cleanup Recommended : Yes\r\n");
    ASSERT_TRUE(english);
    // 7.5 × 1024³ bytes, taken from the actual size and not from the 8.02 GB that Explorer
    // reports.
    EXPECT_EQ(english->actual_bytes, 8053063680ULL);
    // Backups and cache add up to the reclaimable figure; the part shared with Windows is left
    // out.
    EXPECT_EQ(english->reclaimable_bytes, 1610612736ULL + 536870912ULL);
    EXPECT_TRUE(english->cleanup_recommended);
    // The breakdown lines are absent here, and the report must still parse from the size and the
    // recommendation.
    const auto arabic = parse_component_store(
        "الحجم الفعلي لمخزن المكونات : 6 غيغابايت\r\n"
        "يوصى بتنظيف مخزن المكونات : لا\r\n");
    ASSERT_TRUE(arabic);
    EXPECT_EQ(arabic->actual_bytes, 6442450944ULL);
    EXPECT_FALSE(arabic->cleanup_recommended);
    EXPECT_FALSE(parse_component_store("Taille réelle du magasin de composants : 7,85 Go\r\n"));
    // A size without the recommendation line is treated as an incomplete report and gives no
    // result.
    EXPECT_FALSE(parse_component_store("Actual Size of Component Store : 7.5 GB\r\n"));
}

}  // namespace
