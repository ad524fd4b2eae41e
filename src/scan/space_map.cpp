#include "scan/space_map.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <span>
#include <string_view>

#include "core/paths.h"

namespace dustora::scan {

namespace {

constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

struct Item {
    MapTile::Kind kind;
    std::string_view path;
    std::uint64_t bytes;
    std::uint32_t folder = NONE;  // a folder's place in the contents
};

// Whether a scanned path lies below `top`, by its bytes as the scan gave
// them: paths::inside folds case into a new string, which every folder of a
// large scan would pay for on each layout.
bool inside(std::string_view path, std::string_view top, char sep) {
    if (path.size() <= top.size() || !path.starts_with(top))
        return false;
    return top.back() == sep || path[top.size()] == sep;
}

std::size_t hash_of(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

// The folders at and under the top, each with its direct subfolders and big
// files, found once per map. The result keeps its folders in a hash table of
// strings, whose nodes and texts lie all over memory; each is read once
// here, into one flat table of views and their hashes, so that finding a
// folder's parent touches another's text only when their hashes agree.
class Contents {
  public:
    // The big files by `kind`, their paths the result's own texts.
    Contents(const ScanResult& result, const std::string& top, SizeKind kind)
        : separator_(paths::separator(result.style)) {
        const std::vector<SizedPath>& big = result.big_files;
        const bool on_disk = kind == SizeKind::on_disk && has_disk_sizes(result);
        folders_.reserve(result.dir_sizes.size());
        for (const auto& [path, length] : result.dir_sizes) {
            if (path == top || inside(path, top, separator_))
                folders_.push_back({path, length, hash_of(path)});
        }
        slots_.assign(std::bit_ceil(2 * folders_.size() + 2), NONE);
        for (std::uint32_t i = 0; i < folders_.size(); ++i) {
            std::size_t slot = folders_[i].hash & (slots_.size() - 1);
            while (slots_[slot] != NONE)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = i;
        }
        top_ = find(top);

        // Each folder's subfolders and big files, grouped by their folder.
        std::vector<Item> found;
        found.reserve(folders_.size() + big.size());
        for (std::uint32_t i = 0; i < folders_.size(); ++i) {
            if (i != top_)
                found.push_back({MapTile::Kind::folder, folders_[i].path, folders_[i].length, i});
        }
        for (std::size_t i = 0; i < big.size(); ++i) {
            const std::uint64_t bytes = on_disk ? result.big_disk_bytes[i] : big[i].second;
            if (bytes > 0 && inside(big[i].first, top, separator_))
                found.push_back({MapTile::Kind::file, big[i].first, bytes});
        }
        std::vector<std::uint32_t> holders(found.size());
        first_.assign(folders_.size() + 1, 0);
        for (std::size_t i = 0; i < found.size(); ++i) {
            holders[i] = holder_of(found[i].path);
            if (holders[i] != NONE)
                ++first_[holders[i] + 1];
        }
        for (std::size_t i = 1; i < first_.size(); ++i)
            first_[i] += first_[i - 1];
        items_.resize(first_.back());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (holders[i] != NONE)
                items_[next[holders[i]]++] = found[i];
        }
    }

    std::uint32_t top() const { return top_; }

    std::span<const Item> in(std::uint32_t folder) const {
        return std::span(items_).subspan(first_[folder], first_[folder + 1] - first_[folder]);
    }

    std::size_t folders() const { return folders_.size(); }
    std::string_view path_of(std::uint32_t folder) const { return folders_[folder].path; }

  private:
    struct Folder {
        std::string_view path;
        std::uint64_t length;
        std::size_t hash;
    };

    std::uint32_t find(std::string_view path) const {
        const std::size_t hash = hash_of(path);
        for (std::size_t slot = hash & (slots_.size() - 1);;
             slot = (slot + 1) & (slots_.size() - 1)) {
            const std::uint32_t i = slots_[slot];
            if (i == NONE || (folders_[i].hash == hash && folders_[i].path == path))
                return i;
        }
    }

    // The folder holding a scanned path: a scanned path is its folder's
    // path, a separator and a name, and a folder at the top of a drive keeps
    // its separator ("/", "C:\\").
    std::uint32_t holder_of(std::string_view path) const {
        const std::size_t cut = path.rfind(separator_);
        if (cut == std::string_view::npos)
            return NONE;
        const std::uint32_t holder = find(path.substr(0, cut));
        return holder != NONE ? holder : find(path.substr(0, cut + 1));
    }

    // The result's own: a saved scan keeps the form of where it was made.
    char separator_;
    std::vector<Folder> folders_;
    std::vector<std::uint32_t> slots_;
    std::uint32_t top_ = NONE;
    std::vector<std::uint32_t> first_;  // where each folder's items start
    std::vector<Item> items_;
};

struct Mapper {
    const ScanResult& result;
    SizeKind kind;
    const MapFrame& frame;
    const Contents& contents;
    std::uint64_t unexplained;  // beside the top folder's contents
    std::vector<MapTile> tiles;

