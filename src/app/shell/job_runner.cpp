#include "app/shell/job_runner.h"

#include <algorithm>
#include <system_error>

namespace dustora::app {

JobRunner::~JobRunner() {
    stop_all(std::chrono::milliseconds(100));
}

bool JobRunner::start(JobEffect effect, std::shared_ptr<StopFlag> stop,
                      std::function<void()> work) {
    const std::lock_guard lock(jobs_->mutex);
    jobs_->reap_ended();
    Job& job = jobs_->list.emplace_back(Job{effect, std::move(stop), {}, false});
    try {
        // The lock held here keeps the worker from marking its entry ended
        // before the entry holds it.
        job.worker = std::thread([jobs = jobs_, &job, work = std::move(work)] {
            work();
            const std::lock_guard done(jobs->mutex);
            job.ended = true;
            jobs->ended.notify_all();
        });
    } catch (const std::system_error&) {
        jobs_->list.pop_back();
        return false;
    }
    return true;
}

void JobRunner::run(JobEffect effect, std::shared_ptr<StopFlag> stop,
                    const std::function<void()>& work) {
    if (!start(effect, std::move(stop), work))
        work();
}

std::size_t JobRunner::running(JobEffect effect) {
    const std::lock_guard lock(jobs_->mutex);
    jobs_->reap_ended();
    return jobs_->count(effect);
}

void JobRunner::stop(JobEffect effect) {
    const std::lock_guard lock(jobs_->mutex);
    for (Job& job : jobs_->list) {
        if (job.effect == effect && job.stop)
            job.stop->store(true);
    }
}

std::size_t JobRunner::stop_all(std::chrono::milliseconds grace) {
    std::unique_lock lock(jobs_->mutex);
    for (Job& job : jobs_->list) {
        if (job.stop)
            job.stop->store(true);
    }
    jobs_->ended.wait_for(lock, grace, [&] {
        jobs_->reap_ended();
        return jobs_->list.empty();
    });
    // A worker still running holds only shared copies of what it uses and
    // the list it marks itself ended in: it is let go, so that closing the
    // window never waits on a job that cannot be stopped.
    for (Job& job : jobs_->list) {
        if (job.worker.joinable())
            job.worker.detach();
    }
    return jobs_->list.size();
}

void JobRunner::Jobs::reap_ended() {
    for (auto it = list.begin(); it != list.end();) {
        if (it->ended) {
            if (it->worker.joinable())
                it->worker.join();
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t JobRunner::Jobs::count(JobEffect effect) const {
    return static_cast<std::size_t>(std::count_if(
        list.begin(), list.end(), [effect](const Job& job) { return job.effect == effect; }));
}

}  // namespace dustora::app
