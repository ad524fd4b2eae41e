#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/listing.h"
#include "platform/opened_folder.h"

namespace dustora::platform {

struct OpenedFolder::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    std::string real;
    long error = 0;
    ~Impl();
};

namespace win32 {

// A handle closed with the object.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(Handle&& other) noexcept : h(std::exchange(other.h, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h = std::exchange(other.h, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ~Handle() { reset(); }
    void reset() {
        if (valid())
            CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

// `name` inside the folder open at `parent`, never through a reparse point
// at it (the reparse point itself is opened), with `access` besides reading
// its attributes; NtCreateFile `options`. Invalid, with the error left, on
// failure.
Handle open_in(HANDLE parent, const std::string& name, ACCESS_MASK access, ULONG options);
// What the item open at `h` is, as a listing would describe it.
bool describe(HANDLE h, const std::string& name, DirEntry& entry);

// Hears each entry a walk inside a folder meets and does not enter (files,
// links, other reparse points), with the handle of the folder that holds it;
// answering false ends the walk.
using Visit = std::function<bool(HANDLE folder, const DirEntry& entry)>;
// Walks what the folder `entry` of the folder open at `parent` holds, each
// folder entered through its parent's handle, without following a link and
// only while it is the folder that was listed. False when `visit` ended it.
bool walk_inside(HANDLE parent, const DirEntry& entry, const std::string& path, const Visit& visit);

// True when the reparse point open at `h` mounts a volume, or when it may:
// a mount-point tag whose data cannot be read, or a handle that shows no
// reparse point where the listing showed one, is taken for one.
bool mounts_volume(HANDLE h);

// What one walk finds inside the item `entry` of the folder open at
// `parent`: the bytes of its files (a file: its own), and whether a volume
// may be mounted in a folder below it (mounts_volume of each reparse point
// met; the walk ends at the first).
struct Inside {
    std::uint64_t bytes = 0;
    bool mounted = false;
};
Inside look_inside(HANDLE parent, const DirEntry& entry, const std::string& path);

}  // namespace win32

}  // namespace dustora::platform
