/*
 * Sorts Windows error codes into the platform-neutral SystemFailure kinds through one stateless
 * switch, so that several codes with the same meaning for a caller share one answer. For example,
 * 32 (ERROR_SHARING_VIOLATION) and 33 (ERROR_LOCK_VIOLATION) both give in_use.
 */
#include <windows.h>

#include "platform/system_errors.h"

namespace dustora::platform {

SystemFailure failure_kind(long code) {
    // The ERROR_ constants are plain Win32 codes. An HRESULT that wraps one, such as 0x80070005
    // for access denied, is not unwrapped and ends in the default.
    switch (static_cast<DWORD>(code)) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return SystemFailure::denied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return SystemFailure::not_found;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY:
        case ERROR_USER_MAPPED_FILE:
            return SystemFailure::in_use;
        case ERROR_WRITE_PROTECT:
            return SystemFailure::read_only;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return SystemFailure::disk_full;
        case ERROR_DIR_NOT_EMPTY:
            return SystemFailure::not_empty;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return SystemFailure::exists;
        // Despite its name, ERROR_BUFFER_OVERFLOW is the system's code for a file name that is too
        // long.
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return SystemFailure::name_too_long;
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_CANT_ACCESS_FILE:
            return SystemFailure::link_not_followed;
        // ERROR_DIRECTORY means that the directory name is invalid, as when a file is named where
        // a folder is needed.
        case ERROR_DIRECTORY:
            return SystemFailure::not_a_folder;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_FILE_CORRUPT:
            return SystemFailure::device_error;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES:
            return SystemFailure::no_memory;
        case ERROR_TOO_MANY_OPEN_FILES:
            return SystemFailure::too_many_open;
        case ERROR_NOT_SAME_DEVICE:
            return SystemFailure::other_device;
        case ERROR_RETRY:
        case ERROR_OPERATION_ABORTED:
            return SystemFailure::try_again;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
        case ERROR_BAD_PATHNAME:
            return SystemFailure::invalid;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return SystemFailure::not_supported;
        // Takes each code not listed above, including 0 (ERROR_SUCCESS), so call this only after a
        // failure.
        default:
            return SystemFailure::other;
    }
}

}  // namespace dustora::platform
