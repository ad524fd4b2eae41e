#include "platform/elevated.h"

namespace dustora::platform {

// A Linux volume is read by naming it to `dustora-cli scan --ntfs` as
// whoever may read the device; there is no prompt to ask for rights.
ElevatedRun run_elevated(const std::string&, const std::vector<std::string>&, const StopFlag&) {
    return {ElevatedEnd::not_on_this_system, 0, "غير متاح على هذا النظام"};
}

}  // namespace dustora::platform
