#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace dustora {

using StopFlag = std::atomic<bool>;

// What a worker reports when it ends on a failure that says nothing of itself.
inline constexpr const char* UNKNOWN_FAILURE = "خطأ غير معروف";

// What a worker reports when the system gives it no thread to run on.
inline constexpr const char* NO_WORKER_TEXT =
    "تعذر بدء العمل في الخلفية: لم يسمح النظام بخيط عمل جديد، فالذاكرة غير كافية او البرامج "
    "المفتوحة كثيرة";

// Starts `work` on a thread that is never joined; false, and `work` not run,
// when the system cannot start one (no memory left for its stack, or too many
// threads), so the caller reports it instead of the program ending there.
template <typename Work>
bool start_detached(Work&& work) {
    try {
        std::thread(std::forward<Work>(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// What a background engine is steered by: the stop flag the UI thread sets
// and the engine tests, and the clock its progress throttle reads (tests
// replace it).
struct WorkerControl {
    using Clock = std::chrono::steady_clock;

    std::shared_ptr<StopFlag> stop;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

    bool stopped() const { return stop->load(std::memory_order_relaxed); }
};

}  // namespace dustora
