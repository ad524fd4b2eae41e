// The freedesktop.org Trash keeps a cache of the sizes of the folders in its
// files/ (`directorysizes`: one line per folder, "SIZE MTIME NAME" with the
// name percent-encoded). After an emptying the lines of the items that
// stayed are kept, so a file manager need not measure them again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/opened_folder_impl.h"
#include "platform/recycle_bin.h"

namespace dustora::platform {

namespace {

constexpr const char* sizes_name = "directorysizes";
// Far beyond a line per item of any trash: a larger file is not the cache.
constexpr off_t largest_cache = 64 << 20;

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The name a line is about, decoded; empty when the line is not one.
std::string line_name(const std::string& line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos)
        return {};
    std::string name;
    for (std::size_t i = second + 1; i < line.size(); ++i) {
        if (line[i] == '%' && i + 2 < line.size() && hex_value(line[i + 1]) >= 0 &&
            hex_value(line[i + 2]) >= 0) {
            name += static_cast<char>(hex_value(line[i + 1]) * 16 + hex_value(line[i + 2]));
            i += 2;
        } else {
            name += line[i];
        }
    }
    return name.find('/') == std::string::npos ? name : std::string();
}

std::string read_whole(int fd, off_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool write_whole(int fd, const std::string& bytes) {
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0)
            return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void trim_directory_sizes(const TrashFolder& trash) {
    const int folder = OpenedFolderAccess::impl(trash.folder).fd.get();
    const posix::Fd in(openat(folder, sizes_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!in.valid() || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    std::string kept;
    if (st.st_size <= largest_cache) {
        const std::string lines = read_whole(in.get(), st.st_size);
        for (std::size_t from = 0; from < lines.size();) {
            std::size_t end = lines.find('\n', from);
            end = end == std::string::npos ? lines.size() : end;
            const std::string line = lines.substr(from, end - from);
            const std::string name = line_name(line);
            if (!name.empty() && name != "." && name != ".." && trash.files.item(name))
                kept += line + "\n";
            from = end + 1;
        }
    }
    if (kept.empty()) {
        unlinkat(folder, sizes_name, 0);
        return;
    }
    // Written beside it and renamed over it, so a reader sees one or the other.
    const std::string staged = std::string(sizes_name) + ".dustora-" + std::to_string(getpid());
    const posix::Fd out(
        openat(folder, staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return;
    if (!write_whole(out.get(), kept) || renameat(folder, staged.c_str(), folder, sizes_name) != 0)
        unlinkat(folder, staged.c_str(), 0);
}

}  // namespace dustora::platform
