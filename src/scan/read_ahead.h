#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/worker_control.h"
#include "platform/listing.h"

namespace dustora::scan {

class ReadAhead;

// A folder's listing read whole: its entries in the system's order, how the
// listing ended, and the folder kept open for the folders found in it.
struct ReadListing {
    bool open = false;
    std::vector<platform::DirEntry> entries;
    platform::ReadStatus end = platform::ReadStatus::failed;
    platform::ListingFailure failure = platform::ListingFailure::none;
    platform::FolderHandle folder;  // held only when an entry is a folder
};

// Lists a walk's folders ahead of it on a few threads, so that the disk
// serves several folders at once while the walk, on its own thread, still
// takes them one by one in its own order. A reader that lists a folder asks
// at once for the folders in it, and the folder asked for last is read
// first: the readers go down the tree in the walk's own depth-first order,
// ahead of it. Listings read and not yet taken are bounded; past the bound
// the readers wait, and a folder no reader has started is read by the walk
// itself.
class ReadAhead {
  public:
    // One folder to read; shared by the walk and the readers.
    struct Request {
        enum class State { queued, reading, read, taken };

        std::string path;
        platform::FoundFolder found;
        State state = State::queued;
        ReadListing listing;
        // Requests for the folders a walk enters among the listing's entries
        // (folders, not links), in entry order.
        std::vector<std::shared_ptr<Request>> inside;
        std::exception_ptr failure;
    };

    ReadAhead(unsigned readers, std::shared_ptr<StopFlag> stop);
    // Stops the readers and waits for them: none outlives the walk.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Asks for a found folder to be read ahead.
    std::shared_ptr<Request> request(std::string path, platform::FoundFolder found);
    // The listing asked for, with the requests for the folders in it: as
    // read ahead, waited for while a reader has it, or read now on this
    // thread when no reader has started it. A reader's failure is raised here.
    std::pair<ReadListing, std::vector<std::shared_ptr<Request>>> take(
        const std::shared_ptr<Request>& request);

  private:
    void read_requests();
    // Reads a claimed request and queues requests for the folders in it.
    void read(Request& request, std::unique_lock<std::mutex>& lock);
    bool has_room() const;

    std::shared_ptr<StopFlag> stop_;
    std::mutex mutex_;
    std::condition_variable work_;      // requests to read, room for them, or closing
    std::condition_variable finished_;  // a reader finished the listing the walk waits for
    std::vector<std::shared_ptr<Request>> queued_;  // the last asked for on top
    std::size_t waiting_listings_ = 0;              // read, not yet taken
    std::size_t waiting_entries_ = 0;
    const Request* awaited_ = nullptr;  // by the walk
    unsigned idle_readers_ = 0;
    bool closing_ = false;
    std::vector<std::thread> readers_;
};

}  // namespace dustora::scan
