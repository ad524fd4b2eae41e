/*
 * Opens a regular file or block device and reads it at chosen offsets. open_volume_source checks
 * the kind, measures the length once and moves the descriptor into a PosixVolume, which keeps its
 * reads inside that length.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/open_at.h"
#include "platform/volume_source.h"

namespace dustora::platform {

namespace {

class PosixVolume final : public VolumeSource {
  public:
    PosixVolume(posix::Fd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    std::uint64_t size() const override { return size_; }

    bool read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
        // Subtracting avoids the wrap that offset + length could have. With size 100 and offset
        // 90, a length of 20 exceeds the 10 left and is refused.
        if (offset > size_ || length > size_ - offset)
            return false;
        while (length > 0) {
            const ssize_t n = pread(fd_.get(), buffer, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the data ended before the measured size. The buffer may already be partly
            // filled when this returns false.
            if (n <= 0)
                return false;
            buffer += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

    void will_read(std::uint64_t offset, std::size_t length) override {
        posix_fadvise(fd_.get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                      POSIX_FADV_WILLNEED);
    }

  private:
    posix::Fd fd_;
    std::uint64_t size_;
};

}  // namespace

// A block device tells its length only by seeking to its end; O_NONBLOCK
// keeps a FIFO given by mistake from waiting for a writer.
std::unique_ptr<VolumeSource> open_volume_source(const std::string& path) {
    posix::Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
        return nullptr;
    // The seek leaves the file position at the end, which does not matter because pread takes its
    // own offset.
    const off_t end = lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
        return nullptr;
    posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<PosixVolume>(std::move(fd), static_cast<std::uint64_t>(end));
}

LocalVolume open_local_ntfs_root(const std::string&) {
    return {};
}

}  // namespace dustora::platform
