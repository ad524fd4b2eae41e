#pragma once

#include <windows.h>

#include <string>

namespace dustora::platform::win32 {

// A path for the calls that need no exact form (the shell, which takes no
// \\?\ path, and drive roots): UTF-16 from WTF-8, backslashes, and the long
// form (\\?\) for a long absolute path so that MAX_PATH does not apply.
std::wstring api_path(const std::string& path);
// A path normalised (a relative one first joined to the working folder, as
// the API would) and always in the \\?\ form, which the API takes as
// written: a name ending in a dot or a space ("x.", "x ") is that item, not
// its namesake without them. Every path of the file system calls goes to the
// API in this form.
std::wstring exact_path(const std::string& path);
// Any text for the wide API (no path handling).
std::wstring wide_text(const std::string& text);
// A wide text from the API as WTF-8, so an unpaired surrogate survives.
std::string from_wide(const wchar_t* text, std::size_t length);
std::string from_wide(const wchar_t* text);
// The Arabic sentence for a Win32 error code (platform/system_errors.h).
std::string error_text(DWORD code);

}  // namespace dustora::platform::win32
