/*
 * Hashes parts of files with BLAKE2b, or compares their bytes directly, so that files of one size
 * can be sorted into groups of identical content. part_range fixes which bytes a stage covers, and
 * the fingerprints, the side-by-side comparison and the read-ahead advice all take their ranges
 * from it. Tallies and the unread list can be shared between threads, while MetFiles and
 * ReadAdvice keep plain state without a lock, so one object of these serves one thread.
 */
#include "duplicates/fingerprint.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "core/case_fold.h"
#include "core/paths.h"
#include "platform/files.h"
#include "platform/identity.h"

namespace dustora::duplicates {

namespace {

constexpr std::size_t digest_bytes = 16;

std::string hex(const unsigned char* digest) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < digest_bytes; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// Fingerprint of `length` bytes from `offset`, or of everything from there
// to the end when `length` is 0 (read in blocks of `chunk`).
std::optional<std::string> hash_range(const std::string& path,
                                      const std::optional<platform::SeenFile>& seen,
                                      std::uint64_t offset, std::size_t length, std::size_t chunk,
                                      const StopFlag* stop = nullptr,
                                      std::atomic<std::uint64_t>* tally = nullptr) {
    platform::InputFile file = seen ? platform::InputFile(path, *seen) : platform::InputFile(path);
    if (!file.is_open())
        return std::nullopt;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, digest_bytes);
    const std::size_t block = length > 0 ? length : chunk;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(block);
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const auto n = file.read_at(offset, buffer.get(), block);
        if (!n)
            return std::nullopt;
        // Zero bytes mark the end. An empty file gets here at once and takes the digest of no
        // data, so empty files share one fingerprint.
        if (*n == 0)
            break;
        if (tally != nullptr)
            *tally += *n;
        crypto_generichash_update(&state, buffer.get(), *n);
        offset += *n;
        if (length > 0)
            break;  // one single read
    }
    unsigned char digest[digest_bytes];
    crypto_generichash_final(&state, digest, digest_bytes);
    return hex(digest);
}

// The files met so far, by identity, each with the place it was given when
// met first.
class MetFiles {
  public:
    struct Met {
        bool readable = false;               // false when its status cannot be read
        std::optional<std::size_t> earlier;  // the place of the file, when met before
    };
    // Whether `path` names a file met before (and where), else remembers it
    // at `place`. `known` is the identity a walk saw, if any.
    Met meet(const std::string& path, const platform::FileId& known, std::size_t place) {
        // An identity from the walk saves asking the system again; only an unknown one is looked
        // up, and a file whose lookup fails is not remembered.
        const auto id = known.known() ? std::optional(known) : platform::file_identity(path);
        if (!id)
            return {};
        // emplace leaves an existing entry alone, so a later name gets the place of the first: if
        // a key was stored with place 2 and comes back with place 5, the answer is 2 and 5 is not
        // stored.
        const auto remember = [&](auto& places, auto key) -> Met {
            const auto [it, fresh] = places.emplace(std::move(key), place);
            return {true, fresh ? std::nullopt : std::optional(it->second)};
        };
        // An index of 0 is taken to tell no identity, as files sharing it would otherwise count as
        // one; the resolved path, case-folded, is the key instead. The two kinds of key live in
        // separate maps and are not compared with each other.
        if (id->index != 0)
            return remember(ids_, std::pair(id->volume, id->index));
        const auto resolved = platform::resolve_path(path);
        return remember(resolved_paths_, paths::native::case_fold(resolved.value_or(path)));
    }

  private:
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> ids_;
    std::map<std::string, std::size_t> resolved_paths_;
};

}  // namespace

// For 100,000 bytes, start gives {0, 4096}, head {0, 65536} and tail {34464, 65536}, so head and
// tail overlap there. The test against PARTIAL_BYTES keeps the unsigned subtraction from wrapping:
// a file of 50,000 bytes has the tail {0, 50000}, the same bytes as its head.
std::pair<std::uint64_t, std::uint64_t> part_range(FilePart part, std::uint64_t size) {
    switch (part) {
        case FilePart::start:
            return {0, std::min<std::uint64_t>(size, START_BYTES)};
        case FilePart::head:
            return {0, std::min<std::uint64_t>(size, PARTIAL_BYTES)};
        case FilePart::tail:
            return {size > PARTIAL_BYTES ? size - PARTIAL_BYTES : 0,
                    std::min<std::uint64_t>(size, PARTIAL_BYTES)};
        case FilePart::whole:
            break;
    }
    return {0, size};
}

