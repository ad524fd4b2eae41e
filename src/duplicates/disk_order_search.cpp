#include "duplicates/disk_order_search.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>

#include "platform/files.h"

namespace dustora::duplicates {

namespace {

// Fewer reads than this tell nothing about a device. A spinning disk's
// reads far apart take a seek and half a turn, some milliseconds; a
// solid-state or virtual disk answers in a fraction of one.
constexpr std::size_t min_timed_reads = 8;
constexpr auto solid_state_median = std::chrono::microseconds(2000);

bool stopped(const ReadPlan& plan) {
    return plan.stop != nullptr && plan.stop->load(std::memory_order_relaxed);
}

}  // namespace

std::vector<std::size_t> disk_order(const std::vector<const Candidate*>& files, Placement by) {
    std::vector<std::uint64_t> position(files.size(), 0);
    // Positions count only if they are known for each file that opens. One missing answer ends the
    // loop and the file indices replace them all, since the two kinds of number cannot be
    // compared.
    bool told = by == Placement::extents;
    for (std::size_t i = 0; i < files.size() && told; ++i) {
        const platform::InputFile file(files[i]->path, files[i]->seen);
        // A file that cannot be opened is not read later either.
        if (!file.is_open())
            continue;
        const auto at = file.disk_position();
        told = at.has_value();
        position[i] = at.value_or(0);
    }
    if (!told) {
        for (std::size_t i = 0; i < files.size(); ++i)
            position[i] = files[i]->seen.id.index;
    }
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    // Volume comes first because positions on different volumes have no common scale. Equal keys
    // keep the order given.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(files[a]->seen.id.volume, position[a]) <
               std::tuple(files[b]->seen.id.volume, position[b]);
    });
    return order;
}

// Taken by value, since nth_element reorders the list. With 8 reads the fifth shortest decides, so
// a few cached or very slow ones do not sway the result.
bool solid_state_latency(std::vector<std::chrono::microseconds> reads) {
    if (reads.size() < min_timed_reads)
        return false;
    const auto middle = reads.begin() + static_cast<std::ptrdiff_t>(reads.size() / 2);
    std::nth_element(reads.begin(), middle, reads.end());
    return *middle < solid_state_median;
}

std::vector<std::chrono::microseconds> time_starts(const std::vector<BucketSearch>& buckets,
                                                   std::size_t count, ReadTally* tally) {
    // Only files the search goes on to read, so the starts timed are ones it
    // needs anyway (and then finds cached).
    std::vector<const Candidate*> files;
    for (const BucketSearch& bucket : buckets) {
        if (!bucket.next_stage())
            continue;
        for (const Candidate& c : bucket.files())
            files.push_back(&c);
    }
    // Ordering by file index opens no file, so nothing is touched before its read is timed.
    const std::vector<std::size_t> order = disk_order(files, Placement::file_index);
    using Clock = std::chrono::steady_clock;
    std::vector<std::chrono::microseconds> times;
    std::uint8_t buffer[START_BYTES];
    const std::size_t taken = std::min(count, files.size());
    for (std::size_t k = 0; k < taken; ++k) {
        // Picks evenly spaced places in the order: 8 of 100 files gives 0, 12, 25, 37, 50, 62, 75
        // and 87. With no files the loop does not run, so there is no division by zero.
        const Candidate& c = *files[order[k * files.size() / taken]];
        const Clock::time_point began = Clock::now();
        platform::InputFile file(c.path, c.seen);
        const auto n = file.is_open() ? file.read_at(0, buffer, sizeof buffer) : std::nullopt;
        // A failed read gives no time, so the result can be shorter than `count`.
        if (!n)
            continue;
        times.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began));
        if (tally != nullptr)
            (*tally)[static_cast<std::size_t>(FilePart::start)] += *n;
    }
    return times;
}

DiskOrderSearch::DiskOrderSearch(std::vector<BucketSearch>& buckets, const ReadPlan& plan)
    : buckets_(buckets), plan_(plan), rank_(buckets.size()) {
    std::vector<std::pair<std::size_t, std::size_t>> refs;  // bucket, file
    std::vector<const Candidate*> files;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        // Ranks are kept per file of the bucket, whose list stays the same while its classes
        // split, so they hold through all stages. Files of buckets already decided keep rank 0,
        // which is not used.
        rank_[b].resize(buckets_[b].files().size());
        if (!buckets_[b].next_stage())
            continue;
        for (std::size_t f = 0; f < buckets_[b].files().size(); ++f) {
            refs.emplace_back(b, f);
            files.push_back(&buckets_[b].files()[f]);
        }
    }
    const std::vector<std::size_t> order = disk_order(files);
    // Inverts the order: if it is {2, 0, 1}, file 2 gets rank 0, file 0 rank 1 and file 1 rank 2.
    for (std::size_t k = 0; k < order.size(); ++k)
        rank_[refs[order[k]].first][refs[order[k]].second] = k;
}

