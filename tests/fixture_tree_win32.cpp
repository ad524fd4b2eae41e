/*
 * Removes the scratch tree through std::filesystem, ignoring errors because a destructor must not
 * throw.
 */
#include <filesystem>
#include <system_error>

#include "fixture_tree.h"

namespace dustora::testing {

FixtureTree::~FixtureTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace dustora::testing
