// The scan's folders, kept as names and parents, written out in the order
// of their paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "scan/folder_tree.h"

using dustora::scan::FolderTree;

namespace {

// Paths as a sorted map of them would give them, with each folder's place.
std::vector<std::pair<std::string, std::size_t>> in_path_order(const FolderTree& tree) {
    std::vector<std::pair<std::string, std::size_t>> order;
    // Pairs are kept in the order the callback receives them and not sorted here, so comparing the
    // result checks the visiting order as well as the paths.
    dustora::scan::for_each_in_path_order(
        tree, [&](const std::string& path, std::size_t i) { order.emplace_back(path, i); });
    return order;
}

}  // namespace

TEST(FolderPathOrder, FoldersComeInTheOrderOfTheirPaths) {
    // Names that begin one another, and bytes on both sides of the
    // separator: a folder's own path and the paths inside it are apart.
    const std::vector<std::string> names{"a",
                                         "a-b",
                                         "a.b",
                                         "a b",
                                         "ab",
                                         "a0",
                                         "0",
                                         "~",
                                         "A",
                                         "\xff",
                                         "\xff"
                                         "a",
                                         "a\x01",
                                         "a[",
                                         "a]",
                                         "b"};
    // The generator is seeded anew for each root, so both get the same names and parents and
    // differ only in whether the root already ends in a separator.
    for (const std::string root : {"top", "top/"}) {
        FolderTree tree;
        std::vector<std::string> paths{root};
        tree.names.push_back(root);
        tree.parents.push_back(FolderTree::NO_PARENT);
        std::mt19937 random(5);
        std::vector<std::vector<std::string>> used(1);
        for (int i = 1; i < 400; ++i) {
            // The parent is drawn from folders already made, so its index is smaller than the
            // child's.
            const std::size_t parent = random() % paths.size();
            const std::string& name = names[random() % names.size()];
            // Siblings must differ, or two folders would share one path. Skipping before anything
            // is pushed keeps `used`, `paths`, `names` and `parents` in step, so one index means
            // the same folder in each.
            if (std::find(used[parent].begin(), used[parent].end(), name) != used[parent].end())
                continue;
            used[parent].push_back(name);
            used.emplace_back();
            paths.push_back(dustora::paths::native::join(paths[parent], name));
            tree.names.push_back(name);
            tree.parents.push_back(parent);
        }
        std::vector<std::pair<std::string, std::size_t>> expected;
        for (std::size_t i = 0; i < paths.size(); ++i)
            expected.emplace_back(paths[i], i);
        // Strings compare by unsigned bytes: with "/" (0x2F), "top/a-b" comes before "top/a/b" and
        // "top/a0" after it, though "top/a" precedes all three. Sorting siblings by name alone
        // would miss this.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(in_path_order(tree), expected) << root;
    }
}

TEST(FolderPathOrder, AChainIsWrittenWithoutRecursion) {
    FolderTree tree{{"r"}, {FolderTree::NO_PARENT}, {}, {}};
    for (std::size_t i = 1; i <= 3000; ++i) {
        tree.names.push_back("d");
        tree.parents.push_back(i - 1);
    }
    std::size_t count = 0;
    std::size_t last = 0;
    dustora::scan::for_each_in_path_order(tree, [&](const std::string& path, std::size_t i) {
        // In a chain each path begins the next one, so path order is the order of the indices.
        EXPECT_EQ(i, count);
        ++count;
        last = path.size();
    });
    EXPECT_EQ(count, 3001u);
    // The root "r" is 1 byte and each of the 3000 levels adds a separator and "d", giving 6001.
    EXPECT_EQ(last, 1 + 2 * 3000u);
}
