#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "core/message_queue.h"

namespace dustora::cli {

// Runs `work` on a worker thread, hands each message of `progress_kind` to
// `on_progress` as it arrives, and returns the first other message, the
// final one, once the worker has ended (the optional is never empty).
template <typename Payload>
std::optional<Message<Payload>> run_to_final(std::function<void()> work, MessageQueue<Payload>& queue,
                              std::string_view progress_kind,
                              const std::function<void(const Payload&)>& on_progress) {
    std::thread worker(std::move(work));
    for (;;) {
        auto message = queue.take_for(std::chrono::milliseconds(100));
        if (!message)
            continue;
        if (message->kind == progress_kind) {
            on_progress(message->payload);
            continue;
        }
        worker.join();
        return message;
    }
}

}  // namespace dustora::cli
