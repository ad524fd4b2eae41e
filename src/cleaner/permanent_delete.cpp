#include "cleaner/permanent_delete.h"

#include <vector>

#include "cleaner/link_test.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "scan/folder_walk.h"

namespace dustora::cleaner {

namespace {

using Result = platform::TreeRemover::Result;

// Removes an item that is not a folder to enter; a link to a folder is a
// folder entry on Windows and goes with RemoveDirectory.
Result remove_entry(platform::TreeRemover& remover, const std::string& path, bool folder_link) {
    if (folder_link && remover.remove_empty_dir(path) == Result::ok)
        return Result::ok;
    return remover.remove_file(path);
}

// Everything inside `root`, then nothing of the root itself.
std::optional<std::string> empty_folder(const std::string& root) {
    platform::TreeRemover remover(root);
    scan::FolderWalk walk(root);
    std::vector<std::string> folders;
    while (const auto folder = walk.next()) {
        for (const platform::DirEntry& e : walk.read_listing()) {
            std::string path = paths::native::join(folder->path, e.name);
            if (e.kind == platform::EntryKind::folder && !is_link(e)) {
                walk.enter(path, e);
                folders.push_back(std::move(path));
                continue;
            }
            const bool folder_link = e.kind != platform::EntryKind::file;
            if (remove_entry(remover, path, folder_link) != Result::ok)
                return remover.last_error();
        }
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (remover.remove_empty_dir(*it) != Result::ok)
            return remover.last_error();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> delete_permanently(const std::string& path) {
    // The folder the item lies in may be reached through a link (a scan root
    // given by a linked name); the item itself never is.
    const std::string item = paths::native::normalise(path);
    const auto parent = platform::resolve_path(paths::native::parent(item));
    if (!parent)
        return std::string("العنصر غير موجود");
    const std::string real =
        paths::native::join(*parent, paths::display_name(paths::native_style, item));
    const auto kind = platform::item_kind(real);
    if (!kind)
        return std::string("العنصر غير موجود");
    if (*kind == platform::EntryKind::folder) {
        if (auto failure = empty_folder(real))
            return failure;
    }
    platform::TreeRemover remover(*parent);
    const Result result = *kind == platform::EntryKind::folder
                              ? remover.remove_empty_dir(real)
                              : remove_entry(remover, real, *kind == platform::EntryKind::link);
    if (result != Result::ok)
        return remover.last_error();
    return std::nullopt;
}

}  // namespace dustora::cleaner
