#pragma once

#include <optional>
#include <string>
#include <string_view>

// Path texts as the program handles them. The Windows form (backslashes,
// drive colons, case-insensitive) is pure text work, so it is tested on every
// platform; `native` is the form of the running build.
namespace dustora::paths {

namespace windows {
inline constexpr char separator = '\\';
// Separators unified to backslashes, doubled separators, "." and ".." collapsed.
std::string normalise(std::string_view path);
// Normalised, then lower-cased (non-ASCII letters too).
std::string case_fold(std::string_view path);
// The child's path: one backslash between, none after a trailing backslash or drive colon.
std::string join(std::string_view folder, std::string_view name);
// The same made of `folder` itself, which becomes the child's path.
void append(std::string& folder, std::string_view name);
// True when `path` lies strictly below `folder`.
bool inside(std::string_view path, std::string_view folder);
// Lower-cased extension of the final component, without the dot; "" when none.
std::string extension(std::string_view path);
// The path Windows opens for this text: a final period of a name and the
// periods and spaces at the end of the path are dropped ("Desktop." and
// "Desktop " open "Desktop").
std::string as_opened(std::string_view path);
// The folder part of a path: "C:\\" for an item of a drive root, which is its
// own parent; the path itself when it has no separator.
std::string parent(std::string_view path);
}  // namespace windows

namespace posix {
inline constexpr char separator = '/';
std::string normalise(std::string_view path);
// POSIX names are case-sensitive: folding only normalises.
std::string case_fold(std::string_view path);
std::string join(std::string_view folder, std::string_view name);
void append(std::string& folder, std::string_view name);
bool inside(std::string_view path, std::string_view folder);
std::string extension(std::string_view path);
// The folder part of a path: "/" for an item of the root, "." when it has no "/".
std::string parent(std::string_view path);
}  // namespace posix

#ifdef _WIN32
namespace native = windows;
#else
namespace native = posix;
#endif

// The same rules chosen at run time, for rules tested in both forms.
enum class Style { windows, posix };
#ifdef _WIN32
inline constexpr Style native_style = Style::windows;
#else
inline constexpr Style native_style = Style::posix;
#endif

inline char separator(Style style) {
    return style == Style::windows ? '\\' : '/';
}
inline bool is_separator(Style style, char c) {
    return c == '/' || (style == Style::windows && c == '\\');
}
inline std::string normalise(Style style, std::string_view path) {
    return style == Style::windows ? windows::normalise(path) : posix::normalise(path);
}
inline std::string case_fold(Style style, std::string_view path) {
    return style == Style::windows ? windows::case_fold(path) : posix::case_fold(path);
}
inline std::string parent(Style style, std::string_view path) {
    return style == Style::windows ? windows::parent(path) : posix::parent(path);
}
inline bool inside(Style style, std::string_view path, std::string_view folder) {
    return style == Style::windows ? windows::inside(path, folder) : posix::inside(path, folder);
}
// A path's display name: its final component, or the whole path when that is
// empty (a drive root, or a path ending in a separator).
std::string display_name(Style style, std::string_view path);
// Where the item an absolute path names lies: its folder and its name there
// (the path normalised first, a trailing separator dropped); nothing for a
// path that is not absolute or names a root.
struct ItemPlace {
    std::string folder;
    std::string name;
};
std::optional<ItemPlace> item_place(Style style, std::string_view path);
inline std::string extension(Style style, std::string_view path) {
    return style == Style::windows ? windows::extension(path) : posix::extension(path);
}

}  // namespace dustora::paths
