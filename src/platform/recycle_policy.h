#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dustora::platform {

// How a drive's Recycle Bin treats what it is given, as its settings say
// (Windows keeps them per volume): turned off, so a "move" destroys the item
// at once, or limited to a size, so a larger item is destroyed instead.
struct RecyclePolicy {
    bool bin_off = false;
    std::optional<std::uint64_t> max_bytes;
};

// Why a mount point, or a folder with one inside it, is never moved to the
// bin: what is mounted there is not the user's to throw away with the folder
// it hangs in.
inline constexpr const char* MOUNT_POINT_REFUSED =
    "هذا العنصر نقطة تركيب لقرص او مجلد، فلا يمكن نقله الى سلة المهملات";
inline constexpr const char* HOLDS_MOUNT_REFUSED =
    "في هذا المجلد نقطة تركيب لقرص او مجلد، فلا ينقل الى سلة المهملات ومعه ما ركب فيه";

// Why the bin would destroy an item of `item_bytes` instead of keeping it
// (the message the user reads); nothing when it takes the item.
std::optional<std::string> recycle_refusal(const RecyclePolicy& policy, std::uint64_t item_bytes);

}  // namespace dustora::platform
