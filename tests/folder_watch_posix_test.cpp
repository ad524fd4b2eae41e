// The system's watch on real folders (inotify): what each change of a
// followed folder is reported as, a link not followed, and the limit kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "fixture_tree.h"
#include "platform/folder_watch.h"

using dustora::platform::FolderChange;
using dustora::platform::WatchReach;
using dustora::testing::FixtureTree;
using Kind = FolderChange::Kind;
namespace fs = std::filesystem;

namespace {

// The changes that come within half a second, each once, as "kind folder"
// lines in sorted order (the system may tell a folder's and its parent's in
// either order).
std::vector<std::string> changes_of(dustora::platform::FolderWatch& watch) {
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        for (const FolderChange& change : watch.wait(std::chrono::milliseconds(150))) {
            const char* kind = change.kind == Kind::entries ? "entries "
                               : change.kind == Kind::gone  ? "gone "
                                                            : "lost ";
            seen.insert(kind + change.folder);
        }
    }
    return {seen.begin(), seen.end()};
}

std::vector<std::string> told(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

TEST(FolderWatch, ChangesOfFollowedFoldersAreToldAsTheyCome) {
    FixtureTree t;
    t.file("a/x.txt", 10);
    t.file("b/y.txt", 10);
    t.file("c/z.txt", 10);
    auto watch = dustora::platform::open_folder_watch();
    ASSERT_EQ(watch->follow({t.root(), t.path("a"), t.path("b"), t.path("c")}, 100),
              WatchReach::all);
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> told;
    };
    const std::vector<Step> steps = {
        {"a file made", [&] { t.file("a/new.bin", 2000); }, {"entries " + t.path("a")}},
        {"a file written",
         [&] { std::ofstream(t.path("b/y.txt"), std::ios::app) << "more"; },
         {"entries " + t.path("b")}},
        {"a file renamed",
         [&] { fs::rename(t.path("a/x.txt"), t.path("a/w.txt")); },
         {"entries " + t.path("a")}},
        {"a followed folder removed",
         [&] { fs::remove_all(t.path("c")); },
         {"entries " + t.path("c"), "gone " + t.path("c"), "entries " + t.root()}},
        {"a followed folder renamed",
         [&] { fs::rename(t.path("b"), t.path("b2")); },
         {"gone " + t.path("b"), "entries " + t.root()}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(changes_of(*watch), told(step.told));
    }
    // A link made where a folder was is not followed; nor is a file.
    t.symlink(t.path("a"), "b");
    EXPECT_EQ(watch->follow({t.path("b"), t.path("a/w.txt")}, 100), WatchReach::all);
    changes_of(*watch);
    t.file("a/through.txt", 1);
    EXPECT_EQ(changes_of(*watch), told({"entries " + t.path("a")}))
        << "told once, for the folder itself, not for the link";
}

TEST(FolderWatch, TheLimitIsKept) {
    FixtureTree t;
    t.folder("a");
    t.folder("b");
    t.folder("c");
    auto watch = dustora::platform::open_folder_watch();
    EXPECT_EQ(watch->follow({t.path("a"), t.path("b"), t.path("c")}, 2), WatchReach::limited);
    EXPECT_EQ(watch->follow({t.path("a"), t.path("b")}, 2), WatchReach::all)
        << "those followed cost nothing more";
    t.file("c/x", 1);
    t.file("b/x", 1);
    EXPECT_EQ(changes_of(*watch), told({"entries " + t.path("b")}));
}