void init_fingerprints() {
    if (sodium_init() < 0)
        throw std::runtime_error("the fingerprint library could not start");
}

std::optional<std::string> _hash_file(const std::string& path, bool partial, std::size_t chunk,
                                      const std::optional<platform::SeenFile>& seen,
                                      const StopFlag* stop) {
    return hash_range(path, seen, 0, partial ? PARTIAL_BYTES : 0, chunk, stop);
}

std::vector<std::string> UnreadFiles::take() {
    const std::lock_guard lock(mutex_);
    // std::unique drops only neighbours that are equal, so the sort has to come first.
    std::sort(paths_.begin(), paths_.end());
    paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
    return std::exchange(paths_, {});
}

std::optional<std::string> part_fingerprint(const Candidate& file, FilePart part,
                                            const StopFlag* stop, ReadTally* tally,
                                            UnreadFiles* unread) {
    const auto [start, length] = part_range(part, file.seen.size);
    // A length of 0 reads to the end, in blocks.
    const std::size_t bounded = part == FilePart::whole ? 0 : static_cast<std::size_t>(length);
    auto print = hash_range(file.path, file.seen, start, bounded, CHUNK_BYTES, stop,
                            tally != nullptr ? &(*tally)[static_cast<std::size_t>(part)] : nullptr);
    // hash_range gives nothing for a stop as well as for a failure, so the flag is looked at
    // again: a file cut short by a stop is not reported as unreadable.
    if (!print && unread != nullptr && (stop == nullptr || !stop->load(std::memory_order_relaxed)))
        unread->add(file.path);
    return print;
}

std::vector<std::vector<std::size_t>> equal_content_groups(const std::vector<Candidate>& files,
                                                           const StopFlag* stop, std::size_t block,
                                                           FilePart part, ReadTally* tally,
                                                           UnreadFiles* unread) {
    struct Member {
        std::size_t index;
        std::unique_ptr<platform::InputFile> file;  // open from its first read to its last
    };
    if (files.empty())
        return {};
    // The range is worked out from the first file alone, so the files must all have its size;
    // `block` must be above 0, or the offset would not advance.
    const auto [start, length] = part_range(part, files.front().seen.size);
    std::vector<std::vector<Member>> classes(1);
    for (std::size_t i = 0; i < files.size(); ++i)
        classes[0].push_back({i, nullptr});
    // A block is read into `incoming`; it is kept only as the first of a new
    // class, to compare the next files with. Buffers go back to `spare`
    // after each class, so a comparison holds one per class it splits into.
    // Buffers are left uninitialised: each is read into before it is compared.
    using Buffer = std::unique_ptr<std::uint8_t[]>;
    std::vector<Buffer> spare;
    const auto buffer = [&] {
        if (spare.empty())
            return std::make_unique_for_overwrite<std::uint8_t[]>(block);
        Buffer b = std::move(spare.back());
        spare.pop_back();
        return b;
    };
    Buffer incoming = buffer();
    std::vector<std::vector<std::size_t>> groups;
    // Each round reads one block of the files still tied. A part of 600 KiB in blocks of 256 KiB
    // takes rounds of 256, 256 and 88 KiB; the last round puts nothing in `next`, so the loop ends
    // before `length - offset` could wrap.
    for (std::uint64_t offset = 0; !classes.empty(); offset += block) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return {};
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block, length - offset));
        const bool last = offset + want >= length;
        std::vector<std::vector<Member>> next;
        for (std::vector<Member>& members : classes) {
            if (members.size() < 2)
                continue;
            std::vector<std::vector<Member>> split;
            std::vector<Buffer> firsts;
            std::vector<std::size_t> lengths;
            for (Member& m : members) {
                if (!m.file) {
                    const Candidate& c = files[m.index];
                    m.file = std::make_unique<platform::InputFile>(c.path, c.seen);
                }
                const auto n = m.file->is_open()
                                   ? m.file->read_at(start + offset, incoming.get(), want)
                                   : std::nullopt;
                if (!n) {
                    // Unreadable: it leaves the search, and is told.
                    if (unread != nullptr)
                        unread->add(files[m.index].path);
                    continue;
                }
                if (tally != nullptr)
                    (*tally)[static_cast<std::size_t>(part)] += *n;
                if (last)
                    m.file.reset();
                // Looks for a class whose first block equals this one. Lengths are compared before
                // the bytes, so memcmp stays within what was read into both buffers.
                std::size_t k = 0;
                while (
                    k < split.size() &&
                    (lengths[k] != *n || std::memcmp(firsts[k].get(), incoming.get(), *n) != 0)) {
                    ++k;
                }
                if (k == split.size()) {
                    split.emplace_back();
                    lengths.push_back(*n);
                    firsts.push_back(std::exchange(incoming, buffer()));
                }
                split[k].push_back(std::move(m));
            }
            for (Buffer& b : firsts)
                spare.push_back(std::move(b));
            for (std::size_t k = 0; k < split.size(); ++k) {
                // A file alone in its class has no twin; it is dropped here and its handle closes
                // with `split`.
                if (split[k].size() < 2)
                    continue;
                // A short read means the file ended early: nothing more to compare.
                if (last || lengths[k] < want) {
                    groups.emplace_back();
                    for (const Member& m : split[k])
                        groups.back().push_back(m.index);
                } else {
                    next.push_back(std::move(split[k]));
                }
            }
        }
        classes = std::move(next);
    }
    // Groups come out in the order the classes split, which may differ from that of their first
    // files: if {0,3,4,5} splits into {0,4} and {3,5} ahead of {1,2}, the sort puts {1,2} second.
    // No file is in two groups, so the first indices settle it.
    std::sort(groups.begin(), groups.end());
    return groups;
}

