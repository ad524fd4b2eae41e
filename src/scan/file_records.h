#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dustora::scan {

// Every file a scan counted, each in 40 bytes with its name in one shared
// text, and the folders they lie in as names and parents, so that the files
// can be filtered and counted again without walking the disk.
class FileRecords {
  public:
    static constexpr std::uint32_t NO_PARENT = UINT32_MAX;

    struct File {
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;          // 0 for a later name of a file with several
        std::int64_t modified = 0;       // seconds since 1970 (UTC), when `has_time`
        std::uint32_t folder = 0;        // its place among the folders
        std::uint32_t name_low = 0;      // where its name starts in the names (low 32
                                         // bits); the next file's start ends it
        std::uint16_t category = 0;      // its place among the categories
        std::uint8_t name_high : 6 = 0;  // the start's bits above 32: names up to 256 GiB
        std::uint8_t has_time : 1 = 0;   // the listing told its time
        std::uint8_t gone : 1 = 0;       // removed since the scan (deleted)
    };

    FileRecords() : separator_(default_separator()) {}
    explicit FileRecords(char separator) : separator_(separator) {}

    // Adds a folder, `parent` added before it (NO_PARENT for the root, whose
    // name is its path); answers its place.
    std::uint32_t add_folder(std::string_view name, std::uint32_t parent);
    // The place of category `key`, added when new.
    std::uint16_t category_place(std::string_view key);
    void add_file(std::string_view name, std::uint64_t bytes, std::uint64_t disk,
                  std::optional<std::int64_t> modified, std::uint32_t folder,
                  std::uint16_t category);
    // Gives back what growing left unused.
    void shrink();
    // Puts `fresh`, a new scan of the folder `path` (named as these records
    // name it), in place of what these records held of it: the files inside
    // it are marked gone and `fresh`'s are added under it, in folders kept
    // where they were there before. Without `fresh` the folder is gone and
    // only its files are marked.
    void replace_folder(std::string_view path, const FileRecords* fresh);

    std::size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    const File& file(std::size_t i) const { return files_[i]; }
    File& file(std::size_t i) { return files_[i]; }
    std::string_view name(std::size_t i) const;
    std::size_t folder_count() const { return folder_parents_.size(); }
    std::uint32_t parent(std::uint32_t folder) const { return folder_parents_[folder]; }
    std::string_view folder_name(std::uint32_t folder) const;
    // A folder's path, its names joined from the root's.
    std::string folder_path(std::uint32_t folder) const;
    std::string path(std::size_t file) const;
    const std::vector<std::string>& categories() const { return categories_; }
    char separator() const { return separator_; }
    // The memory the records hold, in bytes.
    std::size_t memory() const;
    // A name joined to a folder's path as the scan joined it.
    std::string join(std::string_view path, std::string_view name) const;

  private:
    static char default_separator();
    static std::uint64_t name_start(const File& file) {
        return file.name_low | (static_cast<std::uint64_t>(file.name_high) << 32);
    }

    std::vector<File> files_;
    std::string names_;
    std::vector<std::uint64_t> folder_starts_;
    std::vector<std::uint32_t> folder_parents_;
    std::string folder_names_;
    std::vector<std::string> categories_;
    char separator_;
};

static_assert(sizeof(FileRecords::File) == 40);

}  // namespace dustora::scan
