// A watch's changes gathered into the folders to scan again: fed in order,
// through the watch seam, as tables.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "scan/change_gather.h"
#include "scan/follow_job.h"

using namespace dustora::scan;
using dustora::platform::FolderChange;
using dustora::platform::WatchReach;
using Kind = FolderChange::Kind;
using Batch = ChangeGather::Batch;

// Each row feeds its changes to a fresh gather in order and compares the one batch that comes out.
// The second part, on a gather of its own, checks the period between batches.
TEST(ChangeGather, FoldersOnceNoneInsideAnotherAtMostOnceAPeriod) {
    struct Case {
        const char* name;
        std::vector<FolderChange> changes;
        Batch batch;
    };
    // Folders come out in the order they were first asked for, except that a folder arriving later
    // replaces those it holds: /r/a/b, /r/c, /r/a leaves /r/c, /r/a. The flag beside them is true
    // only where a change was lost, and the folders already gathered are still given.
    const std::vector<Case> cases = {
        {"the same change seen twice",
         {{Kind::entries, "/r/a"}, {Kind::entries, "/r/a"}},
         {{"/r/a"}, false}},
        {"inside one asked for",
         {{Kind::entries, "/r/a"}, {Kind::entries, "/r/a/b"}, {Kind::gone, "/r/a/b/c"}},
         {{"/r/a"}, false}},
        {"holding some asked for",
         {{Kind::entries, "/r/a/b"}, {Kind::entries, "/r/c"}, {Kind::entries, "/r/a"}},
         {{"/r/c", "/r/a"}, false}},
        {"beside, sharing its first letters",
         {{Kind::entries, "/r/a"}, {Kind::entries, "/r/ab"}},
         {{"/r/a", "/r/ab"}, false}},
        {"a folder gone", {{Kind::gone, "/r/a"}}, {{"/r/a"}, false}},
        {"changes lost", {{Kind::entries, "/r/a"}, {Kind::lost, ""}}, {{"/r/a"}, true}},
    };
    // Times are passed in by hand, so nothing here sleeps. The first take is due even at the
    // clock's zero: no earlier batch may be assumed.
    const auto t0 = ChangeGather::Clock::time_point{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeGather gather(std::chrono::milliseconds(500), dustora::paths::Style::posix);
        for (const FolderChange& change : c.changes)
            gather.add(change);
        EXPECT_EQ(gather.take(t0), c.batch);
        // Five seconds is ten periods, so an empty answer here can only mean that nothing was left
        // to take.
        EXPECT_EQ(gather.take(t0 + std::chrono::seconds(5)), std::nullopt) << "all taken";
    }
    // A burst: one batch, then nothing until the period has passed.
    ChangeGather gather(std::chrono::milliseconds(500), dustora::paths::Style::posix);
    gather.add({Kind::entries, "/r/a"});
    ASSERT_TRUE(gather.take(t0));
    // The repeats must collapse into one folder. The take at 499 ms is refused without losing
    // them, and the one at 500 ms gets them: the period's end is inclusive.
    for (int i = 0; i < 100000; ++i)
        gather.add({Kind::entries, "/r/a"});
    EXPECT_EQ(gather.take(t0 + std::chrono::milliseconds(499)), std::nullopt);
    EXPECT_EQ(gather.take(t0 + std::chrono::milliseconds(500)), (Batch{{"/r/a"}, false}));
}

namespace {

// Gives the changes of each wait in turn, then none; counts what was followed.
class ScriptedWatch : public dustora::platform::FolderWatch {
  public:
    // The job owns the watch, so the list of followed folders is shared with the test, which reads
    // it after the run.
    ScriptedWatch(WatchReach reach, std::deque<std::vector<FolderChange>> waits,
                  std::shared_ptr<std::vector<std::string>> followed)
        : reach_(reach), waits_(std::move(waits)), followed_(std::move(followed)) {}
    WatchReach follow(const std::vector<std::string>& folders, std::size_t) override {
        followed_->insert(followed_->end(), folders.begin(), folders.end());
        return reach_;
    }
    // Returns at once whatever time it is given. When the script runs out it gives empty waits, so
    // the job keeps turning until its stop flag is set.
    std::vector<FolderChange> wait(std::chrono::milliseconds) override {
        if (waits_.empty())
            return {};
        std::vector<FolderChange> changes = std::move(waits_.front());
        waits_.pop_front();
        return changes;
    }

