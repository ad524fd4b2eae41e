#pragma once

#include <optional>
#include <string>

#include "platform/opened_folder.h"

namespace dustora::cleaner {

class FreedBytes;

// Deletes the item `name` of an opened folder for good, never following a
// link: a link, given or met inside the tree (a mount point too), is removed
// as a link or stops the removal, and nothing beyond it is touched. Stops at
// the first item it cannot remove, keeping what went before, and answers
// that failure's text; nothing when everything went. No attribute is
// changed first, so a read-only file fails. `freed`, when given, hears
// every entry that went.
std::optional<std::string> delete_permanently(const platform::OpenedFolder& folder,
                                              const std::string& name, FreedBytes* freed = nullptr);

}  // namespace dustora::cleaner
