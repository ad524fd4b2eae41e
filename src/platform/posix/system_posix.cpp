#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/paths.h"
#include "platform/files.h"
#include "platform/posix/home_trash.h"
#include "platform/posix/trash_folder.h"
#include "platform/recycle_bin.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/system_errors.h"

extern char** environ;

namespace dustora::platform {

namespace {

// Runs a program found on PATH with the given arguments (no shell, so no
// character of a path can change the command) and waits for it to end; a
// failure to start or an exit status other than 0 is the failure's text.
std::optional<std::string> run_and_wait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        return args[0] + ": " + system_error_text(rc);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // xdg-open reports with its exit status that nothing could open the path.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "لم يفتحه اي برنامج (" + args[0] + " انتهى بالرمز " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
               ")";
    }
    return std::nullopt;
}

}  // namespace

bool exists(const std::string& path) {
    return file_status(path).has_value();
}

bool is_directory(const std::string& path) {
    const auto status = file_status(path);
    return status && status->is_dir;
}

std::optional<std::string> show_in_file_manager(const std::string& path) {
    // The desktop opener cannot select an item, so a file shows as its
    // folder. An absolute path keeps a name that starts with "-" or holds a
    // colon from being read as an option or an address.
    std::string target =
        is_directory(path) ? path : paths::posix::parent(paths::posix::normalise(path));
    if (!target.starts_with('/')) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) {
            target = paths::posix::join(cwd, target);
        }
    }
    return run_and_wait({"xdg-open", target});
}

std::optional<std::string> show_recycle_bin(const Environment& env) {
    const std::string trash = home_trash_folder(env);
    const std::string files = trash.empty() ? trash : paths::posix::join(trash, "files");
    if (files.empty() || !is_directory(files))
        return "سلة المهملات غير موجودة بعد";
    return show_in_file_manager(files);
}

void enable_dpi_awareness() {}

void set_app_user_model_id(const std::string&) {}

bool has_recycle_bin(const Environment& env) {
    const std::string trash = home_trash_folder(env);
    return !trash.empty() &&
           posix::open_trash(paths::posix::parent(trash), posix::TrashKind::home, true).has_value();
}

void end_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

void binary_standard_streams() {}

}  // namespace dustora::platform
