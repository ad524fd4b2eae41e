#include "duplicates/duplicate_engine.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/case_fold.h"
#include "core/paths.h"
#include "duplicates/bucket_search.h"
#include "duplicates/disk_order_search.h"
#include "duplicates/fingerprint.h"
#include "fileinfo/size_text.h"
#include "platform/drives.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/recycle_bin.h"
#include "platform/system_errors.h"
#include "scan/folder_walk.h"
#include "scan/link_test.h"

namespace dustora::duplicates {

namespace {

constexpr auto walk_progress_interval = std::chrono::milliseconds(200);
// More files of one content class than this are fingerprinted one by one
// rather than compared side by side, which keeps them all open at once.
constexpr std::size_t max_compared_together = 32;

// Reading one file at a time, the parts of files a stage compares (first or
// last 64 KiB, or all) that together hold no more than this are read one
// after another and compared in memory: the same reads as fingerprinting
// them, without the hashing.
constexpr std::uint64_t max_read_whole_bytes = 64 << 20;

// The first reads timed to tell a solid-state (or virtual) disk that calls
// itself rotational.
constexpr std::size_t timed_starts = 16;

// Folders the search never enters: the component store and the Recycle Bin
// of Windows, by name anywhere in the path; on POSIX the trash folders of
// the user, by identity (`trash`), so a folder merely named like one is searched.
class SkippedFolders {
  public:
    explicit SkippedFolders(const Environment& env) {
        for (const platform::TrashFolder& t : platform::trash_folders(env)) {
            if (const auto id = platform::file_identity(t.folder.real_path()))
                trash_.insert(*id);
        }
    }

    // The folder `entry` of the folder `folder`.
    bool skipped(std::string_view folder, const platform::DirEntry& entry) const {
        if (paths::native_style == paths::Style::windows)
            return skipped(paths::native::join(folder, entry.name), {});
        return skipped(std::string(), entry.id);
    }

    bool skipped(const std::string& path, const platform::FileId& id) const {
        if (paths::native_style == paths::Style::windows) {
            const std::string folded = fold_case(path);
            return folded.find("\\windows\\winsxs") != std::string::npos ||
                   folded.find("\\$recycle.bin") != std::string::npos;
        }
        return id.known() && trash_.contains(id);
    }

    // Whether the root lies in a skipped folder: itself or one above it,
    // where it really is.
    bool holds_root(const std::string& root) const {
        if (paths::native_style == paths::Style::windows)
            return skipped(root, {});
        std::string at = platform::resolve_path(root).value_or(root);
        for (;;) {
            const auto id = platform::file_identity(at);
            if (id && skipped(at, *id))
                return true;
            const std::string up = paths::native::parent(at);
            if (up.empty() || up == at)
                return false;
            at = up;
        }
    }

  private:
    std::set<platform::FileId> trash_;
};

// Takes size buckets through their stages on a few threads while the caller
// waits for them strictly in bucket order.
class BucketPool {
  public:
    BucketPool(std::vector<BucketSearch>& buckets, unsigned threads, ReadPlan plan)
        : buckets_(buckets), plan_(plan), finished_(buckets.size()) {
        // With fewer threads than asked for (none, at worst: no memory left
        // for a stack) the waiter computes what no thread takes: slower,
        // never different, and never a thread left unjoined.
        try {
            for (unsigned i = 0; i < threads; ++i)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }

    ~BucketPool() {
        abandoned_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

    // Waits for bucket i; rethrows what failed in it.
    void wait(std::size_t i) {
        while (threads_.empty() && next_.load() <= i && compute_next()) {
        }
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return finished_[i].has_value(); });
        if (*finished_[i])
            std::rethrow_exception(*finished_[i]);
    }

  private:
    void work() {
        while (compute_next()) {
        }
    }

    // Computes the next bucket no one has taken; false when none is left.
    bool compute_next() {
        const std::size_t i = next_.fetch_add(1);
        // The stop flag is the caller's to test: a bucket it waits for is always computed.
        if (i >= buckets_.size() || abandoned_)
            return false;
        std::exception_ptr failure;
        try {
            buckets_[i].finish(plan_);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            finished_[i] = failure;
        }
        ready_.notify_all();
        return true;
    }

