#include "interchange/tree_walk.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "platform/files.h"
#include "platform/listing.h"
#include "platform/windows_attributes.h"
#include "scan/folder_walk.h"
#include "scan/link_test.h"

namespace dustora::interchange {

namespace {

// What a folder's entry in its parent's listing told, kept until the walk
// visits the folder.
struct Waiting {
    std::string name;
    std::optional<std::int64_t> modified;
    platform::FileId id;
    std::uint64_t disk_size = 0;
};

// A link the scan does not follow: a folder of another device (or a bind
// mount's root), a link to a folder, or something else.
TreeItem link_item(const platform::DirEntry& entry, std::uint64_t volume, const std::string& path) {
    TreeItem item;
    item.kind = ItemKind::excluded;
    if (platform::cloud_folder(entry.attributes))
        item.exclusion = Exclusion::cloud;
    else if (entry.attributes_read && entry.id.volume != volume)
        item.exclusion = Exclusion::other_device;
    else if (entry.attributes_read && platform::is_directory(path))
        item.exclusion = Exclusion::link_to_folder;
    else
        item.kind = ItemKind::special;
    return item;
}

}  // namespace

// Folders come in visiting order, each after its parent, depth first: when
// the next folder's parent is not the folder opened last, every folder
// opened since that parent is complete.
WalkCount walk_tree(const std::string& root, TreeSink& sink, unsigned readers,
                    std::shared_ptr<StopFlag> stop) {
    WalkCount count;
    scan::FolderWalk walk(root, readers, stop);
    std::unordered_map<std::string, Waiting> waiting;
    {
        Waiting top{root, std::nullopt, {}, 0};
        if (const auto status = platform::file_status(root)) {
            top.modified = static_cast<std::int64_t>(status->modified);
            top.disk_size = status->disk_size;
        }
        top.id = platform::file_identity(root).value_or(platform::FileId{});
        waiting.emplace(root, std::move(top));
    }
    std::vector<std::size_t> open;
    std::vector<std::uint64_t> open_volumes;
    // Kept from folder to folder, so that their names' room is reused.
    std::vector<platform::DirEntry> entries;
    std::size_t listed = 0;
    std::string path;
    for (;;) {
        if (stop && *stop) {
            count.stopped = true;
            break;
        }
        auto folder = walk.next();
        if (!folder)
            break;
        while (!open.empty() && open.back() != folder->parent) {
            sink.close_folder();
            open.pop_back();
            open_volumes.pop_back();
        }
        const auto found = waiting.find(std::string(folder->path));
        Waiting self = std::move(found->second);
        waiting.erase(found);
        ++count.folders;

        scan::FolderListing& listing = walk.listing();
        listed = 0;
        bool complete = listing.is_open();
        while (complete) {
            if (listed == entries.size())
                entries.emplace_back();
            const platform::ReadStatus status = listing.next(entries[listed]);
            if (status != platform::ReadStatus::entry) {
                complete = status == platform::ReadStatus::end;
                break;
            }
            ++listed;
        }
        TreeItem info;
        info.name = self.name;
        info.kind = ItemKind::folder;
        info.disk_size = self.disk_size;
        info.id = self.id;
        info.modified = self.modified;
        info.read_error = !complete;
        sink.open_folder(info, folder->path);
        open.push_back(folder->index);
        open_volumes.push_back(self.id.volume);

        // The folder's path and a separator, then each name in turn.
        path = paths::native::join(folder->path, "");
        const std::size_t stem = path.size();
        for (std::size_t i = 0; i < listed; ++i) {
            const platform::DirEntry& e = entries[i];
            path.resize(stem);
            path += e.name;
            if (!scan::is_link(e) && e.kind == platform::EntryKind::folder) {
                waiting.insert_or_assign(path, Waiting{e.name, e.modified, e.id, e.disk_size});
                walk.enter(e);
                continue;
            }
            TreeItem item;
            if (scan::is_link(e)) {
                item = link_item(e, open_volumes.back(), path);
            } else if (e.kind == platform::EntryKind::file) {
                item.kind = ItemKind::file;
                item.size = e.size;
                item.disk_size = e.disk_size;
                item.links = e.links;
                ++count.files;
            } else {
                item.kind = ItemKind::special;
            }
            item.name = e.name;
            item.id = e.id;
            item.modified = e.modified;
            sink.item(item, path);
        }
    }
    if (count.stopped)
        return count;
    while (!open.empty()) {
        sink.close_folder();
        open.pop_back();
    }
    return count;
}

}  // namespace dustora::interchange
