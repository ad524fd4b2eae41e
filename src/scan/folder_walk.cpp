/*
 * Walks a folder tree with an explicit stack instead of recursion. The caller takes a folder with
 * next(), reads its listing and calls enter() for the subfolders to visit; the one entered last
 * comes out first. A listing is either read live or, with more than one reader, taken from the
 * read-ahead that enter() asked for. listing() and enter() work on the current folder, so next()
 * must have returned one before them.
 */
#include "scan/folder_walk.h"

#include <tuple>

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
    // The entry is moved out, so a listing can be gone through only once.
    entry = std::move(read_.entries[at_++]);
    return platform::ReadStatus::entry;
}

platform::FolderHandle FolderListing::folder() const {
    return live_ ? live_->folder() : read_.folder;
}

std::shared_ptr<ReadAhead::Request> FolderListing::request_for(const std::string& name) {
    // Folders are entered in listing order, so the search goes on from the
    // last one found.
    while (next_inside_ < inside_.size()) {
        // Requests passed over are not looked at again: with a, b, c, asking for b drops a, and a
        // later call for a returns null, upon which enter() makes a new request.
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
    // This ends the previous folder's listing, so a reference got from listing() must not be used
    // after next().
    listing_.reset();
    handle_.reset();
    if (stack_.empty()) {
        current_.reset();
        return std::nullopt;
    }
    current_ = std::move(stack_.back());
    stack_.pop_back();
    // Folders are numbered from 0 in visiting order. As visited_ is already one ahead afterwards,
    // enter() uses visited_ - 1 as the parent: 0 for the root's subfolders.
    return Folder{current_->path, visited_++, current_->parent, current_->disk_size};
}

FolderListing& FolderWalk::listing() {
    if (!listing_) {
        listing_.emplace();
        // Opened on first use. The root has neither a request nor a found entry, so it is opened
        // by path alone.
        if (current_->ahead)
            std::tie(listing_->read_, listing_->inside_) = read_ahead_->take(current_->ahead);
        else if (current_->found)
            listing_->live_.emplace(current_->path, *current_->found);
        else
            listing_->live_.emplace(current_->path);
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

void FolderWalk::enter(std::string path, const platform::DirEntry& entry) {
    // One handle is fetched per folder and shared by the subfolders entered from it.
    if (!handle_)
        handle_ = listing().folder();
    platform::FoundFolder found{handle_, entry.name, entry.id};
    std::shared_ptr<ReadAhead::Request> ahead;
    if (read_ahead_) {
        ahead = listing().request_for(entry.name);
        if (!ahead)
            ahead = read_ahead_->request(path, found);
    }
    // path and found are moved from here, so the request above has to be made first.
    stack_.push_back(
        {std::move(path), visited_ - 1, entry.disk_size, std::move(found), std::move(ahead)});
}

}  // namespace dustora::scan
