#pragma once

// The folder tree's last row under its root, "مساحة لا تظهر في المجلدات",
// with the parts of the used space the files do not explain as its
// children. Its rows stand for no item: they are never opened or deleted.

#include <optional>
#include <string>
#include <vector>

#include "scan/unexplained_part.h"

class QTreeWidgetItem;

namespace dustora::app {

// The details path of the row of part `index`, or of the group row when
// `index` is the number of parts. No path holds a zero byte, so no item on
// disk is ever taken for one.
std::string unexplained_key(std::size_t index);
// The index a key stands for; nothing for any other path.
std::optional<std::size_t> unexplained_index(const std::string& key);

// The part a key's row explains: a part, or the group row's sum.
std::optional<scan::UnexplainedPart> part_for_key(const std::vector<scan::UnexplainedPart>& parts,
                                                  const std::string& key);

// Adds the group row and its parts' rows as the last child of `root`;
// nothing when there are no parts.
void add_unexplained_rows(QTreeWidgetItem* root, const std::vector<scan::UnexplainedPart>& parts);

// The key of an unexplained row; nothing for any other row.
std::optional<std::string> unexplained_row_key(const QTreeWidgetItem* row);

}  // namespace dustora::app
