#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dustora {

// A (kind, payload) message posted by a worker thread.
template <typename Payload>
struct Message {
    std::string kind;
    Payload payload;
};

// Thread-safe FIFO shared between one worker and the UI thread. The UI
// thread drains it on a timer; nothing ever blocks on it.
template <typename Payload>
class MessageQueue {
public:
    void post(std::string kind, Payload payload = {}) {
        std::lock_guard lock(mutex_);
        items_.push_back({std::move(kind), std::move(payload)});
    }

    std::optional<Message<Payload>> take() {
        std::lock_guard lock(mutex_);
        std::optional<Message<Payload>> first;
        if (!items_.empty()) {
            first.emplace(std::move(items_.front()));
            items_.pop_front();
        }
        return first;
    }

private:
    std::mutex mutex_;
    std::deque<Message<Payload>> items_;
};

}  // namespace dustora
