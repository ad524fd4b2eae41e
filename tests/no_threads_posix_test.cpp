// Work that asks the system for a thread when the system gives none: the
// case runs in a child process that may start no thread at all (as root, the
// child takes a user of its own first, since root is not held to the limit).
#include <gtest/gtest.h>

#include <functional>

#include "core/worker_control.h"
#include "fixture_tree.h"

TEST(NoThreads, StartingOneIsRefusedNotFatal) {
    EXPECT_EQ(
        dustora::testing::without_threads([] { return dustora::start_detached([] {}) ? 1 : 0; }),
        0);
}
