/*
 * Works on path texts alone, never asking the file system, so links are not followed. Each
 * normalise splits off its own form of root and hands the remainder to collapse; case_fold,
 * inside, as_opened and item_place build on that normal form. The join, extension, parent and
 * display_name functions take the text as given, so a caller who needs the normal form normalises
 * first.
 */
#include "core/paths.h"

#include <vector>

#include "core/case_fold.h"

namespace dustora::paths {

namespace {

bool is_win_sep(char c) {
    return c == '\\' || c == '/';
}
bool is_posix_sep(char c) {
    return c == '/';
}

// Collapses the components after the root: empty and "." vanish, ".." drops
// the previous name, or stays when there is none and the path is relative.
std::string collapse(std::string_view prefix, bool rooted, std::string_view rest, char sep,
                     bool (*is_sep)(char)) {
    // The parts are views into `rest`; no name is copied until the result is put together.
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !is_sep(rest[j])) {
            ++j;
        }
        const std::string_view part = rest.substr(i, j - i);
        if (part.empty() || part == ".") {
            // nothing
        } else if (part == "..") {
            // A ".." that was kept must not be cancelled by the next one: the relative "a/../../b"
            // becomes "../b", while the rooted "/a/../../b" becomes "/b", as nothing lies above a
            // root.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
        } else {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out(prefix);
    if (rooted) {
        out += sep;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            out += sep;
        }
        out += parts[k];
    }
    // "a/.." leaves nothing and becomes "."; with a drive prefix, "C:a\.." stays "C:".
    if (out.empty()) {
        out = ".";
    }
    return out;
}

// After normalising, a root still ends in its separator. Removing it lets inside() add exactly
// one, so the base for "C:\" is "c:\" and not "c:\\", which no path on the drive would match.
std::string strip_trailing(std::string folded, bool (*is_sep)(char)) {
    while (!folded.empty() && is_sep(folded.back())) {
        folded.pop_back();
    }
    return folded;
}

std::string extension_of(std::string_view path, bool (*is_sep)(char)) {
    std::size_t start = path.size();
    while (start > 0 && !is_sep(path[start - 1])) {
        --start;
    }
    const std::string_view name = path.substr(start);
    const std::size_t dot = name.rfind('.');
    // Leading periods start no extension: ".bashrc" and "..." have none, while ".a.TXT" gives
    // "txt".
    if (dot == std::string_view::npos || name.find_first_not_of('.') > dot) {
        return {};
    }
    return fold_case(name.substr(dot + 1));
}

}  // namespace

namespace windows {

std::string normalise(std::string_view path) {
    std::string prefix;
    std::size_t pos = 0;
    if (path.size() >= 2 && is_win_sep(path[0]) && is_win_sep(path[1]) &&
        (path.size() == 2 || !is_win_sep(path[2]))) {
        // UNC: \\server\share is the prefix.
        std::size_t end = 2;
        // The first pass steps over the separator after the server, the second stops before the
        // one after the share. "\\s\d\x" thus splits into the prefix "\\s\d" and the rooted rest
        // "\x", and a ".." cannot climb out of the share.
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            while (end < path.size() && !is_win_sep(path[end])) {
                ++end;
            }
            if (part == 0 && end < path.size()) {
                ++end;
            }
        }
        prefix = path.substr(0, end);
        for (char& c : prefix) {
            if (c == '/')
                c = '\\';
        }
        pos = end;
    } else if (path.size() >= 2 && path[1] == ':') {
        prefix = path.substr(0, 2);
        pos = 2;
    }
    const std::string_view rest = path.substr(pos);
    // "C:x" has no separator after the colon, so it stays relative to the drive and "C:..\x" keeps
    // its "..".
    const bool rooted = !rest.empty() && is_win_sep(rest[0]);
    return collapse(prefix, rooted, rest, '\\', is_win_sep);
}

std::string case_fold(std::string_view path) {
    return fold_case(normalise(path));
}

std::string join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    append(out, name);
    return out;
}

void append(std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != ':')
        folder += '\\';
    folder += name;
}

bool inside(std::string_view path, std::string_view folder) {
    // The closing separator keeps "C:\ab" from counting as inside "C:\a".
    const std::string base = strip_trailing(case_fold(folder), is_win_sep) + '\\';
    return case_fold(path).starts_with(base);
}

std::string extension(std::string_view path) {
    return extension_of(path, is_win_sep);
}

std::string as_opened(std::string_view path) {
    std::string out = normalise(path);
    // A name ending in one period loses it ("a." but not "a.."), then the
    // path loses every period and space at its end.
    std::string trimmed;
    std::size_t start = 0;
    while (start <= out.size()) {
        std::size_t stop = out.find('\\', start);
        if (stop == std::string::npos)
            stop = out.size();
        std::string part = out.substr(start, stop - start);
        // A part with a colon keeps its period here. In "C:\a.\b. " this step turns "a." into "a";
        // "b. " ends in a space, so it is left to the loop below, which gives "C:\a\b".
        if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.' &&
            part.find(':') == std::string::npos)
            part.pop_back();
        trimmed += part;
        if (stop < out.size())
            trimmed += '\\';
        start = stop + 1;
    }
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' '))
        trimmed.pop_back();
    return trimmed;
}

std::string parent(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return std::string(path);
    // "C:\x" -> "C:\": a drive root keeps its separator.
    const bool drive_root = sep == 2 && path[1] == ':';
    return std::string(path.substr(0, drive_root ? sep + 1 : sep));
}

}  // namespace windows

namespace posix {

std::string normalise(std::string_view path) {
    const bool rooted = !path.empty() && path[0] == '/';
    return collapse({}, rooted, path, '/', is_posix_sep);
}

std::string case_fold(std::string_view path) {
    return normalise(path);
}

std::string join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    append(out, name);
    return out;
}

void append(std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += name;
}

bool inside(std::string_view path, std::string_view folder) {
    const std::string base = strip_trailing(case_fold(folder), is_posix_sep) + '/';
    return case_fold(path).starts_with(base);
}

std::string extension(std::string_view path) {
    return extension_of(path, is_posix_sep);
}

std::string parent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace posix

std::string display_name(Style style, std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !is_separator(style, path[start - 1]))
        --start;
    return std::string(start == path.size() ? path : path.substr(start));
}

std::optional<ItemPlace> item_place(Style style, std::string_view path) {
    std::string item = normalise(style, path);
    // "C:\" shrinks to "C:" and then fails the test for an absolute path. The POSIX root keeps its
    // only character and is turned away below because its display name is the whole path.
    while (item.size() > 1 && is_separator(style, item.back()))
        item.pop_back();
    // On Windows only drive paths pass, so an item on a share, "\\s\d\x", gives nothing.
    const bool absolute = style == Style::windows
                              ? item.size() >= 3 && item[1] == ':' && item[2] == '\\'
                              : item.starts_with('/');
    const std::string name = display_name(style, item);
    if (!absolute || name.empty() || name == item || (style == Style::windows && item.size() <= 3))
        return std::nullopt;
    return ItemPlace{parent(style, item), name};
}

}  // namespace dustora::paths
