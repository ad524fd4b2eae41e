#include "scan/folder_tree.h"

#include <algorithm>
#include <string_view>

#include "core/paths.h"

namespace dustora::scan {

namespace {

// One step below a folder, in the order its paths sort: a subfolder's own
// path ("name") or everything inside it ("name" and a separator, then more),
// which all come after the path and before any text greater than the two.
struct Step {
    std::size_t folder = 0;
    bool inside = false;
};

}  // namespace

// No name holds a separator, so every path inside a subfolder begins with
// its path and a separator: the steps of a folder, sorted by that text
// ("name" or "name" and a separator), give its paths in order.
void for_each_in_path_order(const FolderTree& tree,
                            const std::function<void(const std::string&, std::size_t)>& each) {
    const std::size_t count = tree.names.size();
    if (count == 0)
        return;
    // Subfolders of each folder, grouped by parent.
    std::vector<std::size_t> first(count + 1, 0);
    for (std::size_t i = 1; i < count; ++i)
        ++first[tree.parents[i] + 1];
    for (std::size_t i = 0; i < count; ++i)
        first[i + 1] += first[i];
    std::vector<std::size_t> below(count > 0 ? count - 1 : 0);
    {
        std::vector<std::size_t> at(first.begin(), first.end() - 1);
        for (std::size_t i = 1; i < count; ++i)
            below[at[tree.parents[i]]++] = i;
    }
    const char separator = paths::native_style == paths::Style::windows ? '\\' : '/';
    const auto before = [&](const Step& a, const Step& b) {
        const std::string_view x = tree.names[a.folder];
        const std::string_view y = tree.names[b.folder];
        const std::size_t common = std::min(x.size(), y.size());
        const int order = x.substr(0, common).compare(y.substr(0, common));
        if (order != 0)
            return order < 0;
        // One name begins the other: what follows it is the separator, for
        // the paths inside, or nothing.
        const auto next = [&](std::string_view name, bool inside) {
            return name.size() > common ? static_cast<int>(static_cast<unsigned char>(name[common]))
                                        : (inside ? static_cast<unsigned char>(separator) : -1);
        };
        const int nx = next(x, a.inside);
        const int ny = next(y, b.inside);
        if (nx != ny)
            return nx < ny;
        return !a.inside && b.inside;
    };
    struct Level {
        std::vector<Step> steps;
        std::size_t at = 0;
        std::size_t path_size = 0;  // of its folder's path
    };
    std::string path = tree.names[0];
    each(path, 0);
    std::vector<Level> levels;
    const auto enter = [&](std::size_t folder) {
        Level level;
        level.path_size = path.size();
        for (std::size_t k = first[folder]; k < first[folder + 1]; ++k) {
            level.steps.push_back({below[k], false});
            level.steps.push_back({below[k], true});
        }
        std::sort(level.steps.begin(), level.steps.end(), before);
        levels.push_back(std::move(level));
    };
    enter(0);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.at == level.steps.size()) {
            levels.pop_back();
            continue;
        }
        const Step step = level.steps[level.at++];
        path.resize(level.path_size);
        path = paths::native::join(path, tree.names[step.folder]);
        if (!step.inside)
            each(path, step.folder);
        else if (first[step.folder] != first[step.folder + 1])
            enter(step.folder);
    }
}

}  // namespace dustora::scan
