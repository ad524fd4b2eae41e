#pragma once

#include <optional>
#include <string>

#include "platform/posix/open_at.h"

namespace dustora::platform::posix {

// The three places the freedesktop.org Trash may live, in the order they are tried.
enum class TrashKind {
    home,        // $XDG_DATA_HOME/Trash: the parent given is the data home
    shared_top,  // $topdir/.Trash/$uid: the parent given is the volume's top
    own_top,     // $topdir/.Trash-$uid: the parent given is the volume's top
};

// A trash folder with its files/ and info/ open. Each was opened without
// following a link and found owned by this user and writable by no one else;
// a shared $topdir/.Trash is a real folder owned by root with the sticky bit,
// so no other user can rename or replace what lies in it.
struct OpenTrash {
    std::string path;  // the trash folder's path
    Fd folder;
    Fd files;
    Fd info;
};

// The trash of `kind` under `parent`; with `create`, missing folders are made
// (private to the user). Nothing when it is missing or fails a check: such a
// folder may belong to someone else, and nothing may be moved into it or
// deleted through it.
std::optional<OpenTrash> open_trash(const std::string& parent, TrashKind kind, bool create);

}  // namespace dustora::platform::posix