    std::vector<BucketSearch>& buckets_;
    const ReadPlan plan_;
    std::vector<std::optional<std::exception_ptr>> finished_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> abandoned_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::thread> threads_;
};

}  // namespace

DuplicateEngine::DuplicateEngine(std::string root_path, std::uint64_t min_size_,
                                 std::shared_ptr<DupQueue> progress_q,
                                 std::shared_ptr<StopFlag> stop_event)
    : WorkerControl{std::move(stop_event)},
      root(std::move(root_path)),
      min_size(min_size_),
      q(std::move(progress_q)) {}

void DuplicateEngine::run() {
    try {
        _find();
    } catch (const std::exception& e) {
        q->post(DupError{platform::exception_text(e)});
    } catch (...) {
        q->post(DupError{UNKNOWN_FAILURE});
    }
}

void DuplicateEngine::_find() {
    init_fingerprints();
    ReadTally tally{};
    UnreadFiles unread_files;

    // Phase 1: the walk, into buckets of equal size in the order sizes are
    // met. A file is kept as its folder's place and its name, so that the
    // files met take memory by their names, not their depth; paths are built
    // after the walk for the sizes that several files share.
    struct Met {
        std::size_t folder;
        std::string name;
        platform::SeenFile seen;
        std::optional<std::int64_t> modified;
    };
    std::vector<std::pair<std::uint64_t, std::vector<Met>>> met;
    scan::WalkedFolders folders;
    std::unordered_map<std::uint64_t, std::size_t> bucket_of;
    std::uint64_t candidates = 0;
    std::uint64_t cloud_skipped = 0;
    std::vector<scan::Unreadable> unreadable;
    Clock::time_point last_report = now();
    const SkippedFolders skipped(environment);
    const bool root_skipped = skipped.holds_root(root);
    scan::FolderWalk walk(root);
    while (!stopped() && !root_skipped) {
        const auto folder = walk.next();
        if (!folder)
            break;
        folders.add(*folder);
        const std::vector<platform::DirEntry> entries = walk.read_listing();
        if (const auto failure = walk.listing().failure();
            failure != platform::ListingFailure::none)
            unreadable.push_back({std::string(folder->path), failure});
        for (const platform::DirEntry& e : entries) {
            if (scan::is_link(e))
                continue;
            if (e.kind == platform::EntryKind::folder) {
                if (!skipped.skipped(folder->path, e))
                    walk.enter(e);
                continue;
            }
            // Pipes, sockets and devices have no content to compare, and
            // opening a pipe would wait for a writer.
            if (e.kind != platform::EntryKind::file || e.size < min_size)
                continue;
            if (e.cloud) {
                ++cloud_skipped;
                continue;
            }
            const auto [it, fresh] = bucket_of.emplace(e.size, met.size());
            if (fresh)
                met.emplace_back(e.size, std::vector<Met>{});
            met[it->second].second.push_back({folder->index, e.name, {e.size, e.id}, e.modified});
            ++candidates;
            if (now() - last_report > walk_progress_interval) {
                last_report = now();
                q->post(DupProgress{"المسح: " + fileinfo::with_commas(candidates) + " ملف مرشح"});
            }
        }
    }
    if (stopped()) {
        q->post(DupCancelled{});
        return;
    }

    std::vector<SizeBucket> buckets;
    for (auto& [size, files] : met) {
        if (files.size() < 2)
            continue;
        SizeBucket& bucket = buckets.emplace_back(SizeBucket{size, {}});
        bucket.files.reserve(files.size());
        for (Met& file : files)
            bucket.files.push_back(
                {folders.path(file.folder, file.name), file.seen, file.modified});
        files = {};
    }

    // Phase 2: the stages, bucket by bucket on a few threads, or one file at
    // a time across all buckets in disk order.
    std::vector<BucketSearch> searches;
    for (SizeBucket& b : buckets)
        searches.emplace_back(b);
    const std::size_t total = searches.size();
    std::size_t decided = 0;
    const auto report = [&] {
        if (++decided % 5 == 0) {
            q->post(DupProgress{"تحليل البصمات: " + std::to_string(decided) + " من " +
                                std::to_string(total) + " مجموعة حجم"});
        }
    };
    const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    // One file at a time on a spinning disk, where reading several at once
    // only makes its head seek; in parallel elsewhere, where the device
    // cannot tell, and where the first reads answer as no spinning disk can.
    unsigned threads =
        readers ? readers : (platform::is_rotational(root).value_or(false) ? 1u : parallel);
    if (readers == 0 && threads == 1 &&
        solid_state_latency(time_starts(searches, timed_starts, &tally))) {
        threads = parallel;
    }
    if (threads == 1) {
        DiskOrderSearch(searches,
                        ReadPlan{1, max_read_whole_bytes, stop.get(), &tally, &unread_files})
            .run([&](std::size_t) { report(); });
        if (stopped()) {
            q->post(DupCancelled{});
            return;
        }
    }
    if (threads > 1) {
        BucketPool pool(searches, threads,
                        ReadPlan{max_compared_together, 0, stop.get(), &tally, &unread_files});
        for (std::size_t i = 0; i < total; ++i) {
            if (stopped()) {
                q->post(DupCancelled{});
                return;
            }
            pool.wait(i);
            report();
        }
    }
    std::vector<std::pair<std::uint64_t, std::vector<Candidate>>> full_groups;
    for (const BucketSearch& s : searches) {
        for (auto& members : s.groups())
            full_groups.emplace_back(s.size(), std::move(members));
    }

    // Phase 3: the groups, largest saving first.
    DuplicateResult result;
    result.cloud_skipped = cloud_skipped;
    for (std::string& path : unread_files.take()) {
        // Told apart by what stands at the path now.
        const auto kind = platform::item_kind(path);
        const platform::ListingFailure reason = !kind ? platform::ListingFailure::gone
                                                : *kind != platform::EntryKind::file
                                                    ? platform::ListingFailure::changed
                                                    : platform::ListingFailure::unreadable;
        unreadable.push_back({std::move(path), reason});
    }
    result.unreadable = std::move(unreadable);
    for (std::size_t part = 0; part < FILE_PARTS; ++part)
        result.bytes_read[part] = tally[part].load();
    for (auto& [size, members] : full_groups) {
        if (members.size() < 2)
            continue;
        std::sort(members.begin(), members.end(),
                  [](const Candidate& a, const Candidate& b) { return a.path < b.path; });
        DuplicateGroup group{size, members.size(), {}, {}, {}, {}};
        for (Candidate& m : members) {
            group.paths.push_back(std::move(m.path));
            group.seen.push_back(m.seen);
            group.modified.push_back(m.modified);
            std::sort(m.other_names.begin(), m.other_names.end());
            group.other_names.push_back(std::move(m.other_names));
        }
        result.wasted += size * (group.count - 1);
        result.groups.push_back(std::move(group));
    }
    std::stable_sort(result.groups.begin(), result.groups.end(), [](const auto& a, const auto& b) {
        return a.size * (a.count - 1) > b.size * (b.count - 1);
    });
    q->post(DupDone{std::move(result)});
}

}  // namespace dustora::duplicates
