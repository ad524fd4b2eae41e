#pragma once

#include <chrono>
#include <functional>

namespace dustora::testing {

// How long `work` takes, in milliseconds of the steady clock.
inline double time_ms(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace dustora::testing