void DiskOrderSearch::run(const std::function<void(std::size_t)>& decided) {
    // Buckets with nothing left to compare are reported first, as no stage below would reach them.
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        if (!buckets_[b].next_stage())
            decided(b);
    }
    for (const FilePart part : {FilePart::start, FilePart::head, FilePart::tail}) {
        run_partial_stage(part, decided);
        if (stopped(plan_))
            return;
    }
    run_whole_stage(decided);
}

void DiskOrderSearch::run_partial_stage(FilePart part,
                                        const std::function<void(std::size_t)>& decided) {
    // A class this stage reads, with the fingerprints of its members so far
    // (holding their parts instead would cost more in fresh memory than the
    // hashing does); it is split as soon as its last member is read.
    struct Pending {
        std::size_t bucket;
        std::size_t index;
        std::vector<std::optional<std::string>> prints;
        std::size_t left;
    };
    struct Read {
        std::size_t rank;
        std::size_t pending;
        std::size_t member;
    };
    std::vector<Pending> pending;
    std::vector<Read> reads;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        if (buckets_[b].next_stage() != part)
            continue;
        const auto& tied = buckets_[b].tied();
        for (std::size_t i = 0; i < tied.size(); ++i) {
            const std::size_t members = tied[i].members.size();
            pending.push_back({b, i, std::vector<std::optional<std::string>>(members), members});
            for (std::size_t k = 0; k < members; ++k)
                reads.push_back({rank(b, tied[i].members[k]), pending.size() - 1, k});
        }
    }
    std::sort(reads.begin(), reads.end(),
              [](const Read& a, const Read& b) { return a.rank < b.rank; });
    std::vector<Candidate> files;
    for (const Read& r : reads) {
        const Pending& p = pending[r.pending];
        const BucketSearch& bucket = buckets_[p.bucket];
        files.push_back(bucket.files()[bucket.tied()[p.index].members[r.member]]);
    }
    ReadAdvice advice(files, part, ADVICE_WINDOW_BYTES);
    for (std::size_t j = 0; j < reads.size(); ++j) {
        if (stopped(plan_))
            return;
        advice.reading(j);
        Pending& p = pending[reads[j].pending];
        p.prints[reads[j].member] =
            part_fingerprint(files[j], part, plan_.stop, plan_.tally, plan_.unread);
        if (--p.left > 0)
            continue;
        PrintGroups groups;
        for (std::size_t k = 0; k < p.prints.size(); ++k) {
            if (p.prints[k])
                groups.add(*p.prints[k], k);
        }
        BucketSearch& bucket = buckets_[p.bucket];
        bucket.split(p.index, std::move(groups).shared());
        if (!bucket.next_stage())
            decided(p.bucket);
    }
}

// Each class is compared and split before the next is read, so a bucket can be reported while
// others still wait.
void DiskOrderSearch::run_whole_stage(const std::function<void(std::size_t)>& decided) {
    // Each class read whole, its members in disk order, classes in the order
    // of their first member on the disk.
    struct Whole {
        std::size_t bucket;
        std::size_t index;
        std::vector<std::size_t> members;  // indices into the class's members, in disk order
    };
    std::vector<Whole> classes;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        if (buckets_[b].next_stage() != FilePart::whole)
            continue;
        const auto& tied = buckets_[b].tied();
        for (std::size_t i = 0; i < tied.size(); ++i) {
            // Holds positions within the class, sorted by rank, so that groups can be mapped back
            // after the comparison.
            Whole w{b, i, std::vector<std::size_t>(tied[i].members.size())};
            std::iota(w.members.begin(), w.members.end(), 0);
            std::sort(w.members.begin(), w.members.end(), [&](std::size_t x, std::size_t y) {
                return rank(b, tied[i].members[x]) < rank(b, tied[i].members[y]);
            });
            classes.push_back(std::move(w));
        }
    }
    const auto first_rank = [&](const Whole& w) {
        return rank(w.bucket, buckets_[w.bucket].tied()[w.index].members[w.members.front()]);
    };
    std::sort(classes.begin(), classes.end(),
              [&](const Whole& a, const Whole& b) { return first_rank(a) < first_rank(b); });
    for (const Whole& w : classes) {
        BucketSearch& bucket = buckets_[w.bucket];
        // Refers into the bucket's tied classes, which the split below may replace, so it is used
        // only to collect the files.
        const auto& members = bucket.tied()[w.index].members;
        std::vector<Candidate> files;
        for (const std::size_t k : w.members)
            files.push_back(bucket.files()[members[k]]);
        auto groups = same_part_groups(files, FilePart::whole, plan_);
        // A stop during the comparison can leave the groups incomplete, so they are dropped
        // instead of recorded.
        if (stopped(plan_))
            return;
        for (auto& group : groups) {
            // Groups index into `files`, which is in disk order: with w.members {2, 0, 1}, group
            // {0, 2} becomes members {2, 1}. The split sorts them again.
            for (std::size_t& k : group)
                k = w.members[k];
        }
        bucket.split(w.index, groups);
        if (!bucket.next_stage())
            decided(w.bucket);
    }
}

}  // namespace dustora::duplicates
