#pragma once

// Starting one of the program's own helpers with an administrator's rights,
// which the user grants at the system's prompt.

#include <cstdint>
#include <string>
#include <vector>

#include "core/worker_control.h"

namespace dustora::platform {

enum class ElevatedEnd {
    exited,              // it ran and ended with `exit_code`
    refused,             // the user said no at the prompt
    not_started,         // the system could not start it
    stopped,             // `stop` was set: the wait ended, the helper was left to end alone
    not_on_this_system,  // this system has no such prompt
};

struct ElevatedRun {
    ElevatedEnd end = ElevatedEnd::not_on_this_system;
    std::uint32_t exit_code = 0;
    std::string reason;  // why it did not start, as the system says it
};

// Runs `program` with `arguments` elevated and waits until it ends or `stop`
// is set, looking at `stop` every tenth of a second. A helper running with
// more rights than this process cannot be ended from here, so a stop only
// ends the wait.
ElevatedRun run_elevated(const std::string& program, const std::vector<std::string>& arguments,
                         const StopFlag& stop);

// A command line the C runtime splits back into exactly `arguments`:
// quotes and the backslashes before them escaped, so "C:\" stays "C:\".
std::string command_line(const std::vector<std::string>& arguments);

}  // namespace dustora::platform
