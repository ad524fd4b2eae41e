#include "scan/folder_spaces.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace dustora::scan {

namespace {

// Marks a forgotten folder; no folder takes this much.
constexpr std::uint64_t forgotten = std::numeric_limits<std::uint64_t>::max();

// FNV-1a, independent of the library's string hash that gives the other half.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Without the cast a negative char would be sign-extended and flip the upper 56 bits too.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t storable(std::uint64_t bytes) {
    return bytes == forgotten ? forgotten - 1 : bytes;
}

// Slots for `count` folders, seven tenths full at most.
std::size_t slots_for(std::size_t count) {
    return count + count * 3 / 7 + 16;
}

}  // namespace

FolderSpaces::Entry FolderSpaces::key_of(std::string_view path) {
    Entry e{std::hash<std::string_view>{}(path), fnv1a(path), 0};
    if (vacant(e))
        e.low = 1;  // the mark of an empty slot is no path's
    return e;
}

FolderSpaces::FolderSpaces(const std::vector<Space>& spaces) {
    // With a sixteenth to spare: a folder scanned again grows a little,
    // without the whole table built anew.
    slots_.resize(slots_for(spaces.size() + spaces.size() / 16));
    // A path given twice keeps its last space, as assigning to a map would.
    for (const Space& space : spaces) {
        Entry e = key_of(space.first);
        e.bytes = storable(space.second);
        put(e);
    }
}

FolderSpaces::FolderSpaces(std::initializer_list<Space> spaces)
    : FolderSpaces(std::vector<Space>(spaces)) {}

std::size_t FolderSpaces::place(const Entry& key) const {
    // The digest's low half picks the slot: multiplied into the table's
    // size, so any size spreads it evenly.
    std::size_t i =
        static_cast<std::size_t>((static_cast<unsigned __int128>(key.low) * slots_.size()) >> 64);
    while (!vacant(slots_[i]) && !same(slots_[i], key))
        i = i + 1 == slots_.size() ? 0 : i + 1;
    return i;
}

const FolderSpaces::Entry* FolderSpaces::entry(std::string_view path) const {
    if (slots_.empty())
        return nullptr;
    const Entry& e = slots_[place(key_of(path))];
    return vacant(e) || e.bytes == forgotten ? nullptr : &e;
}

FolderSpaces::Entry* FolderSpaces::entry(std::string_view path) {
    return const_cast<Entry*>(std::as_const(*this).entry(path));
}

void FolderSpaces::put(const Entry& e, const std::function<void(std::uint64_t)>& replaced) {
    // Room for one more always stays, so every probe meets an empty slot.
    if (10 * (used_ + 1) > 7 * slots_.size())
        rebuild(kept_ + 1);
    Entry& slot = slots_[place(e)];
    if (vacant(slot)) {
        ++used_;
        ++kept_;
    } else if (slot.bytes == forgotten) {
        ++kept_;
    } else if (replaced) {
        replaced(slot.bytes);
    }
    slot = e;
}

void FolderSpaces::rebuild(std::size_t count) {
    // Half as many again: room to grow without doubling the table.
    std::vector<Entry> old =
        std::exchange(slots_, std::vector<Entry>(slots_for(count + count / 2)));
    used_ = 0;
    kept_ = 0;
    for (const Entry& e : old) {
        if (!vacant(e) && e.bytes != forgotten)
            put(e);
    }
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
    // The subtraction is unsigned and would wrap: 100 lowered by 30 gives 70, by 130 gives 0.
    e->bytes = e->bytes > bytes ? e->bytes - bytes : 0;
    return true;
}

bool FolderSpaces::set(std::string_view path, std::uint64_t bytes) {
    Entry* e = entry(path);
    if (!e)
        return false;
    e->bytes = storable(bytes);
    return true;
}

void FolderSpaces::erase(std::string_view path) {
    // A second erase of the same path finds nothing here, so kept_ drops once per folder.
    if (Entry* e = entry(path)) {
        e->bytes = forgotten;
        --kept_;
    }
}

std::vector<std::uint64_t> FolderSpaces::take(const std::vector<std::string_view>& paths) {
    std::vector<std::uint64_t> taken;
    for (const std::string_view path : paths) {
        if (Entry* e = entry(path)) {
            taken.push_back(std::exchange(e->bytes, forgotten));
            --kept_;
        }
    }
    return taken;
}

void FolderSpaces::merge(const FolderSpaces& other,
                         const std::function<std::uint64_t(std::uint64_t)>& space_of,
                         const std::function<void(std::uint64_t)>& replaced) {
    for (Entry theirs : other.slots_) {
        if (vacant(theirs) || theirs.bytes == forgotten)
            continue;
        if (space_of)
            theirs.bytes = storable(space_of(theirs.bytes));
        put(theirs, replaced);
    }
}

void FolderSpaces::rewrite(const std::function<std::uint64_t(std::uint64_t)>& space_of) {
    for (Entry& e : slots_) {
        if (!vacant(e) && e.bytes != forgotten)
            e.bytes = storable(space_of(e.bytes));
    }
}

void FolderSpaces::for_each(const std::function<void(std::uint64_t)>& each) const {
    for (const Entry& e : slots_) {
        if (!vacant(e) && e.bytes != forgotten)
            each(e.bytes);
    }
}

bool FolderSpaces::operator==(const FolderSpaces& other) const {
    if (kept_ != other.kept_)
        return false;
    return std::all_of(slots_.begin(), slots_.end(), [&](const Entry& e) {
        if (vacant(e) || e.bytes == forgotten)
            return true;
        const Entry& theirs = other.slots_[other.place(e)];
        return !vacant(theirs) && theirs.bytes == e.bytes;
    });
}

}  // namespace dustora::scan
