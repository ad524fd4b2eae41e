// The window's one job runner: jobs that read stop when asked, a job that
// changes files ends its current item, and closing the window asks first
// while one runs.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/shell/job_runner.h"
#include "fake_ui.h"

#ifndef _WIN32
#include "fixture_tree.h"
#endif

using dustora::StopFlag;
using dustora::app::JobEffect;
using dustora::app::JobRunner;
using namespace std::chrono_literals;

namespace {

// A fake slow job: `items` steps of `step` each, its stop flag tested
// between them. Counts the steps begun and those finished.
struct SlowJob {
    std::shared_ptr<StopFlag> stop = std::make_shared<StopFlag>(false);
    std::shared_ptr<std::atomic<int>> begun = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> finished = std::make_shared<std::atomic<int>>(0);

    std::function<void()> work(int items, std::chrono::milliseconds step) const {
        return [stop = stop, begun = begun, finished = finished, items, step] {
            for (int i = 0; i < items && !stop->load(); ++i) {
                ++*begun;
                std::this_thread::sleep_for(step);
                ++*finished;
            }
        };
    }
};

}  // namespace

TEST(JobRunner, ReadingJobsStopWithinTheGraceAndOneThatCannotIsLetGo) {
    JobRunner runner;
    SlowJob scan;
    SlowJob search;
    // Ten minutes of work each, unless stopped.
    ASSERT_TRUE(runner.start(JobEffect::reads, scan.stop, scan.work(60000, 10ms)));
    ASSERT_TRUE(runner.start(JobEffect::reads, search.stop, search.work(60000, 10ms)));
    // A job with no stop flag, held until the test lets it end.
    auto held = std::make_shared<std::atomic<bool>>(true);
    ASSERT_TRUE(runner.start(JobEffect::reads, nullptr, [held] {
        while (held->load())
            std::this_thread::sleep_for(1ms);
    }));
    while (*scan.begun == 0 || *search.begun == 0)
        std::this_thread::yield();
    EXPECT_EQ(runner.running(JobEffect::reads), 3u);

    // Both stoppable jobs ended within 100 ms; only the held one is left.
    EXPECT_EQ(runner.stop_all(100ms), 1u);
    EXPECT_TRUE(scan.stop->load());
    EXPECT_EQ(*scan.begun, *scan.finished);
    EXPECT_LT(*scan.finished, 60000);
    held->store(false);
}

TEST(JobRunner, StoppingChangesLetsTheCurrentItemEndAndStartsNoOther) {
    JobRunner runner;
    SlowJob cleaning;
    SlowJob scan;
    ASSERT_TRUE(runner.start(JobEffect::changes, cleaning.stop, cleaning.work(1000, 30ms)));
    ASSERT_TRUE(runner.start(JobEffect::reads, scan.stop, scan.work(60000, 10ms)));
    while (*cleaning.begun == 0)
        std::this_thread::yield();
    EXPECT_EQ(runner.running(JobEffect::changes), 1u);
    EXPECT_EQ(runner.running(JobEffect::reads), 1u);

    runner.stop(JobEffect::changes);
    while (runner.running(JobEffect::changes) > 0)
        std::this_thread::sleep_for(1ms);
    // No item was cut off, and none began after the stop.
    EXPECT_EQ(*cleaning.begun, *cleaning.finished);
    EXPECT_LT(*cleaning.finished, 1000);
    // The reading job was not asked to stop by it.
    EXPECT_FALSE(scan.stop->load());
    EXPECT_EQ(runner.running(JobEffect::reads), 1u);
}

TEST(JobRunner, EndedJobsAreJoinedAndNotCounted) {
    JobRunner runner;
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i)
        runner.run(JobEffect::reads, nullptr, [&ran] { ++ran; });
    while (ran < 20)
        std::this_thread::yield();
    // Each marks itself ended just after its work; the runner joins them.
    for (int tries = 0; tries < 1000 && runner.running(JobEffect::reads) > 0; ++tries)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(runner.running(JobEffect::reads), 0u);
    EXPECT_EQ(runner.stop_all(0ms), 0u);
}

#ifndef _WIN32
TEST(JobRunner, AJobRunsInPlaceWhenNoThreadCanStart) {
    EXPECT_EQ(dustora::testing::without_threads([] {
                  JobRunner runner;
                  if (runner.start(JobEffect::reads, nullptr, [] {}))
                      return 1;
                  int ran = 0;
                  const auto caller = std::this_thread::get_id();
                  bool here = false;
                  runner.run(JobEffect::reads, nullptr, [&] {
                      ++ran;
                      here = std::this_thread::get_id() == caller;
                  });
                  return ran == 1 && here && runner.running(JobEffect::reads) == 0 ? 0 : 2;
              }),
              0);
}
#endif

TEST(Closing, WhileAJobChangesFilesAsksAndClosesOnlyAfterItEnded) {
    dustora::testing::TestWindow w;
    ASSERT_TRUE(w.show());
    SlowJob cleaning;
    ASSERT_TRUE(w.app.jobs().start(JobEffect::changes, cleaning.stop, cleaning.work(1000, 20ms)));
    SlowJob scan;
    ASSERT_TRUE(w.app.jobs().start(JobEffect::reads, scan.stop, scan.work(60000, 10ms)));

    // Not waiting keeps the window open and every job running.
    w.ui->answers = {false};
    w.app.close();
    ASSERT_FALSE(w.ui->boxes.empty());
    EXPECT_EQ(w.ui->boxes.back().kind, "yes_no");
    EXPECT_TRUE(w.ui->boxes.back().text.startsWith("جاري الحذف، هل تريد الانتظار حتى ينتهي؟"));
    EXPECT_TRUE(w.app.isVisible());
    EXPECT_FALSE(cleaning.stop->load());
    EXPECT_FALSE(scan.stop->load());

    // Waiting: the job is asked to stop after its current item, the window
    // stays until it ended, then closes and stops the reading job.
    w.ui->answers = {true};
    w.app.close();
    EXPECT_TRUE(w.app.isVisible());
    EXPECT_TRUE(cleaning.stop->load());
    const std::size_t asked = w.ui->boxes.size();
    w.app.close();  // a second close while waiting asks nothing more
    EXPECT_EQ(w.ui->boxes.size(), asked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.app.isVisible(); }, 5000));
    EXPECT_LT(*cleaning.finished, 1000);
    EXPECT_EQ(*cleaning.begun, *cleaning.finished);
    EXPECT_TRUE(scan.stop->load());
}

TEST(Closing, WithOnlyReadingJobsStopsThemAtOnce) {
    dustora::testing::TestWindow w;
    ASSERT_TRUE(w.show());
    SlowJob scan;
    ASSERT_TRUE(w.app.jobs().start(JobEffect::reads, scan.stop, scan.work(60000, 10ms)));
    const std::size_t boxes = w.ui->boxes.size();
    w.app.close();
    EXPECT_FALSE(w.app.isVisible());
    EXPECT_EQ(w.ui->boxes.size(), boxes);
    EXPECT_TRUE(scan.stop->load());
    EXPECT_EQ(w.app.jobs().running(JobEffect::reads), 0u);
}
