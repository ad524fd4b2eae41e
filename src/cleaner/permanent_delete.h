#pragma once

#include <optional>
#include <string>

namespace dustora::cleaner {

// Deletes a file, a link or a folder tree for good, never following a link:
// a link, given or met inside the tree (a mount point too), is removed as a
// link or stops the removal, and nothing beyond it is touched. Stops at the
// first item it cannot remove, keeping what went before, and answers that
// failure's text; nothing when everything went. No attribute is changed first,
// so a read-only file fails.
std::optional<std::string> delete_permanently(const std::string& path);

}  // namespace dustora::cleaner
