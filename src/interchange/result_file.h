#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "scan/scan_result.h"

namespace dustora::interchange {

// A finished scan's result as bytes, for handing it from one process of the
// program to another (the elevated reader of a drive to the window). Every
// field but the reconciled parts, which the receiver works out itself.
// Numbers are 64-bit little-endian; texts are their length, then their bytes.

// Hands `result`'s bytes to `write` in pieces; false as soon as it fails.
bool write_result_file(const scan::ScanResult& result,
                       const std::function<bool(std::string_view)>& write);

// Why a result file was refused.
enum class ResultFileFailure {
    none,
    read_failed,  // the file could not be read
    not_result,   // it does not start as a result file of this version
    truncated,    // it ends inside a field
    too_large,    // a count or a text claims more bytes than the file has, or than any path
    bad_field,  // a value no scan writes: an unknown reason, a repeated folder, bytes after the end
};

// The failure as a sentence, Arabic, for the status line.
std::string_view failure_sentence(ResultFileFailure failure);

struct ResultFileOutcome {
    std::optional<scan::ScanResult> result;  // only when the whole file was read
    ResultFileFailure failure = ResultFileFailure::none;
};

// Reads `size` bytes through `read` (which fills its buffer from an offset
// and returns the count it read, or nothing on failure) without trusting
// them: no count or text may claim more than the bytes left, so memory
// stays within the file's own size.
ResultFileOutcome read_result_file(
    std::uint64_t size,
    const std::function<std::optional<std::size_t>(std::uint64_t, std::uint8_t*, std::size_t)>&
        read);

}  // namespace dustora::interchange