  private:
    WatchReach reach_;
    std::deque<std::vector<FolderChange>> waits_;
    std::shared_ptr<std::vector<std::string>> followed_;
};

struct Followed {
    std::vector<FollowMessage> messages;
    std::vector<std::string> followed;
};

// Runs a follow job over `waits`, its clock a step of 100 ms a wait, until
// `steps` waits have passed.
Followed follow(WatchReach reach, std::deque<std::vector<FolderChange>> waits, int steps) {
    auto q = std::make_shared<FollowQueue>();
    auto stop = std::make_shared<dustora::StopFlag>(false);
    auto followed = std::make_shared<std::vector<std::string>>();
    FollowJob job({"/r", "/r/a"}, q, stop,
                  std::make_unique<ScriptedWatch>(reach, std::move(waits), followed));
    int step = 0;
    // The job's clock is replaced by a counter: with 12 steps it reads 100, 200, up to 1200 ms,
    // and the reading of the last step raises the stop flag. The job thus ends by itself on this
    // thread, with no real waiting.
    job.now = [&] {
        if (++step >= steps)
            stop->store(true);
        return FollowJob::Clock::time_point{} + step * std::chrono::milliseconds(100);
    };
    job.run();
    Followed run{{}, *followed};
    while (auto m = q->take())
        run.messages.push_back(std::move(*m));
    return run;
}

}  // namespace

// With one clock reading a wait, the first batch goes out at 100 ms. The changes of the second
// wait are held until 600 ms, and the folder gone in the seventh wait (700 ms) is held until 1100
// ms, just inside the 12 steps. With the reach told first, that makes four messages.
TEST(FollowJob, TellsItsReachThenBatchesAtMostTwiceASecond) {
    const Followed run = follow(WatchReach::all,
                                {{{Kind::entries, "/r/a"}},
                                 {{Kind::entries, "/r/a"}, {Kind::entries, "/r"}},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {{Kind::gone, "/r/a"}}},
                                12);
    ASSERT_EQ(run.messages.size(), 4u);
    EXPECT_EQ(std::get<FollowReach>(run.messages[0]).reach, WatchReach::all);
    EXPECT_EQ(std::get<FollowChanges>(run.messages[1]).folders, std::vector<std::string>{"/r/a"});
    // The next changes wait for the half second after the first batch; /r
    // holds /r/a, so it alone is scanned again.
    EXPECT_EQ(std::get<FollowChanges>(run.messages[2]).folders, std::vector<std::string>{"/r"});
    EXPECT_EQ(std::get<FollowChanges>(run.messages[3]).folders, std::vector<std::string>{"/r/a"})
        << "half a second after the one before";
    EXPECT_EQ(run.followed.front(), "/r");

    const Followed none = follow(WatchReach::none, {{{Kind::entries, "/r/a"}}}, 5);
    ASSERT_EQ(none.messages.size(), 1u) << "a watch that reaches nothing ends at once";
    EXPECT_EQ(std::get<FollowReach>(none.messages[0]).reach, WatchReach::none);

    // A limited reach is told like a full one, and the job still goes on to pass changes along.
    const Followed limited = follow(WatchReach::limited, {{{Kind::entries, "/r/a"}}}, 5);
    ASSERT_EQ(limited.messages.size(), 2u);
    EXPECT_EQ(std::get<FollowReach>(limited.messages[0]).reach, WatchReach::limited);
    EXPECT_EQ(std::get<FollowChanges>(limited.messages[1]).folders,
              std::vector<std::string>{"/r/a"});
}
