/*
 * Picks the per-user data folder from environment variables alone, without touching the disk. Each
 * candidate is normalised first and accepted only if absolute, and an empty string tells the
 * caller that there is none.
 */
#include "core/data_folder.h"

namespace dustora {

namespace {

bool absolute(paths::Style style, const std::string& path) {
    if (style == paths::Style::posix)
        return path.starts_with('/');
    // "C:\\...", or a share "\\\\server\\...": a bare "\\x" leans on the current drive.
    return (path.size() >= 3 && path[1] == ':' && paths::is_separator(style, path[2])) ||
           (path.size() >= 3 && path[0] == '\\' && path[1] == '\\');
}

}  // namespace

std::string data_folder(const Environment& env, paths::Style style) {
    if (style == paths::Style::windows) {
        // An unset variable becomes "", which normalises to "." and so fails the absolute test; no
        // separate check for it is needed.
        const std::string local = paths::windows::normalise(env.get("LOCALAPPDATA").value_or(""));
        return absolute(style, local) ? paths::windows::join(local, "Dustora") : std::string();
    }
    const std::string data_home = paths::posix::normalise(env.get("XDG_DATA_HOME").value_or(""));
    if (absolute(style, data_home))
        return paths::posix::join(data_home, "dustora");
    const std::string home = paths::posix::normalise(env.get("HOME").value_or(""));
    // Tested after normalising, so "//" and "/.." are turned down as "/" too.
    if (!absolute(style, home) || home == "/")
        return {};
    return paths::posix::join(home, ".local/share/dustora");
}

}  // namespace dustora
