#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/environment.h"
#include "fileinfo/item_analysis.h"

// The rules of item analysis and protection for Linux paths ("/" paths, names
// case-sensitive). They read the path text and the environment alone: HOME,
// TMPDIR, and the XDG_*_DIR user folders (the environment of a running
// program carries those of ~/.config/user-dirs.dirs).
namespace dustora::fileinfo::linux_rules {

// The user's home folder: HOME normalised, when it is absolute and not "/";
// nothing otherwise, and then no rule speaks of the user's folders.
std::optional<std::string> home(const Environment& env);

// One of the user's folders (Desktop, Downloads, ...): the XDG variable's
// value when it lies inside the home folder, else the English default there.
struct UserFolder {
    std::string_view variable;      // "XDG_DOWNLOAD_DIR"
    std::string_view personal_key;  // key of the owner rules' labels; empty when none
    std::string path;
};
std::vector<UserFolder> user_folders(const Environment& env);

// The folders the delete button refuses, their ancestors refused with them.
std::set<std::string> protected_paths(const Environment& env);

// An item of the operating system or of the user's keys, outside a junk location.
bool is_system_item(std::string_view path, const Environment& env);

// Inside a cache, temporary or crash-report folder.
bool is_junk_location(std::string_view path, const Environment& env);

// Below a folder the operating system or installed programs own.
bool is_system_area(std::string_view path, const Environment& env);

Owner owner(std::string_view path, const Environment& env);

}  // namespace dustora::fileinfo::linux_rules
