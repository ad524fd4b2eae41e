/*
 * Puts the system's folder listings behind the interface the readers use. The source makes a new
 * listing for each request, opened by path for the root or from a folder found earlier, and the
 * listing's calls pass straight on to the platform listing it owns.
 */
#include "scan/listing_source.h"

namespace dustora::scan {

namespace {

class SystemListing final : public SourceListing {
  public:
    explicit SystemListing(const std::string& path) : listing_(path) {}
    SystemListing(const platform::FoundFolder& found, const std::function<std::string()>& path)
        : listing_(found, path) {}

    bool is_open() const override { return listing_.is_open(); }
    platform::ReadStatus next(platform::DirEntry& entry) override { return listing_.next(entry); }
    platform::ListingFailure failure() const override { return listing_.failure(); }
    platform::FolderHandle folder() const override { return listing_.folder(); }

  private:
    platform::DirListing listing_;
};

class SystemListings final : public ListingSource {
  public:
    std::unique_ptr<SourceListing> root(const std::string& path) const override {
        return std::make_unique<SystemListing>(path);
    }
    std::unique_ptr<SourceListing> found(const platform::FoundFolder& found,
                                         const std::function<std::string()>& path) const override {
        return std::make_unique<SystemListing>(found, path);
    }
};

}  // namespace

const ListingSource& system_listings() {
    // Built on the first call and shared from then on; it holds no state, and each listing belongs
    // to its caller.
    static const SystemListings listings;
    return listings;
}

}  // namespace dustora::scan
