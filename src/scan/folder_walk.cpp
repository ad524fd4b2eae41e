#include "scan/folder_walk.h"

namespace dustora::scan {

FolderWalk::FolderWalk(std::string root) {
    stack_.push_back({std::move(root), NO_PARENT, std::nullopt});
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
    return Folder{current_->path, visited_++, current_->parent};
}

platform::DirListing& FolderWalk::listing() {
    if (!listing_) {
        if (current_->found)
            listing_.emplace(current_->path, *current_->found);
        else
            listing_.emplace(current_->path);
    }
    return *listing_;
}

std::vector<platform::DirEntry> FolderWalk::read_listing() {
    std::vector<platform::DirEntry> entries;
    platform::DirListing& folder = listing();
    platform::DirEntry entry;
    while (folder.next(entry) == platform::ReadStatus::entry)
        entries.push_back(entry);
    return entries;
}

void FolderWalk::enter(std::string path, const platform::DirEntry& entry) {
    if (!handle_)
        handle_ = listing().folder();
    stack_.push_back(
        {std::move(path), visited_ - 1, platform::FoundFolder{handle_, entry.name, entry.id}});
}

}  // namespace dustora::scan
