// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <shellapi.h>

#include "platform/elevated.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

ElevatedRun run_elevated(const std::string& program, const std::vector<std::string>& arguments,
                         const StopFlag& stop) {
    const std::wstring file = win32::api_path(program);
    const std::wstring parameters = win32::wide_text(command_line(arguments));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        const DWORD code = GetLastError();
        return {code == ERROR_CANCELLED ? ElevatedEnd::refused : ElevatedEnd::not_started, 0,
                win32::error_text(code)};
    }
    if (info.hProcess == nullptr)
        return {ElevatedEnd::not_started, 0, win32::error_text(ERROR_INVALID_HANDLE)};
    ElevatedRun run{ElevatedEnd::stopped, 0, {}};
    while (!stop.load()) {
        if (WaitForSingleObject(info.hProcess, 100) != WAIT_TIMEOUT) {
            DWORD code = 0;
            run = GetExitCodeProcess(info.hProcess, &code)
                      ? ElevatedRun{ElevatedEnd::exited, code, {}}
                      : ElevatedRun{ElevatedEnd::not_started, 0, win32::error_text(GetLastError())};
            break;
        }
    }
    CloseHandle(info.hProcess);
    return run;
}

}  // namespace dustora::platform
