/*
 * Turns text into a quoted JSON string, copying valid UTF-8 as it is and escaping the rest one
 * byte at a time.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "core/utf8.h"

namespace dustora::cli {

namespace {

void append_escape(std::string& out, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", value);
    out += buf;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7F) {
                // JSON does not allow raw control characters below 0x20 in a string; 0x7F is
                // escaped along with them.
                append_escape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decode_utf8(text, i, cp);
        if (len == 0) {
            append_escape(out, 0xDC00 + c);
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    out += '"';
    return out;
}

}  // namespace dustora::cli
