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
    if (wide.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + wide.substr(2);
    return wide;
}

std::wstring exact_path(const std::string& path) {
    const std::wstring wide = wide_text(paths::windows::normalise(path));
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