    bool fits(const squarify::Rect& r) const {
        return r.w >= frame.min_side && r.h >= frame.min_side;
    }

    std::uint64_t bytes_of(const Item& item) const {
        if (item.kind != MapTile::Kind::folder || kind == SizeKind::length ||
            !has_disk_sizes(result))
            return item.bytes;
        return result.dir_disk_sizes.find(item.path).value_or(0);
    }

    // Lays the contents of the folder tile `index`, the folder `folder` of
    // the contents, inside its frame.
    void fill(std::size_t index, std::uint32_t folder) {
        const squarify::Rect outer = tiles[index].rect;
        const std::uint64_t held = tiles[index].bytes;
        const int depth = tiles[index].depth;
        const squarify::Rect inner{outer.x + frame.edge, outer.y + frame.edge + frame.header,
                                   outer.w - 2 * frame.edge,
                                   outer.h - 2 * frame.edge - frame.header};
        if (!fits(inner) || folder == NONE)
            return;
        std::vector<Item> items;
        std::uint64_t laid = 0;
        if (index == 0 && unexplained > 0) {
            items.push_back({MapTile::Kind::unexplained, contents.path_of(folder), unexplained});
            laid += unexplained;
        }
        for (const Item& item : contents.in(folder)) {
            const std::uint64_t bytes = bytes_of(item);
            if (bytes > 0) {
                items.push_back({item.kind, item.path, bytes, item.folder});
                laid += bytes;
            }
        }
        // The files the result does not keep one by one are one tile, also
        // in a folder that holds nothing else, so that it never opens empty.
        if (held > laid)
            items.push_back({MapTile::Kind::other_files, contents.path_of(folder), held - laid});
        // Largest first; equal sizes by path, so a map never depends on the
        // order of a hash table.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
        });
        std::vector<std::uint64_t> sizes;
        sizes.reserve(items.size());
        for (const Item& item : items)
            sizes.push_back(item.bytes);
        const std::vector<squarify::Rect> rects = squarify::lay_out(sizes, inner);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!fits(rects[i]))
                continue;
            tiles.push_back({items[i].path, items[i].bytes, rects[i],
                             static_cast<std::uint32_t>(index),
                             static_cast<std::uint16_t>(depth + 1), items[i].kind});
            if (items[i].kind == MapTile::Kind::folder)
                fill(tiles.size() - 1, items[i].folder);
        }
    }
};

}  // namespace

std::vector<MapTile> map_space(const ScanResult& result, SizeKind kind, const std::string& top,
                               squarify::Rect area, const MapFrame& frame,
                               std::uint64_t unexplained) {
    const std::uint64_t folders = folder_total(result, kind, top).value_or(0);
    const std::uint64_t bytes = folders ? folders + unexplained : 0;
    if (bytes == 0 || area.w < frame.min_side || area.h < frame.min_side)
        return {};
    const Contents contents(result, top, kind);
    if (contents.top() == NONE)
        return {};
    Mapper mapper{result, kind, frame, contents, folders ? unexplained : 0, {}};
    // At most a tile for each folder, each big file and each folder's other
    // files, so the tiles never move while they are laid.
    mapper.tiles.reserve(2 * contents.folders() + result.big_files.size() + 1);
    mapper.tiles.push_back({contents.path_of(contents.top()), bytes, area, MapTile::NO_PARENT, 0,
                            MapTile::Kind::folder});
    mapper.fill(0, contents.top());
    // The room reserved for every folder goes: a map keeps what it drew.
    mapper.tiles.shrink_to_fit();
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
