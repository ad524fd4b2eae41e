#include <time.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/open_at.h"

extern char** environ;

namespace dustora::platform {

std::optional<FileStatus> file_status(const std::string& path) {
    struct statx st {};
    if (!posix::stat_path(path, 0, st))
        return std::nullopt;
    FileStatus status;
    status.is_dir = S_ISDIR(st.stx_mode);
    status.size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
    status.modified = static_cast<std::time_t>(st.stx_mtime.tv_sec);
    // Some file systems report the field with a zero time when they keep none.
    if ((st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec != 0) {
        status.created = static_cast<std::time_t>(st.stx_btime.tv_sec);
    }
    return status;
}

std::string format_local_time(std::time_t when, const char* format) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr)
        return "-";
    char text[64];
    const std::size_t n = strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

Environment current_environment() {
    std::vector<std::pair<std::string, std::string>> variables;
    bool has_profile = false;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        variables.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
        has_profile = has_profile ||
                      (variables.back().first == "USERPROFILE" && !variables.back().second.empty());
    }
    if (!has_profile) {
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
            variables.emplace_back("USERPROFILE", home);
    }
    return Environment(std::move(variables));
}

}  // namespace dustora::platform
