// Opening a location in the file manager tells when nothing opened it: the
// desktop opener's exit status counts, not only that it started.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "fixture_tree.h"
#include "platform/shell.h"

TEST(FileManager, TheOpenersExitStatusDecides) {
    dustora::testing::FixtureTree t;
    t.folder("bin");
    t.folder("Downloads");
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const int status : {0, 3, 4}) {
        {
            std::ofstream opener(t.path("bin/xdg-open"));
            opener << "#!/bin/sh\nexit " << status << "\n";
        }
        ASSERT_EQ(chmod(t.path("bin/xdg-open").c_str(), 0755), 0);
        setenv("PATH", (t.path("bin") + ":" + saved).c_str(), 1);
        const auto failure = dustora::platform::show_in_file_manager(t.path("Downloads"));
        setenv("PATH", saved.c_str(), 1);
        if (status == 0) {
            EXPECT_EQ(failure, std::nullopt);
        } else {
            ASSERT_TRUE(failure.has_value()) << status;
            EXPECT_NE(failure->find(std::to_string(status)), std::string::npos) << *failure;
        }
    }
}
