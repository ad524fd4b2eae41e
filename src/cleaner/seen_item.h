#pragma once

#include <optional>
#include <string>

#include "cleaner/gate.h"
#include "core/environment.h"
#include "platform/listing.h"

namespace dustora::cleaner {

// Acts on the item `path` names only while it is the one `expected`
// describes (what a search saw of it): opened once through the gate,
// compared with `expected`, judged, and acted on through that opened
// folder. `opened` receives the entry as it was opened, when it was.
ActionOutcome act_on_seen_item(const std::string& path, const ExpectedEntry& expected,
                               ItemAction action, bool allow_system, const Environment& env,
                               const ItemRules& rules, platform::DirEntry* opened = nullptr);

}  // namespace dustora::cleaner
