#include "duplicates/duplicate_engine.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "cleaner/link_test.h"
#include "core/case_fold.h"
#include "core/paths.h"
#include "duplicates/fingerprint.h"
#include "fileinfo/size_text.h"
#include "platform/platform.h"
#include "scan/folder_walk.h"
#include "scan/scan_result.h"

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

// The bytes asked of the system ahead of the file being read.
constexpr std::uint64_t advice_window_bytes = 8 << 20;

// How a search reads: how many files of one content class may be compared
// side by side in blocks (1: none, as on a spinning disk, where reading
// several files in turn makes its head seek); how many bytes of the parts a
// stage compares may be read into memory to compare; and the stop flag every
// read watches. Files allowed neither are fingerprinted one by one.
struct ReadPlan {
    std::size_t compared_together;
    std::uint64_t read_whole_bytes;
    const StopFlag* stop;
    ReadTally* tally;
};

struct SizeBucket {
    std::uint64_t size;
    std::vector<Candidate> files;
};

// Keys in the order they were first added, each with its items.
template <typename Item>
struct OrderedGroups {
    std::vector<std::pair<std::string, std::vector<Item>>> groups;
    std::unordered_map<std::string, std::size_t> index;

    void add(const std::string& key, const Item& item) {
        const auto [it, fresh] = index.emplace(key, groups.size());
        if (fresh)
            groups.push_back({key, {}});
        groups[it->second].second.push_back(item);
    }
};

// The outcome of one size bucket's fingerprints.
struct BucketOutcome {
    bool fingerprinted = false;  // at least two distinct files were left to compare
    std::vector<std::vector<std::string>> groups;  // equal content, in the order first met
    std::exception_ptr failure;
};

// Folders the search never enters: the component store and the Recycle Bin
// of Windows, and the Trash of POSIX desktops.
bool skipped_folder(const std::string& path) {
    const std::string folded = fold_case(path);
    const auto has = [&](std::string_view part) { return folded.find(part) != std::string::npos; };
    if (paths::native_style == paths::Style::windows) {
        return has("\\windows\\winsxs") || has("\\$recycle.bin");
    }
    return has("/.local/share/trash") || has("/.trash-") || has("/.trash/") ||
           folded.ends_with("/.trash");
}

// Groups of `files` (of one size) the same in `part`, as indices into
// `files`, in the order of their first file; files alone are left out. The
// parts are compared byte for byte when together they fit in the memory the
// plan allows, else by their fingerprints.
std::vector<std::vector<std::size_t>> same_part_groups(const std::vector<Candidate>& files,
                                                       FilePart part, const ReadPlan& plan) {
    const std::uint64_t part_bytes = part_range(part, files.front().seen.size).second;
    if (files.size() * part_bytes <= plan.read_whole_bytes) {
        ReadAdvice(files, part, plan.read_whole_bytes).reading(0);
        return equal_content_groups(files, plan.stop, static_cast<std::size_t>(part_bytes), part,
                                    plan.tally);
    }
    OrderedGroups<std::size_t> by_print;
    ReadAdvice advice(files, part, advice_window_bytes);
    for (std::size_t i = 0; i < files.size(); ++i) {
        advice.reading(i);
        if (const auto fp = part_fingerprint(files[i], part, plan.stop, plan.tally))
            by_print.add(*fp, i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [fp, members] : by_print.groups) {
        if (members.size() > 1)
            groups.push_back(std::move(members));
    }
    return groups;
}

// Groups of `files` (of `size` bytes each, equal in every part read before)
// with equal content. Comparing the bytes gives the groups full fingerprints
// would, reading each file once and hashing nothing.
std::vector<std::vector<std::size_t>> same_content_groups(const std::vector<Candidate>& files,
                                                          std::uint64_t size,
                                                          const ReadPlan& plan) {
    std::optional<std::size_t> block;
    if (files.size() <= plan.compared_together)
        block = COMPARE_BLOCK_BYTES;
    else if (files.size() * size <= plan.read_whole_bytes)
        block = static_cast<std::size_t>(size);
    if (block) {
        if (*block == size)
            ReadAdvice(files, FilePart::whole, plan.read_whole_bytes).reading(0);
        return equal_content_groups(files, plan.stop, *block, FilePart::whole, plan.tally);
    }
    OrderedGroups<std::size_t> by_print;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const auto fp = part_fingerprint(files[i], FilePart::whole, plan.stop, plan.tally))
            by_print.add(*fp, i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [fp, members] : by_print.groups) {
        if (members.size() > 1)
            groups.push_back(std::move(members));
    }
    return groups;
}

