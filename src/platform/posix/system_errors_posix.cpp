#include "platform/system_errors.h"

namespace dustora::platform {

// The codes of POSIX are the portable errno values themselves.
SystemFailure failure_kind(long code) {
    return condition_kind(std::error_condition(static_cast<int>(code), std::generic_category()));
}

}  // namespace dustora::platform
