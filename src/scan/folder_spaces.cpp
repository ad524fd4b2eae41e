#include "scan/folder_spaces.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace dustora::scan {

namespace {

// Marks a forgotten folder; no folder takes this much.
constexpr std::uint64_t forgotten = std::numeric_limits<std::uint64_t>::max();

// FNV-1a, independent of the library's string hash that gives the other half.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

}  // namespace

FolderSpaces::Entry FolderSpaces::key_of(std::string_view path) {
    return {std::hash<std::string_view>{}(path), fnv1a(path), 0};
}

FolderSpaces::FolderSpaces(const std::vector<Space>& spaces) {
    add_all(spaces.data(), spaces.data() + spaces.size());
}

FolderSpaces::FolderSpaces(std::initializer_list<Space> spaces) {
    add_all(spaces.begin(), spaces.end());
}

void FolderSpaces::add_all(const Space* begin, const Space* end) {
    entries_.reserve(static_cast<std::size_t>(end - begin));
    for (const Space* space = begin; space != end; ++space) {
        Entry e = key_of(space->first);
        e.bytes = space->second == forgotten ? forgotten - 1 : space->second;
        entries_.push_back(e);
    }
    std::stable_sort(entries_.begin(), entries_.end(), before);
    // A path given twice keeps its last space, as assigning to a map would.
    std::vector<Entry> unique;
    unique.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (!unique.empty() && unique.back().high == e.high && unique.back().low == e.low)
            unique.back() = e;
        else
            unique.push_back(e);
    }
    entries_ = std::move(unique);
    kept_ = entries_.size();
}

const FolderSpaces::Entry* FolderSpaces::entry(std::string_view path) const {
    const Entry key = key_of(path);
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), key, before);
    if (found == entries_.end() || found->high != key.high || found->low != key.low ||
        found->bytes == forgotten)
        return nullptr;
    return &*found;
}

FolderSpaces::Entry* FolderSpaces::entry(std::string_view path) {
    return const_cast<Entry*>(std::as_const(*this).entry(path));
}

std::optional<std::uint64_t> FolderSpaces::find(std::string_view path) const {
    const Entry* e = entry(path);
    return e ? std::optional(e->bytes) : std::nullopt;
}

std::uint64_t FolderSpaces::at(std::string_view path) const {
    const Entry* e = entry(path);
    if (!e)
        throw std::out_of_range("no such folder: " + std::string(path));
    return e->bytes;
}

bool FolderSpaces::lower(std::string_view path, std::uint64_t bytes) {
    Entry* e = entry(path);
    if (!e)
        return false;
    e->bytes = e->bytes > bytes ? e->bytes - bytes : 0;
    return true;
}

bool FolderSpaces::set(std::string_view path, std::uint64_t bytes) {
    Entry* e = entry(path);
    if (!e)
        return false;
    e->bytes = bytes == forgotten ? forgotten - 1 : bytes;
    return true;
}

void FolderSpaces::merge(const FolderSpaces& other) {
    // Both lists are sorted by digest: one pass, the other's entry first.
    std::vector<Entry> merged;
    merged.reserve(entries_.size() + other.entries_.size());
    auto mine = entries_.begin();
    for (const Entry& theirs : other.entries_) {
        if (theirs.bytes == forgotten)
            continue;
        while (mine != entries_.end() && before(*mine, theirs))
            merged.push_back(*mine++);
        if (mine != entries_.end() && !before(theirs, *mine))
            ++mine;  // the same folder: theirs replaces it
        merged.push_back(theirs);
    }
    merged.insert(merged.end(), mine, entries_.end());
    entries_ = std::move(merged);
    kept_ = static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return e.bytes != forgotten; }));
}

void FolderSpaces::erase(std::string_view path) {
    if (Entry* e = entry(path)) {
        e->bytes = forgotten;
        --kept_;
    }
}

bool FolderSpaces::operator==(const FolderSpaces& other) const {
    const auto kept = [](const std::vector<Entry>& entries) {
        std::vector<Entry> out;
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                     [](const Entry& e) { return e.bytes != forgotten; });
        return out;
    };
    const std::vector<Entry> mine = kept(entries_);
    const std::vector<Entry> theirs = kept(other.entries_);
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                      [](const Entry& a, const Entry& b) {
                          return a.high == b.high && a.low == b.low && a.bytes == b.bytes;
                      });
}

}  // namespace dustora::scan
