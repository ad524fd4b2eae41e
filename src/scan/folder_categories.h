#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/folder_spaces.h"

namespace dustora::scan {

// The bytes of each category among a folder's own files (not its
// subfolders'), of every folder holding any: what a folder held is then
// known, to take it out of the category totals when it is scanned again.
// A folder is found by its path's digest, as in FolderSpaces, and its
// categories lie together in one list.
class FolderCategories {
  public:
    struct Held {
        std::string key;
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
        bool operator==(const Held&) const = default;
    };
    // One category of one folder's own files, for building.
    struct Own {
        std::string_view folder;
        std::uint32_t key = 0;  // its place in the keys given
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
    };

    FolderCategories() = default;
    // `own` holds each folder's categories together, folders in any order.
    FolderCategories(std::vector<std::string> keys, const std::vector<Own>& own);

    bool empty() const { return folders_.empty(); }
    // Forgets `folders` and gives what their own files held, by category.
    std::vector<Held> take(const std::vector<std::string_view>& folders);
    // Takes in every folder of `other`, its categories replacing a kept one's.
    void merge(const FolderCategories& other);
    // Whether a kept folder holds a file of the category `key`.
    bool holds(std::string_view key) const;
    // The same records in the same places, as two walks of one tree give.
    bool operator==(const FolderCategories& other) const {
        return keys_ == other.keys_ && entries_ == other.entries_ && folders_ == other.folders_;
    }

  private:
    struct Entry {
        std::uint32_t key = 0;
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
        bool operator==(const Entry&) const = default;
    };
    // A folder's categories as one number: where they start in `entries_`
    // and how many there are.
    static std::uint64_t ref(std::size_t first, std::size_t count) {
        return static_cast<std::uint64_t>(first) << 16 | count;
    }
    static std::size_t first_of(std::uint64_t ref) { return ref >> 16; }
    static std::size_t count_of(std::uint64_t ref) { return ref & 0xFFFF; }
    std::uint32_t key_place(const std::string& key);
    // A kept folder's categories leave: `holders_` and `dropped_` follow.
    void drop(std::uint64_t r);
    // The entries of forgotten folders go once they are as many as the rest.
    void compact();

    std::vector<std::string> keys_;
    std::vector<std::uint64_t> holders_;  // by key: the kept entries of it
    std::vector<Entry> entries_;
    std::size_t dropped_ = 0;  // entries of forgotten folders
    FolderSpaces folders_;     // each kept folder's ref
};

}  // namespace dustora::scan