// The parts a class of files of `size` bytes is compared by, each read only
// for the files the ones before left tied: the first 4 KiB, which tells most
// files apart; the first 64 KiB; the last 64 KiB; the whole content. A part
// that holds the whole file is the last.
std::vector<FilePart> stages_for(std::uint64_t size) {
    if (size <= START_BYTES)
        return {FilePart::start};
    if (size <= PARTIAL_BYTES)
        return {FilePart::start, FilePart::head};
    return {FilePart::start, FilePart::head, FilePart::tail, FilePart::whole};
}

BucketOutcome fingerprint_bucket(const SizeBucket& bucket, const ReadPlan& plan) {
    BucketOutcome out;
    const std::vector<Candidate> unique = _unique_files(bucket.files);
    if (unique.size() < 2)
        return out;
    out.fingerprinted = true;
    // Each class still tied, as indices into `unique`, with the first index
    // of the class of the first 64 KiB it belongs to: groups keep the order
    // of those classes, then of their first files.
    struct Tied {
        std::vector<std::size_t> members;
        std::size_t head_class;
    };
    std::vector<Tied> tied{{{}, 0}};
    for (std::size_t i = 0; i < unique.size(); ++i)
        tied[0].members.push_back(i);
    for (const FilePart part : stages_for(bucket.size)) {
        std::vector<Tied> next;
        for (const Tied& t : tied) {
            std::vector<Candidate> files;
            for (const std::size_t i : t.members)
                files.push_back(unique[i]);
            const auto groups = part == FilePart::whole
                                    ? same_content_groups(files, bucket.size, plan)
                                    : same_part_groups(files, part, plan);
            for (const auto& group : groups) {
                Tied split{{}, t.head_class};
                for (const std::size_t k : group)
                    split.members.push_back(t.members[k]);
                if (part == FilePart::head ||
                    (part == FilePart::start && bucket.size <= START_BYTES))
                    split.head_class = split.members.front();
                next.push_back(std::move(split));
            }
        }
        tied = std::move(next);
    }
    std::stable_sort(tied.begin(), tied.end(), [](const Tied& a, const Tied& b) {
        return std::pair(a.head_class, a.members.front()) <
               std::pair(b.head_class, b.members.front());
    });
    for (const Tied& t : tied) {
        out.groups.emplace_back();
        for (const std::size_t i : t.members)
            out.groups.back().push_back(unique[i].path);
    }
    return out;
}

// Fingerprints size buckets on a few threads while the caller takes the
// outcomes strictly in bucket order.
class BucketPool {
  public:
    BucketPool(const std::vector<SizeBucket>& buckets, unsigned threads, ReadPlan plan)
        : buckets_(buckets), plan_(plan), outcomes_(buckets.size()) {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }

    ~BucketPool() {
        abandoned_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

    BucketOutcome take(std::size_t i) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return outcomes_[i].has_value(); });
        return std::move(*outcomes_[i]);
    }

  private:
    void work() {
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            // The stop flag is the caller's to test: a bucket it waits for is always computed.
            if (i >= buckets_.size() || abandoned_)
                return;
            BucketOutcome outcome;
            try {
                outcome = fingerprint_bucket(buckets_[i], plan_);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                outcomes_[i] = std::move(outcome);
            }
            ready_.notify_all();
        }
    }

    const std::vector<SizeBucket>& buckets_;
    const ReadPlan plan_;
    std::vector<std::optional<BucketOutcome>> outcomes_;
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
        q->post(DupError{e.what()});
    } catch (...) {
        q->post(DupError{scan::UNKNOWN_FAILURE});
    }
}

