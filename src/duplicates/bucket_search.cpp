/*
 * Finds the files of equal content in a bucket of files of one size by comparing ever larger parts
 * of them. The search holds classes of files still tied; at each stage same_part_groups divides a
 * class by one part and split() records the outcome. Once every class of the stage is recorded,
 * the pieces become the new classes and the next stage begins. finish() runs this loop to its end,
 * and groups() then gives the classes in a stable order.
 */
#include "duplicates/bucket_search.h"

#include <algorithm>
#include <utility>

namespace dustora::duplicates {

namespace {

std::vector<std::vector<std::size_t>> fingerprint_groups(const std::vector<Candidate>& files,
                                                         FilePart part, const ReadPlan& plan,
                                                         ReadAdvice* advice) {
    std::vector<std::optional<std::string>> prints(files.size());
    PrintGroups by_print;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (advice != nullptr)
            advice->reading(i);
        prints[i] = part_fingerprint(files[i], part, plan.stop, plan.tally, plan.unread);
        // A file without a fingerprint joins no group and so drops out of the search.
        if (prints[i])
            by_print.add(*prints[i], i);
    }
    return std::move(by_print).shared();
}

}  // namespace

// Later stages read only files that are still tied, so the whole content comes last.
std::vector<FilePart> stages_for(std::uint64_t size) {
    if (size <= START_BYTES)
        return {FilePart::start};
    if (size <= PARTIAL_BYTES)
        return {FilePart::start, FilePart::head};
    return {FilePart::start, FilePart::head, FilePart::tail, FilePart::whole};
}

std::vector<std::vector<std::size_t>> same_part_groups(const std::vector<Candidate>& files,
                                                       FilePart part, const ReadPlan& plan) {
    // The first file's size stands for all: `files` must not be empty and must hold files of one
    // size.
    const std::uint64_t part_bytes = part_range(part, files.front().seen.size).second;
    // Comparing the bytes gives the groups fingerprints would, reading each
    // file once and hashing nothing: side by side for a few files (a part of
    // 64 KiB or less in one read per file, with one file open at a time), or
    // one after another in memory.
    if (files.size() <= plan.compared_together) {
        const std::size_t block =
            part == FilePart::whole ? COMPARE_BLOCK_BYTES : static_cast<std::size_t>(part_bytes);
        // Parts that all fit the window are asked for at once; larger ones
        // are left to the system's own read-ahead.
        if (files.size() * part_bytes <= ADVICE_WINDOW_BYTES)
            ReadAdvice(files, part, ADVICE_WINDOW_BYTES).reading(0);
        return equal_content_groups(files, plan.stop, block, part, plan.tally, plan.unread);
    }
    // Too much to hold in memory at once, so only the fingerprints are kept.
    if (files.size() * part_bytes > plan.read_whole_bytes) {
        ReadAdvice advice(files, part, ADVICE_WINDOW_BYTES);
        return fingerprint_groups(files, part, plan, &advice);
    }
    ReadAdvice(files, part, plan.read_whole_bytes).reading(0);
    return equal_content_groups(files, plan.stop, static_cast<std::size_t>(part_bytes), part,
                                plan.tally, plan.unread);
}

BucketSearch::BucketSearch(const SizeBucket& bucket)
    : size_(bucket.size), files_(_unique_files(bucket.files)), stages_(stages_for(bucket.size)) {
    // Without this first class there is no stage to run and groups() is empty.
    if (compared()) {
        tied_.emplace_back();
        for (std::size_t i = 0; i < files_.size(); ++i)
            tied_[0].members.push_back(i);
    }
}

std::optional<FilePart> BucketSearch::next_stage() const {
    if (tied_.empty() || stage_ >= stages_.size())
        return std::nullopt;
    return stages_[stage_];
}

std::vector<Candidate> BucketSearch::files_of(const Tied& tied) const {
    std::vector<Candidate> files;
    for (const std::size_t i : tied.members)
        files.push_back(files_[i]);
    return files;
}

// Must be called once for each class of a stage, with `index` referring to the classes as they
// stood when the stage began. The numbers in `groups` are positions in files_of(), translated here
// to positions in files_. A file in no group is dropped, and no group may be empty.
void BucketSearch::split(std::size_t index, const std::vector<std::vector<std::size_t>>& groups) {
    const Tied& t = tied_[index];
    // The part that first decides the head of a file names its class.
    const FilePart part = stages_[stage_];
    const bool names_head_class =
        part == FilePart::head || (part == FilePart::start && size_ <= START_BYTES);
    for (const auto& group : groups) {
        Tied piece{{}, t.head_class};
        for (const std::size_t k : group)
            piece.members.push_back(t.members[k]);
        std::sort(piece.members.begin(), piece.members.end());
        if (names_head_class)
            piece.head_class = piece.members.front();
        split_.push_back(std::move(piece));
    }
    // tied_ is replaced only after the last class, so indexes stay valid throughout the stage.
    if (++classes_recorded_ < tied_.size())
        return;
    tied_ = std::exchange(split_, {});
    classes_recorded_ = 0;
    ++stage_;
}

void BucketSearch::finish(const ReadPlan& plan) {
    while (const auto part = next_stage()) {
        // The count is taken beforehand because the last split() replaces tied_. If one class
        // became three, a live count would go on to split the new classes by the old part.
        const std::size_t classes = tied_.size();
        for (std::size_t i = 0; i < classes; ++i)
            split(i, same_part_groups(files_of(tied_[i]), *part, plan));
    }
}

std::vector<std::vector<Candidate>> BucketSearch::groups() const {
    std::vector<Tied> decided = tied_;
    // Classes with the same head stay together. With {0,5} and {2,7} of head class 0 and {1,3} of
    // head class 1, the order is {0,5}, {2,7}, {1,3}; the first members alone would put {1,3}
    // between the other two.
    std::stable_sort(decided.begin(), decided.end(), [](const Tied& a, const Tied& b) {
        return std::pair(a.head_class, a.members.front()) <
               std::pair(b.head_class, b.members.front());
    });
    std::vector<std::vector<Candidate>> out;
    for (const Tied& t : decided) {
        out.emplace_back();
        for (const std::size_t i : t.members)
            out.back().push_back(files_[i]);
    }
    return out;
}

}  // namespace dustora::duplicates
