/*
 * Reads four named texts from a file's version resource: the translation entry gives the key of
 * the string table, each text is looked up below that key, and trimmed_text cuts and converts it.
 */
#include "fileinfo/publisher_info.h"

#include <cstdio>
#include <cstring>

#include "core/utf16.h"
#include "platform/version_resource.h"

namespace dustora::fileinfo {

namespace {

std::uint16_t read_u16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::string trimmed_text(const platform::VersionValue& value) {
    // Both limits hold, since the length counts UTF-16 units and may claim more than the bytes
    // there are: 10 units with 12 bytes available give 6.
    const std::size_t units = std::min(value.length, value.available_bytes / 2);
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        text += static_cast<char16_t>(read_u16(value.data + 2 * i));
    }
    const auto blank = [](char16_t c) { return c == u'\0' || c == u' '; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return utf16_to_display_text(std::u16string_view(text).substr(first, last - first));
}

}  // namespace

std::map<std::string, std::string> get_publisher_info(const std::string& path) {
    std::map<std::string, std::string> record;
    const auto info = platform::file_version_info(path);
    // A failure before the lookups returns the still empty record; a missing name later on only
    // skips that name.
    if (!info)
        return record;
    const auto translation = platform::query_version_value(*info, "\\VarFileInfo\\Translation");
    if (!translation || translation->length == 0 || translation->available_bytes < 4) {
        return record;
    }
    // Eight hex digits and the closing zero fit: the bytes 09 04 b0 04 are read low byte first and
    // give "040904b0".
    char table[16];
    std::snprintf(table, sizeof table, "%04x%04x", read_u16(translation->data),
                  read_u16(translation->data + 2));
    for (const char* name : {"CompanyName", "ProductName", "FileDescription", "FileVersion"}) {
        const auto value = platform::query_version_value(
            *info, std::string("\\StringFileInfo\\") + table + "\\" + name);
        if (!value || value->length == 0)
            continue;
        std::string text = trimmed_text(*value);
        if (!text.empty())
            record[name] = std::move(text);
    }
    return record;
}

}  // namespace dustora::fileinfo