// `files` is held by reference: the vector must outlive this object and keep its order while it is
// in use.
ReadAdvice::ReadAdvice(const std::vector<Candidate>& files, FilePart part,
                       std::uint64_t window_bytes)
    : files_(files), part_(part), window_bytes_(window_bytes) {}

// Indices are meant to rise. With parts of 64 KiB and a window of 8 MiB, reading(0) asks for files
// 0 to 127; reading(1) takes 64 KiB off the count and asks for file 128.
void ReadAdvice::reading(std::size_t index) {
    if (!platform::InputFile::advice_taken())
        return;
    // Files behind the one being read leave the window. Only those advised were counted, so the
    // loop stops at advised_ and the unsigned total cannot fall below 0.
    for (; reading_ < index && reading_ < advised_; ++reading_)
        advised_bytes_ -= part_range(part_, files_[reading_].seen.size).second;
    reading_ = std::max(reading_, index);
    advised_ = std::max(advised_, index);
    while (advised_ < files_.size()) {
        const Candidate& file = files_[advised_];
        const auto [offset, length] = part_range(part_, file.seen.size);
        // The file being read is asked for whatever its length; the window limits only those after
        // it.
        if (advised_ > index && advised_bytes_ + length > window_bytes_)
            break;
        platform::InputFile input(file.path, file.seen);
        if (input.is_open())
            input.will_read(offset, length);
        // Counted even when the file did not open, because the loop above will take the same
        // length off later.
        advised_bytes_ += length;
        ++advised_;
    }
}

std::vector<Candidate> _unique_files(const std::vector<Candidate>& files) {
    MetFiles met;
    std::vector<Candidate> unique;
    for (const Candidate& file : files) {
        // unique.size() is the index the file gets if it is new, and the place remembered stays
        // right because skipped files are not remembered and nothing is removed from `unique`.
        const MetFiles::Met m = met.meet(file.path, file.seen.id, unique.size());
        if (!m.readable)
            continue;
        if (m.earlier) {
            unique[*m.earlier].other_names.push_back(file.path);
            unique[*m.earlier].other_names.insert(unique[*m.earlier].other_names.end(),
                                                  file.other_names.begin(), file.other_names.end());
        } else {
            unique.push_back(file);
        }
    }
    return unique;
}

}  // namespace dustora::duplicates
