#include <cwchar>

#include "core/paths.h"
#include "core/utf16.h"
#include "platform/system_errors.h"
#include "platform/win32/wide.h"

namespace dustora::platform::win32 {

namespace {

// Below this length every path works without the long form, which turns off
// the API's own handling of "." and "..".
constexpr std::size_t long_path_from = 240;

}  // namespace

std::wstring wide_text(const std::string& text) {
    const std::u16string units = utf8_to_utf16(text);
    return std::wstring(units.begin(), units.end());
}

std::wstring api_path(const std::string& path) {
    std::wstring wide = wide_text(path);
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    if (wide.size() < long_path_from || wide.starts_with(L"\\\\?\\"))
        return wide;
    if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
        return L"\\\\?\\" + wide;
    // A share path loses its two leading backslashes: \\server\share\x becomes
    // \\?\UNC\server\share\x.
    if (wide.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + wide.substr(2);
    // A long relative path stays as it is, since the prefix works only before a full path.
    return wide;
}

namespace {

// The working folder as the API names it, or of the drive `drive` ("D:").
std::string working_folder(const wchar_t* drive) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            drive
                ? GetFullPathNameW(drive, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr)
                : GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return {};
        if (n < buffer.size())
            return from_wide(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

// A relative path made absolute against the working folder by text, as the
// API itself does, but without its dropping of a last dot or space: only
// the folder part is asked of the system.
std::string absolute(const std::string& path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && path[1] == ':') {
        if (path.size() >= 3 && separator(path[2]))
            return path;
        // "D:x": relative to the working folder of drive D.
        const std::wstring drive = wide_text(path.substr(0, 2));
        return paths::windows::join(working_folder(drive.c_str()), path.substr(2));
    }
    if (!path.empty() && separator(path[0])) {
        if (path.size() >= 2 && separator(path[1]))
            return path;
        // "\x": on the working folder's drive.
        return working_folder(nullptr).substr(0, 2) + path;
    }
    return paths::windows::join(working_folder(nullptr), path);
}

}  // namespace

std::wstring exact_path(const std::string& path) {
    if (path.empty())
        return {};
    const std::wstring wide = wide_text(paths::windows::normalise(absolute(path)));
    if (wide.starts_with(L"\\\\?\\"))
        return wide;
    if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
        return L"\\\\?\\" + wide;
    if (wide.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + wide.substr(2);
    return wide;
}

std::string from_wide(const wchar_t* text, std::size_t length) {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string from_wide(const wchar_t* text) {
    return from_wide(text, std::wcslen(text));
}

std::string error_text(DWORD code) {
    // The system's own text is in the language of its installation; the
    // program's sentence for the code is always Arabic, as on POSIX.
    return system_error_text(static_cast<long>(code));
}

}  // namespace dustora::platform::win32