void DuplicateEngine::_find() {
    init_fingerprints();
    ReadTally tally{};

    // Phase 1: the walk, into buckets of equal size in the order sizes are met.
    std::vector<SizeBucket> buckets;
    std::unordered_map<std::uint64_t, std::size_t> bucket_of;
    std::uint64_t candidates = 0;
    Clock::time_point last_report = now();
    scan::FolderWalk walk(root);
    while (!stopped()) {
        const auto folder = walk.next();
        if (!folder)
            break;
        if (skipped_folder(folder->path))
            continue;
        for (const platform::DirEntry& e : walk.read_listing()) {
            if (cleaner::is_link(e))
                continue;
            std::string path = paths::native::join(folder->path, e.name);
            if (e.kind == platform::EntryKind::folder) {
                walk.enter(std::move(path), e);
                continue;
            }
            // Pipes, sockets and devices have no content to compare, and
            // opening a pipe would wait for a writer.
            if (e.kind != platform::EntryKind::file || e.size < min_size)
                continue;
            const auto [it, fresh] = bucket_of.emplace(e.size, buckets.size());
            if (fresh)
                buckets.push_back({e.size, {}});
            buckets[it->second].files.push_back({std::move(path), {e.size, e.id}});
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

    // Phase 2: fingerprints, computed ahead on a few threads, taken in bucket order.
    std::vector<SizeBucket> candidate_buckets;
    for (SizeBucket& b : buckets) {
        if (b.files.size() > 1)
            candidate_buckets.push_back(std::move(b));
    }
    const std::size_t total = candidate_buckets.size();
    std::vector<std::pair<std::uint64_t, std::vector<std::string>>> full_groups;
    {
        // One file at a time on a spinning disk, where reading several at
        // once only makes its head seek; in parallel elsewhere, and where the
        // device cannot tell.
        const unsigned by_device = platform::is_rotational(root).value_or(false)
                                       ? 1u
                                       : std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        const unsigned threads = readers ? readers : by_device;
        const ReadPlan plan = threads == 1 ? ReadPlan{1, max_read_whole_bytes, stop.get(), &tally}
                                           : ReadPlan{max_compared_together, 0, stop.get(), &tally};
        BucketPool pool(candidate_buckets, threads, plan);
        for (std::size_t i = 0; i < total; ++i) {
            if (stopped()) {
                q->post(DupCancelled{});
                return;
            }
            const std::size_t done = i + 1;
            BucketOutcome outcome = pool.take(i);
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
            if (!outcome.fingerprinted)
                continue;
            for (auto& paths : outcome.groups)
                full_groups.emplace_back(candidate_buckets[i].size, std::move(paths));
            if (done % 5 == 0) {
                q->post(DupProgress{"تحليل البصمات: " + std::to_string(done) + " من " +
                                    std::to_string(total) + " مجموعة حجم"});
            }
        }
    }

    // Phase 3: the groups, largest saving first.
    DuplicateResult result;
    for (std::size_t part = 0; part < FILE_PARTS; ++part)
        result.bytes_read[part] = tally[part].load();
    for (auto& [size, paths] : full_groups) {
        if (paths.size() < 2)
            continue;
        std::sort(paths.begin(), paths.end());
        const std::uint64_t count = paths.size();
        result.wasted += size * (count - 1);
        result.groups.push_back({size, count, std::move(paths)});
    }
    std::stable_sort(result.groups.begin(), result.groups.end(), [](const auto& a, const auto& b) {
        return a.size * (a.count - 1) > b.size * (b.count - 1);
    });
    q->post(DupDone{std::move(result)});
}

}  // namespace dustora::duplicates
