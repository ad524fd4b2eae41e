/*
 * Turns the text of a user-dirs file into pairs of variable and folder, one line at a time. Each
 * line is cut off the front of the text, checked for its name, unquoted and then resolved against
 * the home folder. A line that fails a step is skipped without ending the parse.
 */
#include "core/user_dirs.h"

#include <optional>

#include "core/paths.h"

namespace dustora {

namespace {

// The text between double quotes, backslash escapes undone; nothing when the
// value is not one quoted text followed only by blanks.
std::optional<std::string> unquote(std::string_view value) {
    if (value.empty() || value.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // The character after a backslash is taken as it stands, so an escaped quote does not end
        // the text.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            // A carriage return counts as a blank, so lines ending in CRLF are read too.
            if (value.substr(i + 1).find_first_not_of(" \t\r") != std::string_view::npos)
                return std::nullopt;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::string_view trim_start(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_user_dirs(std::string_view text,
                                                                 std::string_view home) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim_start(text.substr(0, end));
        // The text moves on before the checks below, so a skipped line cannot be read again and
        // the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t eq = line.find('=');
        if (line.starts_with('#') || eq == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, eq);
        if (!name.starts_with("XDG_") || !name.ends_with("_DIR"))
            continue;
        const auto value = unquote(line.substr(eq + 1));
        if (!value)
            continue;
        std::string folder;
        // "$HOME" must be a whole component: "$HOME/Music" matches, "$HOMER/Music" does not. The
        // size test keeps index 5 within the value.
        if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
            // With no home, "$HOME/Music" would turn into "/Music", a different folder.
            if (home.empty())
                continue;
            folder = std::string(home) + value->substr(5);
        } else if (value->starts_with('/')) {
            folder = *value;
        } else {
            continue;
        }
        out.emplace_back(std::string(name), paths::posix::normalise(folder));
    }
    return out;
}

}  // namespace dustora
