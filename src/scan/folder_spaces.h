#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace dustora::scan {

// A number for every visited folder (its space on disk, say), by its path.
// The result keeps each path's text once, in its folder totals; here a path
// is known by a 128-bit digest of it, in an open hash table kept at most
// seven tenths full, so a folder costs about 36 bytes and no second copy of
// its path, and finding, changing or adding one costs the same however many
// there are.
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
    // Forgets each of `paths` and gives the spaces of those that were kept.
    std::vector<std::uint64_t> take(const std::vector<std::string_view>& paths);
    // Takes in every folder of `other`, its space (or what `space_of` makes
    // of it) replacing a kept one's, which `replaced` is given.
    void merge(const FolderSpaces& other,
               const std::function<std::uint64_t(std::uint64_t)>& space_of = nullptr,
               const std::function<void(std::uint64_t)>& replaced = nullptr);
    // Gives every kept folder what `space_of` makes of its space.
    void rewrite(const std::function<std::uint64_t(std::uint64_t)>& space_of);
    // Calls `each` with the space of every kept folder.
    void for_each(const std::function<void(std::uint64_t)>& each) const;

    std::size_t size() const { return kept_; }
    bool empty() const { return kept_ == 0; }
    // The same folders with the same spaces.
    bool operator==(const FolderSpaces& other) const;

  private:
    // A slot of the table; both halves of the digest 0 marks an empty one.
    struct Entry {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::uint64_t bytes = 0;
    };
    static Entry key_of(std::string_view path);
    static bool same(const Entry& a, const Entry& b) { return a.high == b.high && a.low == b.low; }
    static bool vacant(const Entry& e) { return e.high == 0 && e.low == 0; }
    // The slot holding `key`, a forgotten one included; else the empty slot
    // where it would go.
    std::size_t place(const Entry& key) const;
    const Entry* entry(std::string_view path) const;
    Entry* entry(std::string_view path);
    // Gives `e` its space, kept or forgotten or new; `replaced` gets a kept
    // one's old space.
    void put(const Entry& e, const std::function<void(std::uint64_t)>& replaced = nullptr);
    // A table with room for `count` kept folders, the forgotten ones left out.
    void rebuild(std::size_t count);

    // Linear probing from the slot the digest names. A forgotten folder
    // keeps its slot, marked, so that forgetting moves nothing and the
    // folders after it are still found; rebuilding drops the marks.
    std::vector<Entry> slots_;
    std::size_t used_ = 0;  // slots holding a digest, the forgotten included
    std::size_t kept_ = 0;
};

}  // namespace dustora::scan
