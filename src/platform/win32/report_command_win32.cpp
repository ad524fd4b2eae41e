/*
 * Runs a console command without a window and returns its standard output as text, and separately
 * tells whether this process runs elevated. The child writes into a pipe that the parent empties
 * while it waits for the exit. The bytes are converted only once the child has ended by itself
 * with status 0; a failed start, a timeout or another status gives nullopt, and partial output is
 * dropped.
 */
#include <windows.h>

#include <algorithm>

#include "platform/report_command.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

// Console tools write in the console's OEM code page (720 on an Arabic
// system), not in UTF-8.
std::string utf8_of_console_text(const std::string& bytes) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty output is answered here.
    if (bytes.empty())
        return {};
    const UINT page = GetOEMCP();
    const int wide_size =
        MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // Output that cannot be converted is passed on as its raw bytes.
    if (wide_size <= 0)
        return bytes;
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        wide_size);
    return win32::from_wide(wide.data(), wide.size());
}

}  // namespace

std::optional<std::string> run_report(const std::string& command_line,
                                      std::chrono::milliseconds limit) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return std::nullopt;
    // Both ends were created inheritable; the child needs only the write end.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = write_end;
    startup.hStdError = nothing;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it gets a modifiable buffer.
    std::wstring command = win32::wide_text(command_line);
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(write_end);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!started) {
        CloseHandle(read_end);
        return std::nullopt;
    }
    // What the pipe holds is taken as it comes, so a tool that writes more
    // than the pipe holds is never stuck while the limit is waited for, and
    // nothing waits on a pipe a child of the tool may still hold open.
    std::string bytes;
    // ReadFile would block on an empty pipe, so each read is preceded by a peek. With 10000 bytes
    // waiting, the reads take 4096, 4096 and 1808, and the next peek finds 0.
    const auto drain = [&] {
        DWORD waiting = 0;
        char buffer[4096];
        while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr) && waiting) {
            DWORD got = 0;
            if (!ReadFile(read_end, buffer, std::min<DWORD>(waiting, sizeof buffer), &got,
                          nullptr) ||
                !got)
                return;
            bytes.append(buffer, got);
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    // Each pass waits up to 10 ms, then drains. A limit of 0 skips the loop, so the child is
    // terminated.
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
        drain();
    }
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    // TerminateProcess returns before the process is gone; after this wait the exit code is final
    // and the last drain gets what the child left behind.
    WaitForSingleObject(process.hProcess, INFINITE);
    drain();
    // Starts as a failure, so an exit code that cannot be read is not taken for success.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(read_end);
    if (!ended || status != 0)
        return std::nullopt;
    return utf8_of_console_text(bytes);
}

bool runs_as_administrator() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool told =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    return told && elevation.TokenIsElevated != 0;
}

}  // namespace dustora::platform
