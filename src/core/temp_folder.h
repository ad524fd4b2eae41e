#pragma once

#include <array>
#include <string_view>

#include "core/paths.h"

namespace dustora {

// Folder names that mark a temporary folder.
inline constexpr std::array<std::string_view, 2> TEMP_NAMES{"temp", "tmp"};

// Whether a resolved, normalised candidate looks like a temporary folder:
// at least three components (a drive counts as one; one on POSIX, where
// there are no drives, so "/tmp" passes and "/" does not) and a last
// component "temp" or "tmp", or such a component followed by a number.
bool looks_like_temp_dir(std::string_view candidate, paths::Style style = paths::native_style);

}  // namespace dustora
