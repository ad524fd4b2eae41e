#pragma once

// One named part of the used space a scan's files do not explain.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dustora::scan {

enum class PartKind {
    unreadable_folder,       // a folder the scan could not read
    other_users_bin,         // another user's bin, which the scan could not read
    shared_names,            // files of several names, counted once on disk
    deleted_open,            // deleted files a running program still holds open
    administrator_reserve,   // blocks kept for the administrator
    file_system_reserve,     // blocks the file system keeps back for itself
    file_system_structures,  // journal and tables inside the used space
    shadow_copies,           // System Volume Information
    system_file,             // pagefile.sys, hiberfil.sys, swapfile.sys
    component_store,         // WinSxS
    old_windows,             // Windows.old
    virtual_disk,            // a WSL or container virtual disk
    other_subvolumes,        // btrfs subvolumes and snapshots beside the scanned one
    unexplained_rest,        // what no part explains: always the last part
};

struct UnexplainedPart {
    PartKind kind = PartKind::unexplained_rest;
    std::string name;                    // the part as shown, Arabic
    std::optional<std::uint64_t> bytes;  // empty: it cannot be known here
    std::string reason;                  // why it takes space, or why its size is unknown
    // False for a part the folders' sizes already hold, named for what can
    // be done about it; true for one inside the difference.
    bool in_difference = true;
    std::string remedy;                  // how it can be reduced; empty when it cannot
    std::optional<std::uint64_t> frees;  // what the remedy would free, when known
    bool needs_administrator = false;
    bool operator==(const UnexplainedPart&) const = default;
};

// The used space the folders do not show, as far as it is known: the sizes
// of the parts inside the difference, the rest included.
inline std::uint64_t known_unexplained_bytes(const std::vector<UnexplainedPart>& parts) {
    std::uint64_t bytes = 0;
    for (const UnexplainedPart& part : parts)
        bytes += part.in_difference ? part.bytes.value_or(0) : 0;
    return bytes;
}

}  // namespace dustora::scan
