#pragma once

// The failures the system reports, in Arabic: one list of kinds, one
// sentence for each, and each platform's own codes mapped onto the kinds, so
// a reason in a report, in the command line's JSON and in the window reads
// the same on both platforms, and never as the system's English text.

#include <exception>
#include <string>
#include <system_error>

namespace dustora::platform {

enum class SystemFailure {
    denied,
    not_found,
    in_use,
    read_only,
    disk_full,
    not_empty,
    exists,
    name_too_long,
    link_not_followed,
    not_a_folder,
    is_a_folder,
    device_error,
    no_memory,
    too_many_open,
    other_device,
    try_again,
    invalid,
    not_supported,
    other,
};

// The kind of a failure code of this platform: errno on POSIX, the code of
// GetLastError on Windows.
SystemFailure failure_kind(long code);

// The sentence for a kind; for `other`, it names the code.
std::string failure_sentence(SystemFailure failure, long code);

// The sentence for a failure code of this platform: how every system error
// reaches a report.
std::string system_error_text(long code);

// The kind of a portable error condition (the errno values of C++).
SystemFailure condition_kind(const std::error_condition& condition);

// What a worker reports for an exception: the sentence of a system failure
// or of memory running out, else the exception's own text.
std::string exception_text(const std::exception& failure);

}  // namespace dustora::platform
