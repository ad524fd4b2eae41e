#pragma once

// Running the system's own report tools (Windows: powercfg, vssadmin), whose
// figures no file tells. Only to read a report: nothing run here changes
// anything.

#include <chrono>
#include <optional>
#include <string>

namespace dustora::platform {

// The standard output of `command_line`, a tool of the system found on its
// search path, as UTF-8 (console tools write in the console's code page),
// when it ends with status 0 within `limit`; nothing otherwise, and a tool
// still running then is ended. POSIX has no such tools: always nothing.
std::optional<std::string> run_report(const std::string& command_line,
                                      std::chrono::milliseconds limit);

// Whether this process runs with an administrator's rights (Windows: an
// elevated token; POSIX: root).
bool runs_as_administrator();

}  // namespace dustora::platform
