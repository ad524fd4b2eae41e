// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include "core/paths.h"
#include "platform/explorer_command.h"

#include "platform/platform.h"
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

namespace {

std::uint64_t items_in_bin(const std::wstring& root) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SHQueryRecycleBinW(root.c_str(), &info) == S_OK
               ? static_cast<std::uint64_t>(info.i64NumItems)
               : 0;
}

}  // namespace

// SHFileOperationW deletes for good, and reports success, what the Recycle
// Bin cannot take (a path that is not fully qualified, a drive that is not a
// fixed local disk, a path too long for it, a name Windows rewrites); such
// items are refused first and stay where they are.
std::optional<std::string> move_to_recycle_bin(const std::string& path, const Environment&) {
    const std::wstring wide = win32::wide_text(paths::windows::normalise(path));
    if (wide.size() < 3 || wide[1] != L':' || wide[2] != L'\\')
        return "المسار غير كامل";
    if (wide.size() >= MAX_PATH)
        return "المسار اطول مما تقبله سلة المهملات";
    // A name Windows opens as another ("Desktop." opens "Desktop") would
    // send that other item to the bin, or delete it for good.
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH || std::wstring(full, n) != wide)
        return "اسم العنصر يقرؤه ويندوز باسم اخر، لذلك لم ينقل";
    // Only fixed local disks keep a Recycle Bin; on any other drive the shell
    // deletes for good.
    const std::wstring root = wide.substr(0, 3);
    if (GetDriveTypeW(root.c_str()) != DRIVE_FIXED)
        return "سلة المهملات لا تقبل عناصر من هذا القرص (قرص شبكة او قرص قابل للازالة)";
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return win32::error_text(GetLastError());
    }

    const std::uint64_t before = items_in_bin(root);
    std::wstring from = wide;
    from.push_back(L'\0');  // the list ends with a second NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int rc = SHFileOperationW(&op);
    if (rc != 0)
        return "فشل النقل الى سلة المهملات (رمز " + std::to_string(rc) + ")";
    if (op.fAnyOperationsAborted)
        return "تم الغاء النقل الى سلة المهملات";
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return "بقي العنصر في مكانه";
    if (items_in_bin(root) <= before)
        return "حذف العنصر نهائيا لان سلة المهملات لم تقبله";
    return std::nullopt;
}

std::vector<std::string> trash_folders(const Environment&) {
    return {};
}

}  // namespace dustora::platform
