// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "platform/explorer_command.h"
#include "platform/files.h"
#include "platform/recycle_bin.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

std::optional<std::string> show_in_file_manager(const std::string& path) {
    if (is_directory(path)) {
        const auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(
            nullptr, L"open", win32::api_path(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (rc <= 32)
            return win32::error_text(GetLastError());
        return std::nullopt;
    }
    std::wstring command = win32::wide_text(explorer_select_command(path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return win32::error_text(GetLastError());
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
}

std::optional<std::string> show_recycle_bin(const Environment&) {
    const auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", L"shell:RecycleBinFolder", nullptr, nullptr, SW_SHOWNORMAL));
    if (rc <= 32)
        return win32::error_text(GetLastError());
    return std::nullopt;
}

// Nothing to do: Qt makes the process per-monitor DPI aware itself and
// complains when that was set before it, so the manifest declares none either.
void enable_dpi_awareness() {}

void set_app_user_model_id(const std::string& id) {
    using SetId = HRESULT(WINAPI*)(PCWSTR);
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return;
    if (const auto set = reinterpret_cast<SetId>(reinterpret_cast<void*>(
            GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")))) {
        set(win32::wide_text(id).c_str());
    }
}

void end_process(int code) {
    std::fflush(nullptr);
    // Not ExitProcess: it runs every library's detach code, which can wait
    // on a lock a still-running network thread holds.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    std::_Exit(code);
}

bool has_recycle_bin(const Environment&) {
    // shell32, which holds the Recycle Bin, is part of every Windows.
    return true;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> shell_recycle_bin_usage() {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (SHQueryRecycleBinW(nullptr, &info) != S_OK)
        return std::pair<std::uint64_t, std::uint64_t>{0, 0};
    return std::pair{static_cast<std::uint64_t>(info.i64Size),
                     static_cast<std::uint64_t>(info.i64NumItems)};
}

std::optional<bool> shell_empty_recycle_bin() {
    return SHEmptyRecycleBinW(nullptr, nullptr,
                              SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND) == S_OK;
}

std::vector<TrashFolder> trash_folders(const Environment&) {
    return {};
}

void trim_directory_sizes(const TrashFolder&) {}

}  // namespace dustora::platform
