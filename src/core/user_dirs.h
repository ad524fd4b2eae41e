#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dustora {

// The user's folders named in a user-dirs.dirs text, each as (variable,
// folder) such as ("XDG_DOWNLOAD_DIR", "/home/ann/تنزيلات"): "$HOME" at the
// start of a value is replaced by `home`, other values must be absolute.
// Lines that do not follow the file's form (a name ending in _DIR, '=', a
// value in double quotes with backslash escapes) are passed over; nothing is
// checked against `home` here.
std::vector<std::pair<std::string, std::string>> parse_user_dirs(std::string_view text,
                                                                 std::string_view home);

}  // namespace dustora
