#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fixture_tree.h"

namespace dustora::testing {

FixtureTree::~FixtureTree() {
    // rm copes with trees deeper than PATH_MAX and with unreadable folders.
    const std::string cmd = "chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());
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

namespace {

// Mounts a test makes are its own: in a mount namespace of the test's
// process, so a test running beside it that empties every trash on every
// mount never reaches into them. Where the process cannot have one (threads
// already share its file system), the mounts are made where they are.
void own_mount_namespace() {
    static const bool done = [] {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)done;
}

}  // namespace

BindMount::BindMount(const std::string& source, const std::string& target) : target_(target) {
    own_mount_namespace();
    mounted_ = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount() {
    // Detached, so a folder still open somewhere cannot keep the mount alive
    // under the fixture tree that is removed next.
    if (mounted_)
        umount2(target_.c_str(), MNT_DETACH);
}

TmpfsMount::TmpfsMount(const std::string& target, std::uint64_t bytes) : target_(target) {
    own_mount_namespace();
    mounted_ =
        mount("tmpfs", target.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_)
        umount2(target_.c_str(), MNT_DETACH);
}

namespace {
constexpr long nobody = 65534;
}  // namespace

void run_as(unsigned uid, const std::function<void()>& work) {
    std::thread worker([&work, uid] {
        // The raw system call changes this thread only (glibc's wrapper would
        // change every thread of the process).
        syscall(SYS_setresuid, -1L, static_cast<long>(uid), -1L);
        work();
    });
    worker.join();
}

void run_unprivileged(const std::function<void()>& work) {
    run_as(nobody, work);
}

unsigned private_user_id() {
    // Far above the ids of real and system users; process ids are unique
    // among the processes alive at one time.
    return 0x40000000u + static_cast<unsigned>(getpid());
}

void give_to(const std::string& path, unsigned uid) {
    ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
    if (!std::filesystem::is_symlink(path) && std::filesystem::is_directory(path)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(path))
            ASSERT_EQ(lchown(e.path().c_str(), uid, uid), 0) << e.path();
    }
}

namespace {

// The mount points named in /proc/self/mountinfo (its fifth field, with the
// octal escapes of blanks and backslashes undone).
std::vector<std::string> mount_points() {
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5; ++i)
            fields >> field;
        std::string point;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size()) {
                point += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                point += field[i];
            }
        }
        points.push_back(point);
    }
    return points;
}

// The trash folders of the user `uid` at the tops of the mounts: emptying
// the bin as that user empties them all.
std::vector<std::string> mount_trash_folders(unsigned uid) {
    std::vector<std::string> found;
    const std::string id = std::to_string(uid);
    for (const std::string& top : mount_points()) {
        for (const std::string& trash : {"/.Trash-" + id, "/.Trash/" + id}) {
            const std::string folder = (top == "/" ? "" : top) + trash;
            struct stat st {};
            if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                found.push_back(folder);
        }
    }
    return found;
}

// Every trash folder of this user at a mount's top, named in one line.
std::string own_mount_trash_text() {
    std::string text;
    for (const std::string& folder : mount_trash_folders(geteuid()))
        text += (text.empty() ? "" : ", ") + folder;
    return text;
}

}  // namespace

void with_own_bin(const FixtureTree& t, const std::vector<std::string>& owned,
                  const std::function<void()>& work) {
    if (geteuid() != 0) {
        // No user of its own can be made without root: the work would empty
        // this user's real trash folders on the mounts along with the
        // fixture's, so it runs only where they have none.
        if (const std::string held = own_mount_trash_text(); !held.empty()) {
            ADD_FAILURE() << "run as root: emptying the bin here would empty " << held;
            return;
        }
        return work();
    }
    const unsigned uid = private_user_id();
    for (const std::string& rel : owned)
        give_to(t.path(rel), uid);
    run_as(uid, work);
}

void hide_roots_trash_folders() {
    if (geteuid() != 0) {
        if (const std::string held = own_mount_trash_text(); !held.empty())
            throw std::runtime_error("run as root: the window's tests would empty " + held);
        return;
    }
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw std::runtime_error("no mount namespace of its own to hide root's trash in");
    for (const std::string& folder : mount_trash_folders(0)) {
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0)
            throw std::runtime_error("could not cover " + folder);
    }
}

int without_threads(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0) {
            const unsigned uid = dustora::testing::private_user_id();
            if (setgid(uid) != 0 || setuid(uid) != 0)
                _exit(100);
        }
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(101);
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void give_to_unprivileged(const std::string& path) {
    give_to(path, nobody);
}

}  // namespace dustora::testing
