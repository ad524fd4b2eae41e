/*
 * Joins the arguments with single spaces, copying plain ones unchanged and quoting the rest, where
 * a run of backslashes is held back until what follows it decides how many are written.
 */
#include "platform/elevated.h"

namespace dustora::platform {

std::string command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // An empty argument is quoted too, or it would vanish from the line.
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        // The run not yet written: `a b\` ends with one pending and becomes `"a b\\"`.
        std::size_t slashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
            slashes = 0;
            line += c;
        }
        // Before the closing quote, too.
        line.append(2 * slashes, '\\');
        line += '"';
    }
    return line;
}

}  // namespace dustora::platform
