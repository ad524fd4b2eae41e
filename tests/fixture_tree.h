#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace dustora::testing {

inline constexpr std::uint64_t MiB = 1024 * 1024;

// `top` joined with a relative path written with "/", each step by the
// native path rules (backslashes on Windows); `top` itself for "". For
// paths that need not exist.
std::string native_join(const std::string& top, const std::string& rel);

// A scratch folder tree under the system's temporary folder, removed at the end.
class FixtureTree {
  public:
    FixtureTree();
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // The root's path text, without a trailing separator.
    const std::string& root() const { return root_; }
    // root() joined with a relative path written with "/" (the platform's
    // separators on Windows).
    std::string path(const std::string& rel) const;

    void folder(const std::string& rel) const;
    // A file of `size` bytes; large sizes are sparse, so they cost no disk space.
    void file(const std::string& rel, std::uint64_t size) const;
    void symlink(const std::string& target, const std::string& rel) const;
    // POSIX only: a chain of `depth` nested folders named `name` below the root, created
    // folder by folder so the path may exceed PATH_MAX; a file of `size` bytes
    // named "bottom.bin" lies in the last one. Returns the last folder's path.
    std::string chain(const std::string& name, int depth, std::uint64_t size) const;

  private:
    std::string root_;
};

// POSIX only: a bind mount of `source` onto `target` (both existing), undone
// at the end. mounted() is false where the test may not mount (no root, or a
// container without the right); tests then skip.
class BindMount {
  public:
    BindMount(const std::string& source, const std::string& target);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted() const { return mounted_; }

  private:
    std::string target_;
    bool mounted_ = false;
};

// POSIX only: a tmpfs of `bytes` mounted on `target` (an existing folder),
// undone at the end; mounted() as for BindMount.
class TmpfsMount {
  public:
    TmpfsMount(const std::string& target, std::uint64_t bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }

  private:
    std::string target_;
    bool mounted_ = false;
};

// POSIX only: runs `work` on a thread whose own credentials are those of an unprivileged
// user, so permission bits deny access even when the tests run as root.
void run_unprivileged(const std::function<void()>& work);
// POSIX only, as root: makes `path` and everything below it belong to that user.
void give_to_unprivileged(const std::string& path);

// POSIX only: a user id that no other process of the machine runs as, made of
// this process's id. Every trash folder of a user on every mount counts in
// that user's Recycle Bin, so a test that measures or empties the whole bin
// as root would share it with every other test (and program) running as root.
unsigned private_user_id();
// POSIX only: runs `work` on a thread whose own credentials are those of `uid`.
void run_as(unsigned uid, const std::function<void()>& work);
// POSIX only, as root: makes `path` and everything below it belong to `uid`.
void give_to(const std::string& path, unsigned uid);
// POSIX only. The Recycle Bin is every trash folder of the user on every
// mount, so as root it holds what every other test (and program) running as
// root put in the root volume's trash. A test that measures or empties the
// whole bin runs `work` as a user of its own instead (as root), owning the
// fixture's `owned` folders ("" for the whole tree). Without root it runs as
// this user only when they have no trash folder at a mount's top, and else
// fails the test.
void with_own_bin(const FixtureTree& t, const std::vector<std::string>& owned,
                  const std::function<void()>& work);
// POSIX only, as root, before any thread starts: moves the process into a
// mount namespace of its own in which root's trash folder on every mount is
// covered by an empty tmpfs. Window tests empty the bin as the process's own
// user, and the bin of root is every `.Trash-0` and `.Trash/0` of the machine.
// Without root it throws when this user has such a trash folder.
void hide_roots_trash_folders();
// POSIX only: the exit status of `work` run in a child process that can
// start no thread (as root, under a user of its own, as root is not held to
// the limit); 128 and the signal when it was killed.
int without_threads(const std::function<int()>& work);

}  // namespace dustora::testing
