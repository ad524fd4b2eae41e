/*
 * Opens a regular file for reading by offset and tells where it lies on disk. Both constructors go
 * through open, which sets the handle and size only after all its checks pass; otherwise is_open
 * stays false. Reads and read-ahead advice are clipped to the size taken at that moment, so bytes
 * appended later are not seen.
 */
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/files.h"
#include "platform/identity.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

InputFile::InputFile(const std::string& path) {
    open(path, nullptr);
}

InputFile::InputFile(const std::string& path, const SeenFile& seen) {
    open(path, &seen);
}

void InputFile::open(const std::string& path, const SeenFile* seen) {
    // O_NONBLOCK: opening a FIFO would wait for a writer, a device for its
    // hardware; neither is read, but the open must not hang on the way.
    const posix::PathAt at = posix::path_at(path);
    if (!at.valid)
        return;
    posix::Fd fd(openat(at.dirfd, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct statx st {};
    // The status comes from the descriptor, so the file checked is the one that will be read,
    // whatever happens to its path. Fd closes it on each early return.
    if (!fd.valid() || !posix::stat_at(fd.get(), "", AT_EMPTY_PATH, st) || !S_ISREG(st.stx_mode))
        return;
    if (seen != nullptr) {
        // The size must match in any case; the identity is compared only when the earlier look had
        // one.
        if (st.stx_size != seen->size || (seen->id.known() && posix::file_id(st) != seen->id))
            return;
    }
    size_ = st.stx_size;
    // From here the destructor closes the descriptor, not fd.
    handle_ = fd.release();
    posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
    if (handle_ >= 0)
        close(handle_);
}

bool InputFile::is_open() const {
    return handle_ >= 0;
}

std::optional<std::size_t> InputFile::read_at(std::uint64_t offset, std::uint8_t* buffer,
                                              std::size_t size) {
    if (offset >= size_)
        return 0;
    // With a size of 1000, a request for 256 bytes at offset 900 becomes 100. The check above
    // keeps the subtraction from wrapping.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    // A signal may interrupt pread before it reads anything, so EINTR tries again. Fewer bytes
    // than asked for may still come back.
    for (;;) {
        const ssize_t n = pread(handle_, buffer, size, static_cast<off_t>(offset));
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return std::nullopt;
    }
}

bool InputFile::advice_taken() {
    return true;
}

void InputFile::will_read(std::uint64_t offset, std::uint64_t length) {
    if (offset < size_)
        posix_fadvise(handle_, static_cast<off_t>(offset),
                      static_cast<off_t>(std::min(length, size_ - offset)), POSIX_FADV_WILLNEED);
}

std::optional<std::uint64_t> InputFile::disk_position() const {
    // One extent is all it takes: the first one, where reading starts.
    alignas(struct fiemap)
        std::byte request[sizeof(struct fiemap) + sizeof(struct fiemap_extent)]{};
    auto* map = reinterpret_cast<struct fiemap*>(request);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 1;
    if (ioctl(handle_, FS_IOC_FIEMAP, map) != 0)
        return std::nullopt;
    // No mapped extent, as in an empty file, gives 0; nullopt means the query itself failed.
    return map->fm_mapped_extents == 0 ? 0 : map->fm_extents[0].fe_physical;
}

std::optional<FileId> file_identity(const std::string& path) {
    struct statx st {};
    // Flags 0 follow a link at the end of the path, unlike InputFile::open, which refuses it.
    if (!posix::stat_path(path, 0, st))
        return std::nullopt;
    return posix::file_id(st);
}

}  // namespace dustora::platform
