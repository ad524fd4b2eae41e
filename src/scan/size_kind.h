#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/scan_result.h"

namespace dustora::scan {

// Which of a result's two sizes a view counts by: the files' length, every
// name of a file counted, or the space they take on disk.
enum class SizeKind { length, on_disk };

// Whether the result carries disk sizes; one built without them (an older
// one) is read by length whatever is asked.
bool has_disk_sizes(const ScanResult& result);

// Whether the space on disk is worth telling beside the length: the two
// differ by more than a tenth of the length.
bool worth_telling_both(std::uint64_t length, std::uint64_t on_disk);

// A visited folder's total by `kind`; nothing for a folder the scan did not
// count.
std::optional<std::uint64_t> folder_total(const ScanResult& result, SizeKind kind,
                                          const std::string& path);

// The largest files, each with its size by `kind`, largest first; ties keep
// the result's order. Which files are listed stays the length's rule.
std::vector<SizedPath> big_files_by(const ScanResult& result, SizeKind kind);

}  // namespace dustora::scan
