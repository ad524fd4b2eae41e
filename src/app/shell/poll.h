#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/message_queue.h"

namespace dustora::app {

// What a handler makes of the message it was given.
enum class Polling { go_on, done };

namespace detail {
template <typename T>
struct is_variant : std::false_type {};
template <typename... Kinds>
struct is_variant<std::variant<Kinds...>> : std::true_type {};

// A queue given itself, or a function that names the queue at each reading.
template <typename Message>
std::shared_ptr<MessageQueue<Message>> queue_of(
    const std::shared_ptr<MessageQueue<Message>>& queue) {
    return queue;
}
template <typename Source>
auto queue_of(const Source& source) -> decltype(source()) {
    return source();
}
}  // namespace detail

// Hands the waiting messages of `queue` to `handlers` in the order posted:
// a message that is a variant to the handler of its kind through
// std::visit, so a kind without a handler does not compile; any other
// message to `handlers` itself. Stops at the first message its handler says
// was the last (Polling::done), and as soon as `still_current` turns false.
template <typename Message, typename Handlers>
Polling drain(MessageQueue<Message>& queue, Handlers& handlers,
              const std::function<bool()>& still_current) {
    while (still_current()) {
        auto message = queue.take();
        if (!message)
            return Polling::go_on;
        Polling outcome;
        if constexpr (detail::is_variant<Message>::value)
            outcome = std::visit(handlers, *message);
        else
            outcome = handlers(*message);
        if (outcome == Polling::done)
            return Polling::done;
    }
    return Polling::done;
}

// Drains a queue on the window's thread every `period`, the first time one
// period from now, until a handler says its message was the last. `queue`
// is the queue itself, or a function naming it at each reading (for a queue
// a member holds). Polling ends, the queue unread, once `still_current`
// turns false (a newer task replaced the queue) or `context` is destroyed.
template <typename Queue, typename Handlers>
void poll(
    QObject* context, Queue queue, std::chrono::milliseconds period, Handlers handlers,
    std::function<bool()> still_current = [] { return true; }) {
    QTimer::singleShot(
        period, context,
        [context, queue = std::move(queue), period, handlers = std::move(handlers),
         still_current = std::move(still_current)]() mutable {
            if (drain(*detail::queue_of(queue), handlers, still_current) == Polling::go_on) {
                poll(context, std::move(queue), period, std::move(handlers),
                     std::move(still_current));
            }
        });
}

// Drains the queue now, then keeps polling it as poll() does.
template <typename Queue, typename Handlers>
void poll_now(
    QObject* context, Queue queue, std::chrono::milliseconds period, Handlers handlers,
    std::function<bool()> still_current = [] { return true; }) {
    if (drain(*detail::queue_of(queue), handlers, still_current) == Polling::go_on)
        poll(context, std::move(queue), period, std::move(handlers), std::move(still_current));
}

}  // namespace dustora::app
