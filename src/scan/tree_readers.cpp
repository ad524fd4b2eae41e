#include "scan/tree_readers.h"

#include <system_error>
#include <utility>

#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "platform/windows_attributes.h"
#include "scan/link_test.h"
#include "scan/scan_result.h"

namespace dustora::scan {

namespace {

// Times an idle reader looks for work before it sleeps: a listing found a
// moment later is taken without a wake-up.
constexpr int idle_looks = 64;

// Subfolders a listing hands to the readers at once while it goes on: the
// subfolders of a folder holding thousands are listed beside it, each part
// costing one block and one wake-up.
constexpr std::size_t part_size = 256;

bool claim(FolderNode& node) {
    auto expected = FolderNode::State::queued;
    return node.state.compare_exchange_strong(expected, FolderNode::State::reading);
}

FolderTally::Rare& rare(FolderTally& tally) {
    if (!tally.rare)
        tally.rare = std::make_unique<FolderTally::Rare>();
    return *tally.rare;
}

std::uint32_t add_category(FolderTally& tally, std::string_view key, std::uint64_t bytes,
                           std::uint64_t disk) {
    for (std::size_t i = 0; i < tally.categories.size(); ++i) {
        if (tally.categories[i].key == key) {
            tally.categories[i].bytes += bytes;
            tally.categories[i].disk += disk;
            return static_cast<std::uint32_t>(i);
        }
    }
    tally.categories.push_back({key, bytes, disk});
    return static_cast<std::uint32_t>(tally.categories.size() - 1);
}

}  // namespace

// A subfolder found in a listing, kept until it is handed out.
struct TreeReaders::Found {
    std::string name;
    platform::FileId id;
    std::uint64_t disk = 0;
};

// The subfolders a listing found and has not handed out yet, and where the
// ones handed out end.
struct TreeReaders::Subfolders {
    unsigned self;
    std::vector<Found> found;
    FolderNode* last = nullptr;
    bool held = false;  // the listing's own hold on `handle` is taken
};

TreeReaders::TreeReaders(std::string root, unsigned readers, std::shared_ptr<StopFlag> stop,
                         const ListingSource* source, bool keep_files)
    : stop_(stop ? std::move(stop) : std::make_shared<StopFlag>(false)),
      source_(source ? *source : system_listings()),
      keep_files_(keep_files),
      queues_(readers == 0 ? 1 : readers),
      blocks_(queues_.size()) {
    root_.name = std::move(root);
    // With fewer threads than asked for (none, at worst) the caller reads
    // what no reader takes: slower, never different.
    try {
        for (unsigned i = 1; i < queues_.size(); ++i)
            threads_.emplace_back([this, i] { serve(i); });
    } catch (const std::system_error&) {
    }
}

TreeReaders::~TreeReaders() {
    closing_.store(true);
    { std::lock_guard lock(sleep_mutex_); }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void TreeReaders::serve(unsigned self) {
    for (;;) {
        FolderNode* node = ending() ? nullptr : take_work(self);
        if (node == nullptr) {
            if (!sleep())
                return;
            continue;
        }
        if (claim(*node))
            read(*node, self);
    }
}

bool TreeReaders::sleep() {
    const auto has_work = [this] { return closing_.load() || (queued_.load() > 0 && !stopped()); };
    for (int i = 0; i < idle_looks; ++i) {
        if (has_work())
            return !closing_.load();
        std::this_thread::yield();
    }
    std::unique_lock lock(sleep_mutex_);
    sleepers_.fetch_add(1);
    wake_.wait(lock, has_work);
    sleepers_.fetch_sub(1);
    return !closing_.load();
}

FolderNode* TreeReaders::take_work(unsigned self) {
    if (queued_.load(std::memory_order_relaxed) == 0)
        return nullptr;
    Queue& own = queues_[self];
    {
        std::lock_guard lock(own.mutex);
        if (!own.folders.empty()) {
            FolderNode* node = own.folders.back();
            own.folders.pop_back();
            queued_.fetch_sub(1);
            return node;
        }
    }
    // Half of another's queue, its oldest folders, the tops of the largest
    // subtrees left: work spreads in few takes and each reader then works
    // from its own queue.
    std::vector<FolderNode*> taken;
    for (std::size_t i = 1; i < queues_.size() && taken.empty(); ++i) {
        Queue& other = queues_[(self + i) % queues_.size()];
        std::lock_guard lock(other.mutex);
        const std::size_t half = (other.folders.size() + 1) / 2;
        taken.assign(other.folders.begin(), other.folders.begin() + static_cast<long>(half));
        other.folders.erase(other.folders.begin(), other.folders.begin() + static_cast<long>(half));
    }
    if (taken.empty())
        return nullptr;
    FolderNode* node = taken.back();
    taken.pop_back();
    queued_.fetch_sub(1);
    if (!taken.empty()) {
        std::lock_guard lock(own.mutex);
        own.folders.insert(own.folders.end(), taken.begin(), taken.end());
    }
    return node;
}

void TreeReaders::await(FolderNode& node) {
    if (claim(node)) {
        read(node, 0);
    } else {
        while (node.state.load() != FolderNode::State::read) {
            // Another reader has it: read what waits meanwhile.
            if (FolderNode* other = ending() ? nullptr : take_work(0)) {
                if (claim(*other))
                    read(*other, 0);
                continue;
            }
            // A listing under way is mostly done in microseconds: looked
            // for a while before sleeping on it.
            for (int i = 0; i < idle_looks && node.state.load() != FolderNode::State::read; ++i)
                std::this_thread::yield();
            if (node.state.load() == FolderNode::State::read)
                break;
            std::unique_lock lock(await_mutex_);
            awaited_.store(&node);
            finished_.wait(lock, [&] { return node.state.load() == FolderNode::State::read; });
            awaited_.store(nullptr);
        }
    }
    if (node.failure)
        std::rethrow_exception(node.failure);
}

std::string path_of(const FolderNode& node) {
    std::vector<const FolderNode*> chain;
    for (const FolderNode* at = &node; at != nullptr; at = at->parent)
        chain.push_back(at);
    std::string path = chain.back()->name;
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        path = paths::native::join(path, chain[i]->name);
    return path;
}

void TreeReaders::opened_one(FolderNode& node) {
    if (node.unopened.fetch_sub(1) == 1)
        node.handle.reset();
}

void TreeReaders::list(FolderNode& node, Subfolders& found) {
    // The path only where it is needed: a folder opened by it, a big file
    // or a cloud folder found.
    std::string path;
    const auto here = [&]() -> const std::string& {
        if (path.empty())
            path = path_of(node);
        return path;
    };
    const std::unique_ptr<SourceListing> listing =
        node.parent
            ? source_.found(platform::FoundFolder{node.parent->handle, node.name, node.id}, here)
            : source_.root(node.name);
    FolderTally& tally = node.tally;
    tally.open = listing->is_open();
    if (!tally.open) {
        tally.failure = listing->failure();
        return;
    }
    platform::DirEntry entry;
    for (;;) {
        if (ending())
            return;
        const platform::ReadStatus status = listing->next(entry);
        if (status != platform::ReadStatus::entry) {
            tally.complete = status == platform::ReadStatus::end;
            if (!tally.complete)
                tally.failure = listing->failure();
            break;
        }
        if (is_link(entry)) {
            if (platform::cloud_folder(entry.attributes))
                rare(tally).cloud_folders.push_back(paths::native::join(here(), entry.name));
            continue;
        }
        if (entry.kind == platform::EntryKind::folder) {
            if (!found.held) {
                node.handle = listing->folder();
                node.unopened.store(1);
                found.held = true;
            }
            found.found.push_back({std::move(entry.name), entry.id, entry.disk_size});
            if (found.found.size() == part_size && !threads_.empty())
                hand_out(node, found, true);
        } else if (entry.kind == platform::EntryKind::file) {
            tally.bytes += entry.size;
            tally.disk += entry.disk_size;
            ++tally.files;
            const std::uint32_t category =
                add_category(tally, fileinfo::category_of(entry.name), entry.size, entry.disk_size);
            const auto place = static_cast<std::uint32_t>(tally.kept_files.size());
            if (keep_files_) {
                tally.file_names += entry.name;
                tally.kept_files.push_back({entry.size, entry.disk_size, entry.modified.value_or(0),
                                            static_cast<std::uint32_t>(tally.file_names.size()),
                                            category, entry.modified.has_value()});
            }
            // A file of one name needs no remembering; one whose names the
            // listing does not tell (0) is remembered like one of many.
            if (entry.links != 1 && entry.id.known())
                rare(tally).shared_names.push_back({entry.id, category, place, entry.disk_size});
            if (entry.size >= BIG_FILE_BYTES) {
                rare(tally).big_files.push_back(
                    {paths::native::join(here(), entry.name), entry.size, entry.disk_size});
            }
        }
    }
}

void TreeReaders::hand_out(FolderNode& node, Subfolders& found, bool more) {
    const std::size_t count = found.found.size();
    if (count == 0)
        return;
    auto block = std::make_unique<FolderNode[]>(count);
    for (std::size_t i = 0; i < count; ++i) {
        block[i].name = std::move(found.found[i].name);
        block[i].parent = &node;
        block[i].id = found.found[i].id;
        block[i].own_disk = found.found[i].disk;
        if (i + 1 < count)
            block[i].next = &block[i + 1];
    }
    (found.last ? found.last->next : node.children) = block.get();
    found.last = &block[count - 1];
    node.unopened.fetch_add(static_cast<std::uint32_t>(count));
    FolderNode* first = block.get();
    blocks_[found.self].push_back(std::move(block));
    found.found.clear();
    if (threads_.empty())
        return;
    queued_.fetch_add(count);
    {
        Queue& own = queues_[found.self];
        std::lock_guard lock(own.mutex);
        for (FolderNode* at = first; at != nullptr; at = at->next)
            own.folders.push_back(at);
    }
    // At the listing's end the reader takes one of them next itself: only
    // the others are work for a sleeping one, so a chain of folders wakes no
    // one. While the listing goes on, all of them are.
    const std::size_t others = more ? count : count - 1;
    if (others > 0 && sleepers_.load() > 0) {
        { std::lock_guard lock(sleep_mutex_); }
        if (others > 1)
            wake_.notify_all();
        else
            wake_.notify_one();
    }
}

void TreeReaders::read(FolderNode& node, unsigned self) {
    Subfolders found{self, {}, nullptr, false};
    try {
        list(node, found);
        hand_out(node, found, false);
    } catch (...) {
        node.failure = std::current_exception();
        node.children = nullptr;
    }
    if (node.parent)
        opened_one(*node.parent);
    // The listing's own hold on the folder kept open for its subfolders.
    if (found.held)
        opened_one(node);
    node.state.store(FolderNode::State::read);
    if (awaited_.load() == &node) {
        { std::lock_guard lock(await_mutex_); }
        finished_.notify_one();
    }
}

}  // namespace dustora::scan
