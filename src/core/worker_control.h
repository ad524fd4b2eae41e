#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace dustora {

using StopFlag = std::atomic<bool>;

// What a worker reports when it ends on a failure that says nothing of itself.
inline constexpr const char* UNKNOWN_FAILURE = "خطأ غير معروف";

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
