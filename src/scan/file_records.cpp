/*
 * Keeps a scan's files and folders in flat arrays addressed by index, with their names packed end
 * to end in two shared strings. A name ends where the next entry's begins, so entries are only
 * appended, never erased or reordered; a removed file just gets its gone flag. Folders refer to
 * their parent by index, and a parent is added before its children, which lets replace_folder()
 * settle a whole subtree in one forward pass. Full paths are not stored but joined on request by
 * walking up the parents.
 */
#include "scan/file_records.h"

#include <map>
#include <stdexcept>
#include <utility>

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
    // Bits 32 to 37 of the start; name_start() puts them back above name_low. A start of 2^32 + 5
    // is stored as low 5, high 1.
    file.name_high = static_cast<std::uint8_t>(start >> 32);
    file.bytes = bytes;
    file.disk = disk;
    file.modified = modified.value_or(0);
    // Tells a file without a time from one modified at second 0, since both store 0 in modified.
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

void FileRecords::replace_folder(std::string_view path, const FileRecords* fresh) {
    if (folder_parents_.empty())
        return;
    // The folder's names below the root, each found among its parent's
    // folders, and added where it was not there (a rescan of a new folder).
    const std::string_view root = folder_name(0);
    if (!path.starts_with(root))
        return;
    std::string_view rest = path.substr(root.size());
    if (!rest.empty() && !root.ends_with(separator_)) {
        // The root must end at a whole name: with root /home, the path /homes leaves "s" and is
        // refused, while /home/a goes on with "a".
        if (rest.front() != separator_)
            return;
        rest.remove_prefix(1);
    }
    std::uint32_t target = 0;
    while (!rest.empty()) {
        const std::size_t cut = rest.find(separator_);
        const std::string_view name = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        std::uint32_t found = NO_PARENT;
        for (std::uint32_t i = target + 1; i < folder_parents_.size() && found == NO_PARENT; ++i) {
            if (folder_parents_[i] == target && folder_name(i) == name)
                found = i;
        }
        target = found != NO_PARENT ? found : add_folder(name, target);
    }
    // Parents come before their folders, so one pass finds all inside it.
    std::vector<char> inside(folder_parents_.size(), 0);
    inside[target] = 1;
    // Kept by copies of their names: adding folders moves the names' text.
    std::map<std::pair<std::uint32_t, std::string>, std::uint32_t> kept;
    for (std::uint32_t i = target + 1; i < folder_parents_.size(); ++i) {
        if (folder_parents_[i] != NO_PARENT && inside[folder_parents_[i]]) {
            inside[i] = 1;
            kept.emplace(std::pair(folder_parents_[i], std::string(folder_name(i))), i);
        }
    }
    // Done before any of the new files are added: they may land in these same folders and must not
    // be marked, and inside covers only the folders known so far.
    for (File& file : files_) {
        if (inside[file.folder])
            file.gone = 1;
    }
    if (!fresh || fresh->folder_parents_.empty())
        return;
    // Maps a folder's place in fresh to its place here. The root of fresh becomes target whatever
    // its own name, and a parent's place is filled before its children read it.
    std::vector<std::uint32_t> place(fresh->folder_parents_.size());
    place[0] = target;
    for (std::uint32_t j = 1; j < fresh->folder_parents_.size(); ++j) {
        const std::uint32_t parent = place[fresh->folder_parents_[j]];
        // A folder just added has no kept children, so everything below it is added as new.
        const auto before = kept.find(std::pair(parent, std::string(fresh->folder_name(j))));
        place[j] =
            before != kept.end() ? before->second : add_folder(fresh->folder_name(j), parent);
    }
    std::vector<std::uint16_t> category(fresh->categories_.size());
    for (std::size_t c = 0; c < category.size(); ++c)
        category[c] = category_place(fresh->categories_[c]);
    for (std::size_t i = 0; i < fresh->files_.size(); ++i) {
        const File& file = fresh->files_[i];
        add_file(fresh->name(i), file.bytes, file.disk,
                 file.has_time ? std::optional(file.modified) : std::nullopt, place[file.folder],
                 category[file.category]);
        // add_file() starts a file as present, so one already gone in fresh has its mark carried
        // over.
        files_.back().gone = file.gone;
    }
}

std::string_view FileRecords::name(std::size_t i) const {
    const std::size_t start = name_start(files_[i]);
    // Gone files still mark where the name before them ends. The view points into names_, and
    // adding a file may invalidate it.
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
    // The records' own separator decides, not the system the program runs on.
    return separator_ == '\\' ? paths::windows::join(path, name) : paths::posix::join(path, name);
}

std::string FileRecords::folder_path(std::uint32_t folder) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = folder; at != NO_PARENT; at = folder_parents_[at])
        chain.push_back(at);
    // The chain runs from the folder up to the root, so it is joined backwards: for {5, 2, 0} the
    // text starts with folder 0's name, then takes 2's and 5's.
    std::string path(folder_name(chain.back()));
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        path = join(path, folder_name(chain[i]));
    return path;
}

std::string FileRecords::path(std::size_t file) const {
    return join(folder_path(files_[file].folder), name(file));
}

std::size_t FileRecords::memory() const {
    // Capacities, not sizes, so room left over from growing counts as well.
    std::size_t bytes = files_.capacity() * sizeof(File) + names_.capacity() +
                        folder_starts_.capacity() * sizeof(std::uint64_t) +
                        folder_parents_.capacity() * sizeof(std::uint32_t) +
                        folder_names_.capacity();
    for (const std::string& key : categories_)
        bytes += sizeof(std::string) + key.capacity();
    return bytes;
}

}  // namespace dustora::scan
