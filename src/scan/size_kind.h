#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scan/scan_result.h"

namespace dustora::scan {

// Which of a result's two sizes a view counts by: the files' length, every
// name of a file counted, or the space they take on disk.
enum class SizeKind { length, on_disk };

using FolderTotals = std::unordered_map<std::string, std::uint64_t>;

// Whether the result carries disk sizes; one built without them (an older
// one) is read by length whatever is asked.
bool has_disk_sizes(const ScanResult& result);

// Whether the space on disk is worth telling beside the length: the two
// differ by more than a tenth of the length.
bool worth_telling_both(std::uint64_t length, std::uint64_t on_disk);

// Every visited folder's total by `kind`.
const FolderTotals& folder_totals(const ScanResult& result, SizeKind kind);

// The largest files, each with its size by `kind`, largest first; ties keep
// the result's order. Which files are listed stays the length's rule.
std::vector<SizedPath> big_files_by(const ScanResult& result, SizeKind kind);

}  // namespace dustora::scan
