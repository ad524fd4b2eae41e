#include "fixture_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace dustora::testing {

FixtureTree::FixtureTree() {
    std::string pattern = (fs::temp_directory_path() / "dustora-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    // Readable by everyone, so tests that drop privileges can still enter it.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

FixtureTree::~FixtureTree() {
    // rm copes with trees deeper than PATH_MAX and with unreadable folders.
    const std::string cmd = "chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());
}

std::string FixtureTree::path(const std::string& rel) const {
    return rel.empty() ? root_ : root_ + "/" + rel;
}

void FixtureTree::folder(const std::string& rel) const {
    fs::create_directories(path(rel));
}

void FixtureTree::file(const std::string& rel, std::uint64_t size) const {
    const fs::path p = path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, size);
}

void FixtureTree::symlink(const std::string& target, const std::string& rel) const {
    fs::create_symlink(target, path(rel));
}

std::string FixtureTree::chain(const std::string& name, int depth, std::uint64_t size) const {
    int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = root_;
    for (int i = 0; i < depth; ++i) {
        if (mkdirat(fd, name.c_str(), 0755) != 0) {
            throw std::runtime_error("mkdirat failed");
        }
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        path += "/" + name;
    }
    const int file = openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int rc = ftruncate(file, static_cast<off_t>(size));
    close(file);
    close(fd);
    if (file < 0 || rc != 0) {
        throw std::runtime_error("creating the bottom file failed");
    }
    return path;
}

void run_unprivileged(const std::function<void()>& work) {
    std::thread worker([&work] {
        // The raw system call changes this thread only (glibc's wrapper would
        // change every thread of the process).
        constexpr long nobody = 65534;
        syscall(SYS_setresuid, -1L, nobody, -1L);
        work();
    });
    worker.join();
}

}  // namespace dustora::testing
