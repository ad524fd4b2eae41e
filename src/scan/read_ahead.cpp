#include "scan/read_ahead.h"

#include <system_error>

#include "core/paths.h"
#include "scan/link_test.h"

namespace dustora::scan {

namespace {

// Listings read ahead and not yet taken: enough to keep the readers busy
// down a deep tree, a few MiB at most.
constexpr std::size_t max_waiting_listings = 4096;
constexpr std::size_t max_waiting_entries = 131072;

// Reads one folder whole, as FolderWalk opens it: relative to its parent and
// only while it is the one listed. Ends early, as failed, once `stop` is set.
ReadListing read_folder(const std::string& path, const platform::FoundFolder& found,
                        const StopFlag& stop) {
    platform::DirListing folder(path, found);
    ReadListing read;
    read.open = folder.is_open();
    read.failure = folder.failure();
    if (!read.open)
        return read;
    platform::DirEntry entry;
    bool holds_folder = false;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return read;
        const platform::ReadStatus status = folder.next(entry);
        if (status != platform::ReadStatus::entry) {
            read.end = status;
            read.failure = folder.failure();
            break;
        }
        holds_folder = holds_folder || entry.kind == platform::EntryKind::folder;
        read.entries.push_back(std::move(entry));
    }
    if (holds_folder)
        read.folder = folder.folder();
    return read;
}

}  // namespace

ReadAhead::ReadAhead(unsigned readers, std::shared_ptr<StopFlag> stop) : stop_(std::move(stop)) {
    // With fewer threads than asked for (none, at worst) the walk reads
    // what no reader takes: slower, never different.
    try {
        for (unsigned i = 0; i < readers; ++i)
            readers_.emplace_back([this] { read_requests(); });
    } catch (const std::system_error&) {
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    for (std::thread& reader : readers_)
        reader.join();
}

std::shared_ptr<ReadAhead::Request> ReadAhead::request(std::string path,
                                                       platform::FoundFolder found) {
    auto request = std::make_shared<Request>();
    request->path = std::move(path);
    request->found = std::move(found);
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(request);
        wake = idle_readers_ > 0;
    }
    if (wake)
        work_.notify_one();
    return request;
}

void ReadAhead::read(Request& request, std::unique_lock<std::mutex>& lock) {
    request.state = Request::State::reading;
    lock.unlock();
    ReadListing listing;
    std::vector<std::shared_ptr<Request>> inside;
    try {
        listing = read_folder(request.path, request.found, *stop_);
        for (const platform::DirEntry& entry : listing.entries) {
            if (entry.kind != platform::EntryKind::folder || is_link(entry))
                continue;
            auto child = std::make_shared<Request>();
            child->path = paths::native::join(request.path, entry.name);
            child->found = platform::FoundFolder{listing.folder, entry.name, entry.id};
            inside.push_back(std::move(child));
        }
    } catch (...) {
        request.failure = std::current_exception();
        inside.clear();
    }
    lock.lock();
    ++waiting_listings_;
    waiting_entries_ += listing.entries.size();
    request.listing = std::move(listing);
    request.inside = inside;
    request.state = Request::State::read;
    // The last folder of the listing on top: the walk visits it first.
    queued_.insert(queued_.end(), inside.begin(), inside.end());
}

std::pair<ReadListing, std::vector<std::shared_ptr<ReadAhead::Request>>> ReadAhead::take(
    const std::shared_ptr<Request>& request) {
    std::unique_lock lock(mutex_);
    if (request->state == Request::State::queued) {
        if (!queued_.empty() && queued_.back() == request)
            queued_.pop_back();
        read(*request, lock);
    } else {
        awaited_ = request.get();
        finished_.wait(lock, [&] { return request->state == Request::State::read; });
        awaited_ = nullptr;
    }
    request->state = Request::State::taken;
    const bool was_full = !has_room();
    --waiting_listings_;
    waiting_entries_ -= request->listing.entries.size();
    std::pair taken{std::move(request->listing), std::move(request->inside)};
    const std::exception_ptr failure = request->failure;
    const bool room_again = was_full && has_room();
    const bool work_waits = idle_readers_ > 0 && !queued_.empty();
    lock.unlock();
    if (room_again)
        work_.notify_all();
    else if (work_waits)
        work_.notify_one();
    if (failure)
        std::rethrow_exception(failure);
    return taken;
}

bool ReadAhead::has_room() const {
    return waiting_listings_ < max_waiting_listings && waiting_entries_ < max_waiting_entries;
}

void ReadAhead::read_requests() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_readers_;
        work_.wait(lock,
                   [&] { return closing_ || (!queued_.empty() && has_room() && !stop_->load()); });
        --idle_readers_;
        if (closing_)
            return;
        const std::shared_ptr<Request> request = std::move(queued_.back());
        queued_.pop_back();
        // One the walk took while it waited here is passed over.
        if (request->state != Request::State::queued)
            continue;
        read(*request, lock);
        const bool more = idle_readers_ > 0 && queued_.size() > 1;
        if (awaited_ == request.get())
            finished_.notify_one();
        // A listing with several folders is work for idle readers too.
        if (more)
            work_.notify_one();
    }
}

}  // namespace dustora::scan
