#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <variant>

#include "core/message_queue.h"

namespace dustora::cli {

// Runs `work` on a worker thread, hands each `Progress` message to
// `on_progress` as it arrives, and returns the first other message, the
// final one, once the worker has ended.
template <typename Progress, typename Message>
Message run_to_final(std::function<void()> work, MessageQueue<Message>& queue,
                     const std::function<void(const Progress&)>& on_progress) {
    std::thread worker(std::move(work));
    for (;;) {
        auto message = queue.take_for(std::chrono::milliseconds(100));
        if (!message)
            continue;
        if (const auto* progress = std::get_if<Progress>(&*message)) {
            on_progress(*progress);
            continue;
        }
        worker.join();
        return std::move(*message);
    }
}

}  // namespace dustora::cli
