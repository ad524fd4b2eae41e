#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/worker_control.h"
#include "platform/identity.h"

namespace dustora::interchange {

// What an item of an exported tree is. A folder the walk does not enter (a
// mount point, a link to a folder, a folder kept in the cloud) is excluded;
// anything that is neither a file nor a folder (a link to a file, a pipe, a
// device) is special. Neither is counted, as the scan counts neither.
enum class ItemKind { file, folder, special, excluded };

// Why a folder was not entered.
enum class Exclusion { none, other_device, link_to_folder, cloud };

// One item as the walk met it.
struct TreeItem {
    std::string_view name;  // the root's: its path as given
    ItemKind kind = ItemKind::file;
    Exclusion exclusion = Exclusion::none;
    std::uint64_t size = 0;       // a file's length
    std::uint64_t disk_size = 0;  // its blocks; a folder's own
    platform::FileId id;
    std::uint64_t links = 1;  // the names of a file; 0 where the listing cannot tell
    std::optional<std::int64_t> modified;
    bool read_error = false;  // a folder whose listing was refused or broke off
};

// Receives a tree in walk order: a folder, then its items, then its
// subfolders each in the same way, then the folder's close.
class TreeSink {
  public:
    virtual ~TreeSink() = default;
    virtual void open_folder(const TreeItem& folder, std::string_view path) = 0;
    virtual void item(const TreeItem& item, std::string_view path) = 0;
    virtual void close_folder() = 0;
};

struct WalkCount {
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    bool stopped = false;
};

// Walks `root` as the scan does (the same folder walk and link rule, so an
// export and the scan of one tree agree) and hands every item to `sink`,
// holding no more than the folders waiting to be visited and one listing.
WalkCount walk_tree(const std::string& root, TreeSink& sink, unsigned readers,
                    std::shared_ptr<StopFlag> stop);

}  // namespace dustora::interchange
