#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "core/worker_control.h"

namespace dustora::app {

// Whether a job only reads, or deletes and moves the user's files: closing
// the window stops the first at once and asks before it stops the second.
enum class JobEffect { reads, changes };

// The one place the window's background jobs run: each on a worker this
// runner starts, stops and ends. A job's own stop flag, when it has one, is
// how it is stopped; an engine that changes files tests it between items, so
// stopping one lets its current item finish.
class JobRunner {
  public:
    JobRunner() = default;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;
    // Stops every job and waits a moment for them (see stop_all).
    ~JobRunner();

    // Runs `work` on a worker. False, and `work` not run, when the system
    // gives no thread, so the caller reports it.
    bool start(JobEffect effect, std::shared_ptr<StopFlag> stop, std::function<void()> work);
    // Runs `work` on a worker or, when the system gives none, here: slower,
    // and the caller waits for it, but never different. For jobs whose
    // messages are handled the same either way.
    void run(JobEffect effect, std::shared_ptr<StopFlag> stop, const std::function<void()>& work);

    // The jobs still running, of one effect.
    std::size_t running(JobEffect effect);
    // Asks every job of `effect` to stop, without waiting: each ends after
    // its current item, and one without a stop flag runs to its end.
    void stop(JobEffect effect);
    // Asks every job to stop and waits up to `grace` for them to end; returns
    // how many did not (a job without a stop flag, or one blocked in a system
    // call). Those are let go: the program may end under them.
    std::size_t stop_all(std::chrono::milliseconds grace);

  private:
    struct Job {
        JobEffect effect;
        std::shared_ptr<StopFlag> stop;
        std::thread worker;
        bool ended = false;
    };
    // Shared with every worker, so that one let go by stop_all can still
    // mark itself ended after the runner is gone.
    struct Jobs {
        std::mutex mutex;
        std::condition_variable ended;
        // A list never moves its elements: each worker holds its own entry.
        std::list<Job> list;

        // Joins the jobs that ended; the caller holds the lock.
        void reap_ended();
        std::size_t count(JobEffect effect) const;
    };

    std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();
};

}  // namespace dustora::app
