#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace dustora {

// Thread-safe FIFO shared between one worker and the UI thread. A message is
// a std::variant of small structs, one per kind, each naming its kind in a
// `kind` constant; the UI thread drains the queue on a timer and dispatches
// with std::visit, so a kind left unhandled does not compile. Nothing ever
// blocks on it.
template <typename Message>
class MessageQueue {
  public:
    void post(Message message) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(message));
        }
        posted_.notify_one();
    }

    std::optional<Message> take() {
        std::lock_guard lock(mutex_);
        std::optional<Message> first;
        if (!items_.empty()) {
            first.emplace(std::move(items_.front()));
            items_.pop_front();
        }
        return first;
    }

    // Like take(), but waits up to `timeout` for a message to arrive; for
    // callers without an event loop of their own.
    std::optional<Message> take_for(std::chrono::milliseconds timeout) {
        {
            std::unique_lock lock(mutex_);
            posted_.wait_for(lock, timeout, [this] { return !items_.empty(); });
        }
        return take();
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message> items_;
};

// The kind a message names itself by.
template <typename... Kinds>
std::string_view kind_of(const std::variant<Kinds...>& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kind; }, message);
}

// One handler per kind for std::visit.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace dustora
