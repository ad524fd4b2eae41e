// Work that asks the system for a thread when the system gives none: the
// case runs in a child process that may start no thread at all (as root, the
// child takes a user of its own first, since root is not held to the limit).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/worker_control.h"
#include "fixture_tree.h"

namespace {

// The exit status of `work` run in a child that can start no thread.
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

}  // namespace

TEST(NoThreads, StartingOneIsRefusedNotFatal) {
    EXPECT_EQ(without_threads([] { return dustora::start_detached([] {}) ? 1 : 0; }), 0);
}
