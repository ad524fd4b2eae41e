// The Recycle Bin's own settings decide whether a move keeps the item: the
// move is refused before the shell could destroy it.
#include <gtest/gtest.h>

#include "platform/recycle_policy.h"

using dustora::platform::recycle_refusal;
using dustora::platform::RecyclePolicy;

TEST(RecyclePolicy, AnItemTheBinWouldDestroyIsRefused) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    struct Case {
        RecyclePolicy policy;
        std::uint64_t bytes;
        bool refused;
    };
    const Case cases[] = {
        {{}, 50 * 1024 * MiB, false},               // no limit known: the bin takes it
        {{false, 100 * MiB}, 100 * MiB, false},     // exactly the limit
        {{false, 100 * MiB}, 100 * MiB + 1, true},  // one byte over
        {{false, 0}, 1, true},                      // a bin of no size keeps nothing
        {{true, std::nullopt}, 0, true},            // bin turned off
        {{true, 100 * MiB}, 1, true},
    };
    for (const Case& c : cases) {
        const auto refusal = recycle_refusal(c.policy, c.bytes);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.bytes;
        if (refusal) {
            EXPECT_NE(refusal->find("نهائيا"), std::string::npos) << *refusal;
        }
    }
    EXPECT_NE(recycle_refusal({true, std::nullopt}, 0), recycle_refusal({false, 0}, 1));
}
