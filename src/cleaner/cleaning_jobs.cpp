/*
 * Runs the cleaning work on the calling thread and reports through the queue passed in. The
 * speed-up has two halves: the second takes counts and a bin size such as the first posts, skips a
 * step whose count is zero, and posts its closing message even when both are skipped.
 */
#include "cleaner/cleaning_jobs.h"

#include "cleaner/junk_finder.h"

namespace dustora::cleaner {

void measure_speed_up(const std::string& root, const Environment& env, BoostQueue& q) {
    const auto [size, count] = measure(root, default_skip());
    const auto [rb_size, rb_items] = recycle_bin_info(env);
    q.post(BoostMeasured{root, size, count, rb_size, rb_items});
}

void clear_speed_up(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                    std::uint64_t rb_items, const Environment& env, BoostQueue& q) {
    ClearResult cleared;
    if (count > 0) {
        cleared = clear(root, default_skip(), [&q](std::uint64_t deleted, std::uint64_t freed) {
            q.post(BoostProgress{deleted, freed});
        });
    }
    EmptyResult bin;
    std::uint64_t bin_freed = 0;
    if (rb_items > 0) {
        bin = empty_recycle_bin(env);
        const std::uint64_t left = recycle_bin_info(env).first;
        // Measured against the caller's earlier figure and held at zero, since the bin may have
        // grown meanwhile: 500 before and 200 left gives 300, but 700 left gives 0, not a wrapped
        // unsigned value.
        bin_freed = rb_size > left ? rb_size - left : 0;
    }
    // A bin that was not emptied keeps its default result, so it counts as all gone.
    q.post(BoostCleared{cleared.freed, cleared.deleted, cleared.skipped, bin_freed, bin.all_gone(),
                        std::move(bin), std::move(cleared.kept)});
}

void empty_bin(const Environment& env, BinQueue& q) {
    q.post(BinEmptied{empty_recycle_bin(env)});
}

void scan_junk(const std::vector<JunkCandidate>& candidates, const Environment& env,
               JunkScanQueue& q) {
    find_junk(candidates, env, [&q](JunkFound row) {
        q.post(JunkRowFound{std::move(row.path), std::move(row.label), row.kind, row.size});
    });
    q.post(JunkScanDone{});
}

void clean_junk(const std::vector<std::pair<int, std::string>>& rows, JunkCleanQueue& q,
                const StopFlag* stop) {
    std::uint64_t freed = 0;
    std::uint64_t skipped = 0;
    std::vector<ItemFailure> kept;
    for (const auto& [row, path] : rows) {
        // Stopping still posts the closing message, with the totals so far.
        if (stop != nullptr && stop->load())
            break;
        ClearResult result = clear(path, default_skip());
        freed += result.freed;
        skipped += result.skipped;
        // Copied before the row's message moves the same list away.
        kept.insert(kept.end(), result.kept.begin(), result.kept.end());
        q.post(JunkRowCleaned{row, measure(path).first, result.freed, result.skipped,
                              std::move(result.kept)});
    }
    q.post(JunkCleanDone{freed, skipped, std::move(kept)});
}

}  // namespace dustora::cleaner
