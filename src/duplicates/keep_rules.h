#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "duplicates/duplicate_engine.h"

namespace dustora::duplicates {

// Which copy of each group to keep when the rest are selected.
enum class KeepRule { newest, oldest, shortest_path, in_folder };

struct KeptMember {
    std::size_t index = 0;  // into the group's paths
    // False when the rule could not tell one member from the rest: equal
    // times or lengths, no time known, no member in the folder or several.
    // The member kept is then still one of the best by the rule, the first
    // of those tied (the first of the group when none is better).
    bool decided = false;
};

// Every name of member `i` the walk met: the one shown first, then its
// other names.
std::vector<std::string> names_of(const DuplicateGroup& group, std::size_t i);

// The member `rule` keeps. For in_folder, `folders` are the names of the
// chosen folder (as chosen, and its real path when it is a link); a member
// with any name inside any of them is in it; a member is as short as its
// shortest name.
KeptMember kept_member(const DuplicateGroup& group, KeepRule rule,
                       const std::vector<std::string>& folders = {});

// Whether the item at `path` is still the file the search saw: a file
// itself (not a link), of the size seen, and the same file where its
// identity was known. A copy replaced since the search is not one.
bool still_as_seen(const std::string& path, const platform::SeenFile& seen);

// The groups a deletion would leave without a copy: every member that is
// not `gone` already would be `removed` (a member itself, or a folder above
// it), each with every other name of its file, and at least one would. In
// the order of `groups`.
std::vector<std::size_t> whole_groups(const std::vector<DuplicateGroup>& groups,
                                      const std::function<bool(const std::string&)>& removed,
                                      const std::function<bool(const std::string&)>& gone);

}  // namespace dustora::duplicates
