// The Trash takes items only into folders that are the user's own: a trash
// folder that is a link, belongs to another user or is writable by others is
// never moved into, measured or emptied.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "cleaner/cleaner.h"
#include "fixture_tree.h"
#include "gate_paths.h"
#include "platform/recycle_bin.h"

using dustora::Environment;
using dustora::testing::BindMount;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

const std::string refusal =
    "سلة المهملات في هذا الموقع ليست مجلدا خاصا بك (رابط او مجلد لمستخدم اخر)، فلم ينقل العنصر";
constexpr uid_t other_user = 65534;

// Changing the owner to another user takes root on Linux. A failed ASSERT leaves just this helper:
// the failure is recorded and the calling test goes on.
void own_by_other_user(const std::string& path) {
    ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0);
}

}  // namespace

TEST(TrashOwnership, AHomeTrashThatIsNotTheUsersOwnIsNeitherFilledNorEmptied) {
    struct Case {
        const char* what;
        std::function<void(const FixtureTree&)> spoil;
    };
    // Each case spoils the home trash in one way, and all must end in the same refusal. The link
    // cases point at the victim folder, which has the layout of a real trash, so following the
    // link would find something to fill and to empty.
    const Case cases[] = {
        {"Trash is a link",
         [](const FixtureTree& t) { t.symlink(t.path("victim"), "data/Trash"); }},
        {"files is a link",
         [](const FixtureTree& t) {
             // Here Trash and info are real folders and files alone is a link, so checking the top
             // folder is not enough.
             t.folder("data/Trash/info");
             t.symlink(t.path("victim/files"), "data/Trash/files");
         }},
        {"Trash of another user",
         [](const FixtureTree& t) {
             t.folder("data/Trash/files");
             t.folder("data/Trash/info");
             own_by_other_user(t.path("data/Trash"));
         }},
        {"Trash writable by all",
         [](const FixtureTree& t) {
             t.folder("data/Trash/files");
             t.folder("data/Trash/info");
             fs::permissions(t.path("data/Trash"), fs::perms::all);
         }},
    };
    for (const Case& c : cases) {
        FixtureTree t;
        // A file and its matching .trashinfo make a complete trash entry, which emptying through a
        // followed link would delete.
        t.file("victim/files/precious.txt", 5);
        t.file("victim/info/precious.txt.trashinfo", 5);
        t.file("docs/item.txt", 3);
        t.folder("data");
        const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
        // Measured and emptied as a user of its own, whose bin on every other
        // mount is empty: as root it would be root's bin everywhere. The
        // victim is that user's too, so only the refusal keeps it.
        if (geteuid() == 0)
            dustora::testing::give_to(t.path(""), dustora::testing::private_user_id());
        // Comes after the tree is handed over, so that the foreign owner one case sets is not
        // replaced by the private user.
        c.spoil(t);
        dustora::testing::with_own_bin(t, {}, [&] {
            // trash_path gives the message of a refusal, or nullopt when the item was moved.
            EXPECT_EQ(dustora::testing::trash_path(t.path("docs/item.txt"), env), refusal)
                << c.what;
            // Measuring through a followed link would count the victim's entry, so the figure has
            // to stay zero.
            EXPECT_EQ(dustora::cleaner::recycle_bin_info(env).first, 0u) << c.what;
            dustora::cleaner::empty_recycle_bin(env);
        });
        // The refused item stays where it was: it is neither moved nor deleted in place.
        EXPECT_TRUE(fs::exists(t.path("docs/item.txt"))) << c.what;
        EXPECT_TRUE(fs::exists(t.path("victim/files/precious.txt"))) << c.what;
        EXPECT_TRUE(fs::exists(t.path("victim/info/precious.txt.trashinfo"))) << c.what;
    }
}

