/*
 * Keeps the bytes and disk space that folders hold in each category. The entries lie in one list,
 * and folders_ maps a folder to a packed reference, its first entry and their count, made by ref()
 * and read by first_of() and count_of(). Forgetting a folder leaves its entries in place and adds
 * them to dropped_; compact() later rebuilds the list and the references together. holders_ counts
 * the kept entries of each key, and holds() answers from it.
 */
#include "scan/folder_categories.h"

#include <algorithm>
#include <utility>

namespace dustora::scan {

FolderCategories::FolderCategories(std::vector<std::string> keys, const std::vector<Own>& own)
    : keys_(std::move(keys)), holders_(keys_.size(), 0) {
    std::vector<FolderSpaces::Space> refs;
    // A sixteenth to spare, as in FolderSpaces.
    entries_.reserve(own.size() + own.size() / 16);
    for (std::size_t i = 0; i < own.size();) {
        std::size_t end = i;
        // Entries of one folder must be adjacent in own: folders A, A, B give the references (0,
        // 2) and (2, 1).
        for (; end < own.size() && own[end].folder == own[i].folder; ++end) {
            entries_.push_back({own[end].key, own[end].bytes, own[end].disk});
            ++holders_[own[end].key];
        }
        refs.emplace_back(own[i].folder, ref(i, end - i));
        i = end;
    }
    folders_ = FolderSpaces(refs);
}

std::uint32_t FolderCategories::key_place(const std::string& key) {
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    if (found != keys_.end())
        return static_cast<std::uint32_t>(found - keys_.begin());
    keys_.push_back(key);
    holders_.push_back(0);
    return static_cast<std::uint32_t>(keys_.size() - 1);
}

std::vector<FolderCategories::Held> FolderCategories::take(
    const std::vector<std::string_view>& folders) {
    std::vector<Held> held(keys_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k)
        held[k].key = keys_[k];
    for (const std::uint64_t taken : folders_.take(folders)) {
        for (std::size_t i = first_of(taken); i < first_of(taken) + count_of(taken); ++i) {
            held[entries_[i].key].bytes += entries_[i].bytes;
            held[entries_[i].key].disk += entries_[i].disk;
        }
        drop(taken);
    }
    // Only after the loop, as moving the entries would leave the references still to be read
    // pointing wrong.
    compact();
    return held;
}

void FolderCategories::drop(std::uint64_t r) {
    for (std::size_t i = first_of(r); i < first_of(r) + count_of(r); ++i)
        --holders_[entries_[i].key];
    dropped_ += count_of(r);
}

void FolderCategories::merge(const FolderCategories& other) {
    // Their entries follow ours, their keys by our places; a folder kept on
    // both sides leaves its old entries behind.
    std::vector<std::uint32_t> places;
    for (const std::string& key : other.keys_)
        places.push_back(key_place(key));
    // With 10 entries here, their reference (2, 3) becomes (12, 3).
    const std::size_t shift = entries_.size();
    for (const Entry& e : other.entries_)
        entries_.push_back({places[e.key], e.bytes, e.disk});
    // Only kept ones count: what `other` forgot stays in its list unused.
    other.folders_.for_each([&](std::uint64_t r) {
        for (std::size_t i = first_of(r); i < first_of(r) + count_of(r); ++i)
            ++holders_[places[other.entries_[i].key]];
    });
    // The entries other had dropped were copied too, so they count as dropped here as well.
    dropped_ += other.dropped_;
    folders_.merge(
        other.folders_, [&](std::uint64_t r) { return ref(first_of(r) + shift, count_of(r)); },
        [&](std::uint64_t old) { drop(old); });
    compact();
}

bool FolderCategories::holds(std::string_view key) const {
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    // A key stays listed after its last entry is dropped, since entries refer to keys by place.
    return found != keys_.end() && holders_[static_cast<std::size_t>(found - keys_.begin())] > 0;
}

void FolderCategories::compact() {
    // The list is rewritten only once more than half of it is dropped: of 10 entries, 5 dropped
    // still wait and 6 do not.
    if (dropped_ * 2 < entries_.size() + 1)
        return;
    std::vector<Entry> kept;
    kept.reserve(entries_.size() - dropped_);
    folders_.rewrite([&](std::uint64_t r) {
        const std::size_t first = kept.size();
        kept.insert(kept.end(), entries_.begin() + static_cast<std::ptrdiff_t>(first_of(r)),
                    entries_.begin() + static_cast<std::ptrdiff_t>(first_of(r) + count_of(r)));
        return ref(first, count_of(r));
    });
    entries_ = std::move(kept);
    dropped_ = 0;
}

}  // namespace dustora::scan
