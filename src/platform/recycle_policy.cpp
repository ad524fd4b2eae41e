/*
 * Checks the bin being off first, then its size limit: with a maximum of 100, 100 bytes pass and
 * 101 are refused; no maximum means no limit.
 */
#include "platform/recycle_policy.h"

namespace dustora::platform {

std::optional<std::string> recycle_refusal(const RecyclePolicy& policy, std::uint64_t item_bytes) {
    if (policy.bin_off)
        return "سلة المهملات متوقفة لهذا القرص، فالنقل اليها يحذف العنصر نهائيا، لذلك لم ينقل";
    if (policy.max_bytes && item_bytes > *policy.max_bytes)
        return "العنصر اكبر مما تتسع له سلة المهملات على هذا القرص، فالنقل اليها يحذفه نهائيا، "
               "لذلك لم ينقل";
    return std::nullopt;
}

}  // namespace dustora::platform