// The expected order is .Trash/uid when .Trash is a real folder with the sticky bit, otherwise
// .Trash-uid, otherwise a refusal. For uid 1000 an item lands in .Trash/1000/files or in
// .Trash-1000/files.
TEST(TrashOwnership, AVolumeTrashIsChosenInTheFreedesktopOrder) {
    const std::string uid = std::to_string(geteuid());
    struct Case {
        const char* what;
        std::function<void(const FixtureTree&)> prepare;
        std::string lands_in;  // relative to the volume; empty when refused
    };
    const Case cases[] = {
        {"nothing there yet", [](const FixtureTree&) {}, ".Trash-" + uid + "/files/item.txt"},
        {"a shared .Trash with the sticky bit",
         [](const FixtureTree& t) {
             t.folder("vol/.Trash");
             fs::permissions(t.path("vol/.Trash"), fs::perms::all | fs::perms::sticky_bit);
         },
         ".Trash/" + uid + "/files/item.txt"},
        {"a shared .Trash without the sticky bit",
         [](const FixtureTree& t) {
             t.folder("vol/.Trash");
             // permissions() replaces the whole mode by default, so perms::all alone leaves the
             // sticky bit off.
             fs::permissions(t.path("vol/.Trash"), fs::perms::all);
         },
         ".Trash-" + uid + "/files/item.txt"},
        {"a shared .Trash that is a link",
         [](const FixtureTree& t) {
             t.folder("sticky");
             // The target has the mode a shared trash needs, so being a link is the one reason
             // left to pass over .Trash.
             fs::permissions(t.path("sticky"), fs::perms::all | fs::perms::sticky_bit);
             t.symlink(t.path("sticky"), "vol/.Trash");
         },
         ".Trash-" + uid + "/files/item.txt"},
        {".Trash-uid is a link",
         [uid](const FixtureTree& t) {
             t.folder("elsewhere");
             // With no .Trash on the volume and .Trash-uid unusable there is no further choice:
             // the item is refused rather than sent to the home trash.
             t.symlink(t.path("elsewhere"), "vol/.Trash-" + uid);
         },
         ""},
        {".Trash-uid of another user",
         [uid](const FixtureTree& t) {
             t.folder("vol/.Trash-" + uid);
             own_by_other_user(t.path("vol/.Trash-" + uid));
         },
         ""},
    };
    for (const Case& c : cases) {
        FixtureTree t;
        t.folder("vol");
        // Gives XDG_DATA_HOME an existing folder, so a home trash could be made there if the
        // volume were not told apart.
        t.folder("data");
        // A mount of its own, so the home trash (on the fixture's mount) does not serve it.
        const BindMount volume(t.path("vol"), t.path("vol"));
        // GTEST_SKIP returns from the whole test, so without the mount the remaining cases are not
        // run either.
        if (!volume.mounted())
            GTEST_SKIP() << "bind mounts need root and the right to mount";
        // The item and the folders of the case are made after the mount, so that they are reached
        // through it.
        t.file("vol/docs/item.txt", 3);
        c.prepare(t);
        const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});

        const auto outcome = dustora::testing::trash_path(t.path("vol/docs/item.txt"), env);
        if (c.lands_in.empty()) {
            EXPECT_EQ(outcome, refusal) << c.what;
            EXPECT_TRUE(fs::exists(t.path("vol/docs/item.txt"))) << c.what;
            // The link's target must not have been given a files folder before the refusal. In the
            // other refused case this path does not exist anyway.
            EXPECT_FALSE(fs::exists(t.path("elsewhere/files"))) << c.what;
        } else {
            EXPECT_EQ(outcome, std::nullopt) << c.what;
            EXPECT_TRUE(fs::exists(t.path("vol/" + c.lands_in))) << c.what;
        }
    }
}

TEST(TrashOwnership, TheRecycleBinModeNeedsAUsableHomeTrash) {
    FixtureTree t;
    // ann has a data folder whose Trash is a link; bob has a bare home in which everything is
    // still to be made.
    t.folder("home/ann/.local/share");
    t.folder("elsewhere");
    t.symlink(t.path("elsewhere"), "home/ann/.local/share/Trash");
    t.folder("home/bob");
    // The environment holds just the variables passed in, so the HOME of the account running the
    // test plays no part.
    const auto with = [](Variables variables) {
        return dustora::platform::has_recycle_bin(Environment(std::move(variables)));
    };
    // A home that is missing, empty, the root folder or relative gives no place for a trash.
    EXPECT_FALSE(with({}));
    EXPECT_FALSE(with({{"HOME", ""}}));
    EXPECT_FALSE(with({{"HOME", "/"}}));
    EXPECT_FALSE(with({{"HOME", "relative/home"}}));
    EXPECT_FALSE(with({{"HOME", t.path("home/ann")}})) << "a Trash that is a link";
    EXPECT_FALSE(fs::exists(t.path("elsewhere/files")));
    // A new account: ~/.local/share is made, private, on the way.
    EXPECT_TRUE(with({{"HOME", t.path("home/bob")}}));
    // Equality, not a mask: owner_all is mode 0700, so any right for group or others fails here.
    EXPECT_EQ(fs::status(t.path("home/bob/.local")).permissions(), fs::perms::owner_all);
    // has_recycle_bin does more than look: a true answer means the trash folders have been made.
    EXPECT_TRUE(fs::is_directory(t.path("home/bob/.local/share/Trash/files")));
}
