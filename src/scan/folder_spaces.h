#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace dustora::scan {

// The space on disk of every visited folder, by its path. The result keeps
// each path's text once, in its folder totals; here a path is known by a
// 128-bit digest of it, so a folder costs 24 bytes and no second copy of
// its path.
class FolderSpaces {
  public:
    using Space = std::pair<std::string_view, std::uint64_t>;

    FolderSpaces() = default;
    explicit FolderSpaces(const std::vector<Space>& spaces);
    FolderSpaces(std::initializer_list<Space> spaces);

    // A folder's space; nothing for a folder not kept.
    std::optional<std::uint64_t> find(std::string_view path) const;
    // A kept folder's space; throws std::out_of_range for another.
    std::uint64_t at(std::string_view path) const;
    // Lowers a kept folder's space by `bytes`, never below 0; false for a
    // folder not kept.
    bool lower(std::string_view path, std::uint64_t bytes);
    // Sets a kept folder's space; false for a folder not kept.
    bool set(std::string_view path, std::uint64_t bytes);
    // Forgets a folder.
    void erase(std::string_view path);
    // Takes in every folder of `other`, its space replacing a kept one's.
    void merge(const FolderSpaces& other);

    std::size_t size() const { return kept_; }
    bool empty() const { return kept_ == 0; }
    // The same folders with the same spaces.
    bool operator==(const FolderSpaces& other) const;

  private:
    struct Entry {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::uint64_t bytes = 0;
    };
    static Entry key_of(std::string_view path);
    static bool before(const Entry& a, const Entry& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    void add_all(const Space* begin, const Space* end);
    Entry* entry(std::string_view path);
    const Entry* entry(std::string_view path) const;

    // Sorted by digest. A forgotten folder stays as a mark, so forgetting
    // moves nothing.
    std::vector<Entry> entries_;
    std::size_t kept_ = 0;
};

}  // namespace dustora::scan
