#include "scan/file_records.h"

#include <stdexcept>

#include "core/paths.h"

namespace dustora::scan {

char FileRecords::default_separator() {
    return paths::separator(paths::native_style);
}

std::uint32_t FileRecords::add_folder(std::string_view name, std::uint32_t parent) {
    folder_starts_.push_back(folder_names_.size());
    folder_names_.append(name);
    folder_parents_.push_back(parent);
    return static_cast<std::uint32_t>(folder_parents_.size() - 1);
}

std::uint16_t FileRecords::category_place(std::string_view key) {
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        if (categories_[i] == key)
            return static_cast<std::uint16_t>(i);
    }
    categories_.emplace_back(key);
    return static_cast<std::uint16_t>(categories_.size() - 1);
}

void FileRecords::add_file(std::string_view name, std::uint64_t bytes, std::uint64_t disk,
                           std::optional<std::int64_t> modified, std::uint32_t folder,
                           std::uint16_t category) {
    File file;
    const std::uint64_t start = names_.size();
    // Beyond 256 GiB of names the start no longer fits; no disk holds that.
    if (start >> 38)
        throw std::length_error("file names past 256 GiB");
    file.name_low = static_cast<std::uint32_t>(start);
    file.name_high = static_cast<std::uint8_t>(start >> 32);
    file.bytes = bytes;
    file.disk = disk;
    file.modified = modified.value_or(0);
    file.has_time = modified.has_value() ? 1 : 0;
    file.folder = folder;
    file.category = category;
    files_.push_back(file);
    names_.append(name);
}

void FileRecords::shrink() {
    files_.shrink_to_fit();
    names_.shrink_to_fit();
    folder_starts_.shrink_to_fit();
    folder_parents_.shrink_to_fit();
    folder_names_.shrink_to_fit();
}

std::string_view FileRecords::name(std::size_t i) const {
    const std::size_t start = name_start(files_[i]);
    const std::size_t end = i + 1 < files_.size() ? name_start(files_[i + 1]) : names_.size();
    return std::string_view(names_).substr(start, end - start);
}

std::string_view FileRecords::folder_name(std::uint32_t folder) const {
    const std::size_t end =
        folder + 1 < folder_starts_.size() ? folder_starts_[folder + 1] : folder_names_.size();
    return std::string_view(folder_names_)
        .substr(folder_starts_[folder], end - folder_starts_[folder]);
}

std::string FileRecords::join(std::string_view path, std::string_view name) const {
    return separator_ == '\\' ? paths::windows::join(path, name) : paths::posix::join(path, name);
}

std::string FileRecords::folder_path(std::uint32_t folder) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = folder; at != NO_PARENT; at = folder_parents_[at])
        chain.push_back(at);
    std::string path(folder_name(chain.back()));
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        path = join(path, folder_name(chain[i]));
    return path;
}

std::string FileRecords::path(std::size_t file) const {
    return join(folder_path(files_[file].folder), name(file));
}

std::size_t FileRecords::memory() const {
    std::size_t bytes = files_.capacity() * sizeof(File) + names_.capacity() +
                        folder_starts_.capacity() * sizeof(std::uint64_t) +
                        folder_parents_.capacity() * sizeof(std::uint32_t) +
                        folder_names_.capacity();
    for (const std::string& key : categories_)
        bytes += sizeof(std::string) + key.capacity();
    return bytes;
}

}  // namespace dustora::scan
