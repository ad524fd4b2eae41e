/*
 * Walks a tree depth first from a stack of folders still to visit. The caller takes a folder with
 * next(), reads it through listing() or read_listing(), and hands the subfolders it wants to
 * enter(), which stacks them for later calls, so the last one entered is visited first. A listing
 * comes live from the system or from a reader that went ahead, and lasts until the following
 * next(). WalkedFolders keeps names and parent places, and puts a path together only when asked.
 */
#include "scan/folder_walk.h"

#include <tuple>

#include "core/paths.h"

namespace dustora::scan {

bool FolderListing::is_open() const {
    return live_ ? live_->is_open() : read_.open;
}

platform::ListingFailure FolderListing::failure() const {
    return live_ ? live_->failure() : read_.failure;
}

platform::ReadStatus FolderListing::next(platform::DirEntry& entry) {
    if (live_)
        return live_->next(entry);
    if (!read_.open)
        return platform::ReadStatus::failed;
    if (at_ == read_.entries.size())
        return read_.end;
    // Moved out, not copied: a listing read ahead can be gone through once.
    entry = std::move(read_.entries[at_++]);
    return platform::ReadStatus::entry;
}

platform::FolderHandle FolderListing::folder() const {
    return live_ ? live_->folder() : read_.folder;
}

// Requests passed over are not looked at again, so a name asked for out of listing order gives
// null and enter() makes a new request.
std::shared_ptr<ReadAhead::Request> FolderListing::request_for(const std::string& name) {
    // Folders are entered in listing order, so the search goes on from the
    // last one found.
    while (next_inside_ < inside_.size()) {
        auto request = inside_[next_inside_++];
        if (request->found.name == name)
            return request;
    }
    return nullptr;
}

FolderWalk::FolderWalk(std::string root, unsigned readers, std::shared_ptr<StopFlag> stop) {
    stack_.push_back({std::move(root), NO_PARENT, 0, std::nullopt, nullptr});
    if (readers > 1)
        read_ahead_ = std::make_unique<ReadAhead>(
            readers, stop ? std::move(stop) : std::make_shared<StopFlag>(false));
}

std::optional<FolderWalk::Folder> FolderWalk::next() {
    listing_.reset();
    handle_.reset();
    if (stack_.empty()) {
        current_.reset();
        return std::nullopt;
    }
    current_ = std::move(stack_.back());
    stack_.pop_back();
    // The spine holds the number and path length of each folder from the root to the last visited.
    // With "/r/a/b" visited and "c" next under "/r", two entries go, the path is cut to 2
    // characters and becomes "/r/c".
    while (!spine_.empty() && spine_.back().first != current_->parent)
        spine_.pop_back();
    if (spine_.empty()) {
        path_ = current_->name;
    } else {
        path_.resize(spine_.back().second);
        paths::native::append(path_, current_->name);
    }
    spine_.emplace_back(visited_, path_.size());
    return Folder{path_, current_->name, visited_++, current_->parent, current_->disk_size};
}

FolderListing& FolderWalk::listing() {
    if (!listing_) {
        listing_.emplace();
        if (current_->ahead)
            std::tie(listing_->read_, listing_->inside_) = read_ahead_->take(current_->ahead);
        else if (current_->found)
            listing_->live_.emplace(*current_->found, [this] { return path_; });
        else
            listing_->live_.emplace(path_);
    }
    return *listing_;
}

std::vector<platform::DirEntry> FolderWalk::read_listing() {
    std::vector<platform::DirEntry> entries;
    FolderListing& folder = listing();
    platform::DirEntry entry;
    while (folder.next(entry) == platform::ReadStatus::entry)
        entries.push_back(entry);
    return entries;
}

void FolderWalk::enter(const platform::DirEntry& entry) {
    // Taken once per folder and shared by the subfolders entered from it.
    if (!handle_)
        handle_ = listing().folder();
    platform::FoundFolder found{handle_, entry.name, entry.id};
    std::shared_ptr<ReadAhead::Request> ahead;
    if (read_ahead_) {
        ahead = listing().request_for(entry.name);
        if (!ahead)
            ahead = read_ahead_->request(paths::native::join(path_, entry.name), found);
    }
    // next() has already counted the current folder, so its number is one less.
    stack_.push_back(
        {entry.name, visited_ - 1, entry.disk_size, std::move(found), std::move(ahead)});
}

// Parents are places in this list, so folders must be added in visiting order, none left out.
void WalkedFolders::add(const FolderWalk::Folder& folder) {
    folders_.emplace_back(folder.name, folder.parent);
}

std::string WalkedFolders::path(std::size_t index) const {
    std::vector<const std::string*> names;
    for (; index != FolderWalk::NO_PARENT; index = folders_[index].second)
        names.push_back(&folders_[index].first);
    std::string path = *names.back();
    // Names were gathered from the folder up to the root, so they are joined from the back.
    for (std::size_t i = names.size() - 1; i-- > 0;)
        paths::native::append(path, *names[i]);
    return path;
}

std::string WalkedFolders::path(std::size_t index, std::string_view name) const {
    std::string path = this->path(index);
    paths::native::append(path, name);
    return path;
}

}  // namespace dustora::scan
