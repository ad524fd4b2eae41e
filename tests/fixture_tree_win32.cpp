#include "core/paths.h"
#include "fixture_tree.h"
#include "platform/opened_folder.h"

namespace dustora::testing {

// Removed through the program's own remover, which takes "x." and "x " as
// themselves: the standard library's would reach their namesakes instead,
// and never end.
FixtureTree::~FixtureTree() {
    const auto place = paths::item_place(paths::Style::windows, root_);
    if (!place)
        return;
    platform::RemovalRules rules;
    rules.clear_readonly = true;
    platform::OpenedFolder(place->folder, true).remove(place->name, rules);
}

}  // namespace dustora::testing
