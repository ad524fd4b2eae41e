#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "core/message_queue.h"

namespace dustora::cli {

// Runs `work` on a worker thread, hands each `Progress` message to
// `on_progress` as it arrives, and returns the first other message, the
// final one, once the worker has ended. When the system cannot start a
// thread (no memory left for its stack, or too many threads), the work runs
// on this thread, which only waits for it anyway, and its messages are read
// after it.
template <typename Progress, typename Message>
Message run_to_final(const std::function<void()>& work, MessageQueue<Message>& queue,
                     const std::function<void(const Progress&)>& on_progress) {
    std::optional<std::thread> worker;
    try {
        worker.emplace(work);
    } catch (const std::system_error&) {
        work();
    }
    for (;;) {
        auto message = queue.take_for(std::chrono::milliseconds(100));
        if (!message)
            continue;
        if (const auto* progress = std::get_if<Progress>(&*message)) {
            on_progress(*progress);
            continue;
        }
        if (worker)
            worker->join();
        return std::move(*message);
    }
}

}  // namespace dustora::cli
