#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/listing.h"

namespace dustora::scan {

// One folder's listing as the scan's readers take it.
class SourceListing {
  public:
    virtual ~SourceListing() = default;
    virtual bool is_open() const = 0;
    // Fills `entry` and answers `entry`, or says the listing ended or broke off.
    virtual platform::ReadStatus next(platform::DirEntry& entry) = 0;
    // Why the folder is not open, or why the listing broke off; none else.
    virtual platform::ListingFailure failure() const = 0;
    // This folder, kept open for opening the folders found in it.
    virtual platform::FolderHandle folder() const = 0;
};

// Where the scan's readers take folders' listings from: the system's, or a
// tree made up by a benchmark, far larger than any a test machine holds.
class ListingSource {
  public:
    virtual ~ListingSource() = default;
    // The walk's root, as the caller named it.
    virtual std::unique_ptr<SourceListing> root(const std::string& path) const = 0;
    // A folder an earlier listing found, its path built by `path` only
    // where the folder is opened by it.
    virtual std::unique_ptr<SourceListing> found(
        const platform::FoundFolder& found, const std::function<std::string()>& path) const = 0;
};

// The system's listings (platform::DirListing).
const ListingSource& system_listings();

}  // namespace dustora::scan
