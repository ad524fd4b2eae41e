#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dustora::scan {

// Every visited folder of a scan in visiting order, each as its name and
// its parent's place, with its totals: what the result's folder maps hold,
// without a path for each, so it grows with the folders and not with their
// depth.
struct FolderTree {
    static constexpr std::size_t NO_PARENT = static_cast<std::size_t>(-1);

    std::vector<std::string> names;  // the root's is its path
    std::vector<std::size_t> parents;
    std::vector<std::uint64_t> totals;
    std::vector<std::uint64_t> disk_totals;
};

// Calls `each` with the path and place of every folder of `tree` in the byte
// order of the paths, as the keys of a sorted map of them would come,
// building one path at a time.
void for_each_in_path_order(const FolderTree& tree,
                            const std::function<void(const std::string&, std::size_t)>& each);

}  // namespace dustora::scan
