#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/paths.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

namespace dustora::scan {

// The items a deletion removed, asked whether a path went with them: a
// removed item itself, or anything inside a removed folder. Windows paths
// ignore letter case and the kind of slash; POSIX paths are compared as they
// are, since a Linux file system tells /data/Ab from /data/ab.
class RemovedPaths {
  public:
    explicit RemovedPaths(const std::vector<std::string>& removed,
                          paths::Style style = paths::native_style);

    bool gone(const std::string& path) const;
    // Whether a removed item lay directly in `folder`.
    bool held(const std::string& folder) const;

  private:
    paths::Style style_;
    std::unordered_set<std::string> folded_;
    std::unordered_set<std::string> parents_;  // folded too
};

// Takes the removed items, and the files inside removed folders, out of the
// result's largest files, and marks their records gone.
void drop_removed_files(ScanResult& result, const RemovedPaths& removed);

// A copy of everything the result holds but its file records, for a view or
// a worker that needs the totals alone: the records are by far its largest part.
ScanResult without_records(const ScanResult& result);

// Forgets each removed folder's own total by `kind` and lowers, by each
// removed item's size, the totals of the folders above it that the scan
// counted, up to the first folder it did not count; a total never goes below
// 0. The totals of folders inside a removed one are left: nothing shows them
// any more.
void subtract_removed_sizes(ScanResult& result, const std::vector<SizedPath>& removed,
                            SizeKind kind = SizeKind::length,
                            paths::Style style = paths::native_style);

}  // namespace dustora::scan
