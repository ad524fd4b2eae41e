#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cleaner/item_action.h"

namespace dustora::cli {

// `dustora-cli trash PATH...` and `dustora-cli delete --yes PATH...`: each
// item moved to the Recycle Bin or deleted for good by the window's own
// rules (protected items refused, system items only with `allow_system`).
int items_command(const std::vector<std::string>& paths, cleaner::ItemAction action,
                  bool allow_system, std::ostream& out, std::ostream& err);

// `dustora-cli empty-bin`: empties the Recycle Bin, every trash folder of the user.
int empty_bin_command(std::ostream& out);

// `dustora-cli junk`: the junk tab's rows with their keys and sizes;
// `dustora-cli junk --clean [KEY...]`: cleans those rows, or every row that
// is cleaned (not the downloads, which are only reviewed) and the bin.
int junk_command(bool clean, const std::vector<std::string>& keys, std::ostream& out);

}  // namespace dustora::cli
