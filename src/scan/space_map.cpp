#include "scan/space_map.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/paths.h"

namespace dustora::scan {

namespace {

struct Item {
    MapTile::Kind kind;
    std::string_view path;
    std::uint64_t bytes;
};

// What each folder under the top holds, found once per map.
struct Contents {
    std::unordered_map<std::string_view, std::vector<Item>> of;
};

// Whether a scanned path lies below `top`, by its bytes as the scan gave
// them: paths::inside folds case into a new string, which every folder of a
// large scan would pay for on each layout.
bool inside(std::string_view path, std::string_view top) {
    if (path.size() <= top.size() || !path.starts_with(top))
        return false;
    const char sep = paths::separator(paths::native_style);
    return top.back() == sep || path[top.size()] == sep;
}

// The entry of the folder holding a scanned path: a scanned path is its
// folder's path, a separator and a name, and a folder at the top of a
// drive keeps its separator ("/", "C:\\").
std::vector<Item>* holder_of(Contents& c, std::string_view path) {
    const std::size_t cut = path.rfind(paths::separator(paths::native_style));
    if (cut == std::string_view::npos)
        return nullptr;
    for (const std::size_t length : {cut, cut + 1}) {
        if (const auto found = c.of.find(path.substr(0, length)); found != c.of.end())
            return &found->second;
    }
    return nullptr;
}

Contents contents_under(const ScanResult& result, SizeKind kind, const std::string& top,
                        const std::vector<SizedPath>& big) {
    Contents c;
    std::vector<Item> folders;
    for (const auto& [path, length] : result.dir_sizes) {
        if (path == top) {
            c.of.try_emplace(path);
        } else if (inside(path, top)) {
            c.of.try_emplace(path);
            const std::uint64_t bytes =
                kind == SizeKind::length ? length : folder_total(result, kind, path).value_or(0);
            if (bytes > 0)
                folders.push_back({MapTile::Kind::folder, path, bytes});
        }
    }
    for (const Item& folder : folders) {
        if (std::vector<Item>* holder = holder_of(c, folder.path))
            holder->push_back(folder);
    }
    for (const auto& [path, bytes] : big) {
        if (bytes == 0 || !inside(path, top))
            continue;
        if (std::vector<Item>* holder = holder_of(c, path))
            holder->push_back({MapTile::Kind::file, path, bytes});
    }
    return c;
}

struct Mapper {
    const MapFrame& frame;
    Contents contents;
    std::vector<MapTile> tiles;

    bool fits(const squarify::Rect& r) const {
        return r.w >= frame.min_side && r.h >= frame.min_side;
    }

    // Lays the contents of the folder tile `index` inside its frame.
    void fill(std::size_t index) {
        const MapTile folder = tiles[index];
        const squarify::Rect inner{
            folder.rect.x + frame.edge, folder.rect.y + frame.edge + frame.header,
            folder.rect.w - 2 * frame.edge, folder.rect.h - 2 * frame.edge - frame.header};
        if (!fits(inner))
            return;
        std::vector<Item> items;
        if (const auto found = contents.of.find(folder.path); found != contents.of.end())
            items = found->second;
        std::uint64_t laid = 0;
        for (const Item& item : items)
            laid += item.bytes;
        // A folder of nothing but its own files is a tile of them already.
        if (items.empty())
            return;
        if (folder.bytes > laid)
            items.push_back({MapTile::Kind::other_files, folder.path, folder.bytes - laid});
        // Largest first; equal sizes by path, so a map never depends on the
        // order of a hash table.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
        });
        std::vector<std::uint64_t> sizes;
        for (const Item& item : items)
            sizes.push_back(item.bytes);
        const std::vector<squarify::Rect> rects = squarify::lay_out(sizes, inner);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!fits(rects[i]))
                continue;
            tiles.push_back({items[i].kind, std::string(items[i].path), items[i].bytes, rects[i],
                             folder.depth + 1, index});
            if (items[i].kind == MapTile::Kind::folder)
                fill(tiles.size() - 1);
        }
    }
};

}  // namespace

std::vector<MapTile> map_space(const ScanResult& result, SizeKind kind, const std::string& top,
                               squarify::Rect area, const MapFrame& frame) {
    const std::uint64_t bytes = folder_total(result, kind, top).value_or(0);
    if (bytes == 0 || area.w < frame.min_side || area.h < frame.min_side)
        return {};
    const std::vector<SizedPath> big = big_files_by(result, kind);
    Mapper mapper{frame, contents_under(result, kind, top, big), {}};
    // At most a tile for each folder, each big file and each folder's other
    // files, so the tiles never move while they are laid.
    mapper.tiles.reserve(2 * mapper.contents.of.size() + big.size() + 1);
    mapper.tiles.push_back({MapTile::Kind::folder, top, bytes, area, 0, MapTile::NO_PARENT});
    mapper.fill(0);
    return std::move(mapper.tiles);
}

std::optional<std::size_t> tile_at(const std::vector<MapTile>& tiles, double x, double y) {
    std::optional<std::size_t> found;
    // Children come after their parents, so the last tile under the point is
    // the innermost.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const squarify::Rect& r = tiles[i].rect;
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            found = i;
    }
    return found;
}

}  // namespace dustora::scan
