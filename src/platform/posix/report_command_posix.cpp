/*
 * Answers every report request with nothing, and tells whether root runs it.
 */
#include <unistd.h>

#include "platform/report_command.h"

namespace dustora::platform {

std::optional<std::string> run_report(const std::string&, std::chrono::milliseconds) {
    return std::nullopt;
}

bool runs_as_administrator() {
    // The effective id, so a setuid-root start counts too.
    return geteuid() == 0;
}

}  // namespace dustora::platform
