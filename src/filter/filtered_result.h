#pragma once

#include "filter/file_filter.h"
#include "scan/scan_result.h"

namespace dustora::filter {

// A result that counts only what a filter matched, in the shape of a scan's:
// the folders holding a match (the root always) with the matching files'
// totals, the largest matching files of any size (BIG_FILES_KEPT at most),
// the totals and categories of the matches; what could not be read is the
// scan's. It keeps no records and no reconciliation of its own.
scan::ScanResult filtered_result(const scan::ScanResult& result, const FilterOutcome& outcome);

}  // namespace dustora::filter
