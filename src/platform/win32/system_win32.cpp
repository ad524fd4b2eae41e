// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include "core/paths.h"
#include "platform/explorer_command.h"

#include "platform/files.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"
#include "platform/recycle_policy.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/win32/opened_folder_impl.h"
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

// A DWORD value of the current user's registry, or of the machine's.
std::optional<DWORD> registry_number(HKEY top, const wchar_t* key, const wchar_t* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(top, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

// The Recycle Bin settings of the volume that holds the drive `root` ("C:\").
RecyclePolicy recycle_policy(const std::wstring& root) {
    RecyclePolicy policy;
    const wchar_t* policies = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    policy.bin_off = registry_number(HKEY_CURRENT_USER, policies, L"NoRecycleFiles").value_or(0) ||
                     registry_number(HKEY_LOCAL_MACHINE, policies, L"NoRecycleFiles").value_or(0);
    wchar_t volume[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(root.c_str(), volume, MAX_PATH))
        return policy;
    // "\\?\Volume{guid}\": the settings live under the {guid}.
    const std::wstring name(volume);
    const std::size_t open = name.find(L'{');
    const std::size_t close = name.find(L'}');
    if (open == std::wstring::npos || close == std::wstring::npos)
        return policy;
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\" +
        name.substr(open, close - open + 1);
    policy.bin_off = policy.bin_off ||
                     registry_number(HKEY_CURRENT_USER, key.c_str(), L"NukeOnDelete").value_or(0);
    if (const auto megabytes = registry_number(HKEY_CURRENT_USER, key.c_str(), L"MaxCapacity"))
        policy.max_bytes = static_cast<std::uint64_t>(*megabytes) * 1024 * 1024;
    return policy;
}

}  // namespace

// SHFileOperationW deletes for good, and reports success, what the Recycle
// Bin cannot take (a path that is not fully qualified, a drive that is not a
// fixed local disk, a path too long for it, a name Windows rewrites, a bin
// turned off or too small); such items are refused first and stay where
// they are, and the shell is asked to warn before destroying anything else.
std::optional<std::string> OpenedFolder::move_to_recycle_bin(const std::string& name,
                                                             const Environment&) const {
    if (!is_open() || !item(name))
        return "العنصر غير موجود";
    // The shell takes paths only: the item where the opened folder really is.
    const std::wstring wide = win32::wide_text(paths::windows::join(impl_->real, name));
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
    // The item is measured only against a limit the bin has.
    const RecyclePolicy policy = recycle_policy(root);
    if (auto refusal = recycle_refusal(policy, policy.max_bytes ? measure(name).first : 0))
        return refusal;

    std::wstring from = wide;
    from.push_back(L'\0');  // the list ends with a second NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags =
        FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
    const int rc = SHFileOperationW(&op);
    if (rc != 0)
        return "فشل النقل الى سلة المهملات (رمز " + std::to_string(rc) + ")";
    if (op.fAnyOperationsAborted)
        return "تم الغاء النقل الى سلة المهملات";
    if (item(name))
        return "بقي العنصر في مكانه";
    return std::nullopt;
}

std::vector<TrashFolder> trash_folders(const Environment&) {
    return {};
}

void trim_directory_sizes(const TrashFolder&) {}

}  // namespace dustora::platform
