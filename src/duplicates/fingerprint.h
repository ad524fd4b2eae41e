#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/worker_control.h"
#include "platform/files.h"

namespace dustora::duplicates {

// A file the walk found: its path and what the walk saw of it. Readers open
// only that file (the same identity and size) and never read past that size,
// so a file swapped for a pipe, a device or a link after the walk is left out.
struct Candidate {
    std::string path;
    platform::SeenFile seen;
    std::optional<std::int64_t> modified{};  // as the walk saw it, where it tells
    // The file's other names the walk met (hard links, or a path reached twice).
    std::vector<std::string> other_names{};
};

inline constexpr std::size_t START_BYTES = 4096;
inline constexpr std::size_t PARTIAL_BYTES = 65536;
inline constexpr std::size_t CHUNK_BYTES = 1048576;

// Makes the fingerprint library ready; call once before hashing. Safe to
// call again.
void init_fingerprints();

// BLAKE2b with a 16-byte digest, as 32 lower-case hexadecimal characters, of
// the file's first 64 KiB (`partial`) or its whole content read in blocks of
// `chunk` bytes; nothing when the file cannot be opened or read. With `seen`,
// only the file the walk saw is read, and no further than its size then;
// with `stop`, reading ends between two blocks once it is set (nothing then).
std::optional<std::string> _hash_file(const std::string& path, bool partial = false,
                                      std::size_t chunk = CHUNK_BYTES,
                                      const std::optional<platform::SeenFile>& seen = std::nullopt,
                                      const StopFlag* stop = nullptr);

// Which bytes of a file a stage reads: the first 4 KiB, the first 64 KiB,
// the last 64 KiB or all.
enum class FilePart { start, head, tail, whole };
inline constexpr std::size_t FILE_PARTS = 4;

// The bytes each stage read, by FilePart; shared by the threads of a search.
using ReadTally = std::array<std::atomic<std::uint64_t>, FILE_PARTS>;

// The files a search could not read (open or read refused, or no longer the
// file the walk saw), from any of its threads.
class UnreadFiles {
  public:
    void add(const std::string& path) {
        const std::lock_guard lock(mutex_);
        paths_.push_back(path);
    }
    // Each once, sorted, so that the readers' order never shows.
    std::vector<std::string> take();

  private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

// The fingerprint of `part` of a file; nothing when it cannot be read or
// `stop` is set. The bytes read are added to `tally`, and a file that cannot
// be read to `unread`, when given.
std::optional<std::string> part_fingerprint(const Candidate& file, FilePart part,
                                            const StopFlag* stop = nullptr,
                                            ReadTally* tally = nullptr,
                                            UnreadFiles* unread = nullptr);

// Where `part` of a file of `size` bytes starts, and its length.
std::pair<std::uint64_t, std::uint64_t> part_range(FilePart part, std::uint64_t size);

// Splits files of one size into groups of identical content in `part` of
// them, comparing their bytes side by side: the same groups fingerprints of
// that part give, at the cost of reading alone. Groups hold indices into
// `files`, each group in the given order, groups in the order of their first
// file; files alone in their content or that cannot be read are left out.
// Files are read `block` bytes at a time, each in turn, and each is open
// from its first read to its last: a block as large as the part reads each
// file in one go, one after another, with one file open at a time; smaller
// blocks keep all open, so they are meant for a few files at once.
// Once `stop` is set, reading ends at the next block and no group is given.
inline constexpr std::size_t COMPARE_BLOCK_BYTES = 256 * 1024;
// The bytes read are added to `tally`, and the files that cannot be read to
// `unread`, when given.
std::vector<std::vector<std::size_t>> equal_content_groups(const std::vector<Candidate>& files,
                                                           const StopFlag* stop = nullptr,
                                                           std::size_t block = COMPARE_BLOCK_BYTES,
                                                           FilePart part = FilePart::whole,
                                                           ReadTally* tally = nullptr,
                                                           UnreadFiles* unread = nullptr);

// Asks the system for a part of files a stage is about to read one by one,
// a window of them ahead of the file being read: the disk then serves
// several at once, in the order that suits it, while this thread still reads
// one file at a time. A window holds the file being read and the files after
// it that fit in `window_bytes` with it.
inline constexpr std::uint64_t ADVICE_WINDOW_BYTES = 8 << 20;
class ReadAdvice {
  public:
    ReadAdvice(const std::vector<Candidate>& files, FilePart part, std::uint64_t window_bytes);
    // The file at `index` is read next.
    void reading(std::size_t index);

  private:
    const std::vector<Candidate>& files_;
    const FilePart part_;
    const std::uint64_t window_bytes_;
    std::size_t reading_ = 0;
    std::size_t advised_ = 0;          // files [0, advised_) were asked for
    std::uint64_t advised_bytes_ = 0;  // of files [reading_, advised_)
};

// The files without those that name a file already named earlier (hard
// links, or a path reached twice), by the identity the walk saw where it
// tells one, else by the file's status; a file whose status cannot be read
// goes too. The names dropped join the first one's `other_names`.
std::vector<Candidate> _unique_files(const std::vector<Candidate>& files);

}  // namespace dustora::duplicates
