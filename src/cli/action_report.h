#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cleaner/cleaner.h"
#include "cleaner/gate.h"

namespace dustora::cli {

// The exit statuses of the action verbs.
inline constexpr int all_done = 0;
inline constexpr int not_started = 1;
inline constexpr int some_left = 3;

// What an action verb prints: what was done, refused and failed, the bytes
// it freed and, for the emptying verbs, how many items stayed.
struct ActionReport {
    std::vector<std::string> done;
    std::vector<cleaner::ItemFailure> refused;
    std::vector<cleaner::ItemFailure> failed;
    std::uint64_t freed = 0;
    std::optional<std::uint64_t> remaining;
};

// Records what became of the item at `path` into `report`.
void record(ActionReport& report, const std::string& path, const cleaner::ActionOutcome& outcome);

// Acts on one item as the trash and delete verbs do, into `report`.
void act_into(ActionReport& report, const std::string& path, cleaner::ItemAction action,
              bool allow_system, const Environment& env, const cleaner::ItemRules& rules);

// The report as one JSON object, without a line end.
void write_report(const ActionReport& report, std::ostream& out);

// The verb's exit status for a report written whole.
int status_of(const ActionReport& report);

}  // namespace dustora::cli
