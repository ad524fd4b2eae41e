#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "duplicates/bucket_search.h"

namespace dustora::duplicates {

// What the order of files on a disk is judged by: where each file's first
// bytes lie (which takes opening each file), or the file index alone (which
// most file systems hand out in the order they place files).
enum class Placement { extents, file_index };

// The order the disk stores `files` in, as indices into `files`: by volume,
// then by where each file's first bytes lie where asked and the file system
// tells that for every file, else by file index, else as given.
std::vector<std::size_t> disk_order(const std::vector<const Candidate*>& files,
                                    Placement by = Placement::extents);

// How long reading the first 4 KiB took, for `count` of the files the
// buckets have left to compare, spread evenly over their file indices, one by one without
// read-ahead: on a spinning disk each read seeks, so this is the device's own latency, unless the
// files were cached. The bytes read are added to `tally`.
std::vector<std::chrono::microseconds> time_starts(const std::vector<BucketSearch>& buckets,
                                                   std::size_t count, ReadTally* tally);

// True when reads far apart took what a solid-state, virtual or cached
// device takes rather than a seek: the middle one of at least a few reads
// under two milliseconds.
bool solid_state_latency(std::vector<std::chrono::microseconds> reads);

// Takes size buckets through their stages one file at a time, stage by
// stage across all of them, each stage reading its files in the order the
// disk stores them, so a spinning disk's head sweeps forward once per stage
// instead of seeking back and forth between classes.
class DiskOrderSearch {
  public:
    DiskOrderSearch(std::vector<BucketSearch>& buckets, const ReadPlan& plan);

    // Runs every stage; `decided(i)` is called as bucket i's groups become
    // final. Stops between two reads once the plan's stop flag is set.
    void run(const std::function<void(std::size_t)>& decided);

  private:
    void run_partial_stage(FilePart part, const std::function<void(std::size_t)>& decided);
    void run_whole_stage(const std::function<void(std::size_t)>& decided);
    std::size_t rank(std::size_t bucket, std::size_t file) const { return rank_[bucket][file]; }

    std::vector<BucketSearch>& buckets_;
    const ReadPlan plan_;
    // Each file's place in the disk order, by bucket and file.
    std::vector<std::vector<std::size_t>> rank_;
};

}  // namespace dustora::duplicates
