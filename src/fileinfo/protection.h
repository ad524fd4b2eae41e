#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/environment.h"
#include "core/paths.h"
#include "platform/identity.h"

namespace dustora::fileinfo {

// The user's base folders, protected under the profile and the OneDrive folder.
inline constexpr std::array<std::string_view, 14> USER_FOLDERS{
    "Desktop",  "Documents", "Downloads", "Pictures", "Videos",      "Music",    "AppData",
    "OneDrive", "Favorites", "Contacts",  "Links",    "Saved Games", "Searches", "3D Objects",
};

// The case-folded folders that may never be deleted, from an environment;
// for Linux paths: "/", the top-level system folders, the home folder, its
// user and program folders, its keys and TMPDIR (mount points are added by
// the caller, from the mount table).
std::set<std::string> _protected_paths(const Environment& env,
                                       paths::Style style = paths::native_style);

// The real location of a path, links followed; nothing when it has none.
using Resolver = std::function<std::optional<std::string>(const std::string&)>;

// The protected folders and, beside them, the real locations of those that
// are reached through a link (a home folder behind a link is protected
// under both names).
std::set<std::string> with_real_locations(std::set<std::string> protected_paths,
                                          const Resolver& resolve,
                                          paths::Style style = paths::native_style);

// The protected folders of this run, built once from the environment at
// start; later changes of the environment are not seen.
const std::set<std::string>& PROTECTED();

// True for a protected folder, a drive root, or a folder above a protected one.
bool is_protected(std::string_view path, const std::set<std::string>& protected_paths,
                  paths::Style style = paths::native_style);
// The same against PROTECTED and every mount point mounted now.
bool is_protected(std::string_view path);

// Whether the folder of identity `id` is a protected folder of this run, or
// one above a protected folder, as the system finds them: a protected folder
// reached under another name (a bind mount, a link, a ".." after a link) is
// still the protected folder. The identities are found once, at first use.
bool is_protected_folder(const platform::FileId& id);

// True for an item of the system or of an installed program (Windows: below
// the Windows folder or a "program files" folder; Linux: the system folders
// and the user's keys) that does not lie in a junk location: it is deleted
// only after an extra yes.
bool _is_system_file(std::string_view path, const Environment& env,
                     paths::Style style = paths::native_style);

}  // namespace dustora::fileinfo
