#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/poll.h"

using namespace dustora::app;
using namespace std::chrono_literals;

namespace {

struct Step {
    static constexpr std::string_view kind = "step";
    int n = 0;
};
struct End {
    static constexpr std::string_view kind = "end";
};
using Queue = dustora::MessageQueue<std::variant<Step, End>>;

// Handlers that write down what they were given; End is the last kind.
auto recorder(std::vector<std::string>& seen) {
    return dustora::Overloaded{
        [&seen](const Step& s) {
            seen.push_back("step " + std::to_string(s.n));
            return Polling::go_on;
        },
        [&seen](const End&) {
            seen.push_back("end");
            return Polling::done;
        },
    };
}

}  // namespace

// Messages reach their handlers in the order posted, across readings, and
// the last kind ends polling: what follows it stays in the queue.
TEST(Poll, InOrderUntilTheLastKind) {
    QObject context;
    auto q = std::make_shared<Queue>();
    std::vector<std::string> seen;
    q->post(Step{1});
    poll(&context, q, 5ms, recorder(seen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 2000));
    q->post(Step{2});
    q->post(End{});
    q->post(Step{3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(seen, (std::vector<std::string>{"step 1", "step 2", "end"}));
    EXPECT_TRUE(q->take().has_value()) << "the message after the last kind is left unread";
}

// A queue a newer task replaced, or whose window is gone, is never read.
TEST(Poll, AReplacedQueueOrAGoneContextIsNotRead) {
    struct Case {
        const char* name;
        bool replaced;
        bool context_gone;
    };
    for (const Case c : {Case{"replaced", true, false}, Case{"context gone", false, true}}) {
        auto context = std::make_unique<QObject>();
        auto q = std::make_shared<Queue>();
        auto current = q;
        std::vector<std::string> seen;
        poll(context.get(), q, 5ms, recorder(seen), [&current, q] { return current == q; });
        if (c.replaced)
            current = std::make_shared<Queue>();
        if (c.context_gone)
            context.reset();
        q->post(Step{1});
        QTest::qWait(60);
        EXPECT_TRUE(seen.empty()) << c.name;
        EXPECT_TRUE(q->take().has_value()) << c.name;
    }
}

// A queue named by a function is read wherever it points at each reading;
// a message that is no variant goes to the one handler; poll_now reads at once.
TEST(Poll, AQueueNamedAtEachReadingAndPlainMessages) {
    QObject context;
    auto first = std::make_shared<Queue>();
    auto held = first;
    std::vector<std::string> seen;
    poll(
        &context, [&held] { return held; }, 5ms, recorder(seen));
    held = std::make_shared<Queue>();
    held->post(End{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 2000));
    EXPECT_EQ(seen, std::vector<std::string>{"end"});

    auto plain = std::make_shared<dustora::MessageQueue<int>>();
    plain->post(7);
    int got = 0;
    poll_now(&context, plain, 5ms, [&got](int n) {
        got = n;
        return Polling::done;
    });
    EXPECT_EQ(got, 7) << "read before any timer ran";
}
