#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/paths.h"

namespace dustora::app {

// The items a deletion removed, asked whether a path went with them: a
// removed item itself, or anything inside a removed folder. Windows paths
// ignore letter case and the kind of slash; POSIX paths are compared as they
// are, since a Linux file system tells /data/Ab from /data/ab.
class RemovedPaths {
  public:
    explicit RemovedPaths(const std::vector<std::string>& removed,
                          paths::Style style = paths::native_style);

    bool gone(const std::string& path) const;

  private:
    paths::Style style_;
    std::unordered_set<std::string> folded_;
};

}  // namespace dustora::app
