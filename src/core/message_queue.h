#pragma once

#include <chrono>
#include <condition_variable>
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
        {
            std::lock_guard lock(mutex_);
            items_.push_back({std::move(kind), std::move(payload)});
        }
        posted_.notify_one();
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

    // Like take(), but waits up to `timeout` for a message to arrive; for
    // callers without an event loop of their own.
    std::optional<Message<Payload>> take_for(std::chrono::milliseconds timeout) {
        {
            std::unique_lock lock(mutex_);
            posted_.wait_for(lock, timeout, [this] { return !items_.empty(); });
        }
        return take();
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message<Payload>> items_;
};

}  // namespace dustora
