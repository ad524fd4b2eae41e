// The folder walk shared by the duplicate search, the cleaner and the
// export: folders kept as names and parents, each path built from its
// parent's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "fixture_tree.h"
#include "scan/folder_walk.h"

using namespace dustora;
using dustora::testing::FixtureTree;

TEST(FolderWalk, EveryFolderIsItsParentsPathAndItsName) {
    // Folders branching at every depth, so that the walk goes back up to a
    // folder above the last one visited, and by several levels at once.
    FixtureTree t;
    const std::vector<std::string> tree{"a/b/c/d", "a/b/e", "a/f", "g/h/i", "j/k"};
    std::set<std::string> expected{t.root()};
    for (const std::string& rel : tree) {
        t.folder(rel);
        std::string at = t.root();
        std::size_t start = 0;
        for (std::size_t slash; start <= rel.size(); start = slash + 1) {
            slash = rel.find('/', start);
            if (slash == std::string::npos)
                slash = rel.size();
            at = paths::native::join(at, rel.substr(start, slash - start));
            expected.insert(at);
        }
    }
    for (const unsigned readers : {1u, 4u}) {
        scan::FolderWalk walk(t.root(), readers);
        scan::WalkedFolders walked;
        std::vector<std::string> visited;
        while (const auto folder = walk.next()) {
            walked.add(*folder);
            const std::string path(folder->path);
            ASSERT_EQ(folder->index, visited.size());
            EXPECT_EQ(path, folder->parent == scan::FolderWalk::NO_PARENT
                                ? t.root()
                                : paths::native::join(visited[folder->parent], folder->name))
                << readers;
            visited.push_back(path);
            for (const platform::DirEntry& e : walk.read_listing()) {
                if (e.kind == platform::EntryKind::folder)
                    walk.enter(e);
            }
        }
        EXPECT_EQ(std::set<std::string>(visited.begin(), visited.end()), expected) << readers;
        EXPECT_EQ(visited.size(), expected.size()) << readers;
        for (std::size_t i = 0; i < visited.size(); ++i)
            EXPECT_EQ(walked.path(i), visited[i]) << readers;
        EXPECT_EQ(walked.path(0, "x"), paths::native::join(t.root(), "x"));
    }
}
