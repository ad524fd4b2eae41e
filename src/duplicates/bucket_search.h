#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/worker_control.h"
#include "duplicates/fingerprint.h"

namespace dustora::duplicates {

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
    UnreadFiles* unread = nullptr;
};

// The files of one size the walk found.
struct SizeBucket {
    std::uint64_t size;
    std::vector<Candidate> files;
};

// Indices of files by fingerprint (or by the bytes themselves), in the
// order fingerprints were first met; only fingerprints shared by two files
// or more make a group. The fingerprints are not copied: they must outlive
// the groups.
class PrintGroups {
  public:
    void add(std::string_view print, std::size_t index) {
        const auto [it, fresh] = index_.emplace(print, groups_.size());
        if (fresh)
            groups_.emplace_back();
        groups_[it->second].push_back(index);
    }

    std::vector<std::vector<std::size_t>> shared() && {
        std::erase_if(groups_, [](const auto& g) { return g.size() < 2; });
        return std::move(groups_);
    }

  private:
    std::vector<std::vector<std::size_t>> groups_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

// The parts a class of files of `size` bytes is compared by, each read only
// for the files the ones before left tied: the first 4 KiB, which tells most
// files apart; the first 64 KiB; the last 64 KiB; the whole content. A part
// that holds the whole file is the last.
std::vector<FilePart> stages_for(std::uint64_t size);

// One size bucket on its way through the stages. Its files are told apart
// class by class: each stage splits every class still tied into the groups
// equal in that stage's part, and files left alone drop out.
class BucketSearch {
  public:
    // A class still tied, as indices into files(), with the first index of
    // the class of the first 64 KiB it belongs to: groups keep the order of
    // those classes, then of their first files.
    struct Tied {
        std::vector<std::size_t> members;
        std::size_t head_class = 0;
    };

    explicit BucketSearch(const SizeBucket& bucket);

    std::uint64_t size() const { return size_; }
    // The distinct files of the bucket (hard links and paths reached twice
    // count once).
    const std::vector<Candidate>& files() const { return files_; }
    // At least two distinct files were there to compare.
    bool compared() const { return files_.size() > 1; }

    // The part every tied class reads next; nothing once all are decided.
    std::optional<FilePart> next_stage() const;
    const std::vector<Tied>& tied() const { return tied_; }
    std::vector<Candidate> files_of(const Tied& tied) const;

    // Records the groups this stage split tied class `index` into, as indices
    // into its members; once every class of the stage is recorded, the
    // bucket moves on to its next stage.
    void split(std::size_t index, const std::vector<std::vector<std::size_t>>& groups);
    // Takes the bucket through every stage left, one class after another.
    void finish(const ReadPlan& plan);

    // The files of equal content, group by group, once every stage is done.
    std::vector<std::vector<Candidate>> groups() const;

  private:
    std::uint64_t size_;
    std::vector<Candidate> files_;
    std::vector<FilePart> stages_;
    std::size_t stage_ = 0;
    std::vector<Tied> tied_;
    std::vector<Tied> split_;           // what this stage made of the classes recorded
    std::size_t classes_recorded_ = 0;  // of this stage
};

// Groups of `files` (of one size, equal in every part read before) the same
// in `part`, as indices into `files`, in the order of their first file;
// files alone are left out. Parts are compared as the plan allows: side by
// side, in memory, or by their fingerprints.
std::vector<std::vector<std::size_t>> same_part_groups(const std::vector<Candidate>& files,
                                                       FilePart part, const ReadPlan& plan);

}  // namespace dustora::duplicates
