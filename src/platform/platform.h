#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/environment.h"

// The one seam between the program and the operating system. Paths are UTF-8
// texts (any bytes on POSIX) and pass through unchanged.
namespace dustora::platform {

enum class EntryKind { file, folder, link, other };

// The identity of a file: (volume, file index), the same for every hard link
// of one file. Zero where a listing cannot tell it (Windows listings).
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool known() const { return volume != 0 || index != 0; }
    auto operator<=>(const FileId&) const = default;
};

// One entry of a folder enumeration, with everything the walks need, so no
// per-entry status query is made after the listing.
struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
    std::uint64_t size = 0;        // logical length of a file
    std::uint32_t attributes = 0;  // Windows file attributes; 0 where the platform has none
    bool attributes_read = false;  // false when the entry's attributes could not be read
    FileId id;                     // what the listing saw, where it tells
    // POSIX ownership, false where the platform has none: the entry belongs
    // to another user than this process's; a folder others may write into
    // (world-writable or sticky, as /tmp and the sockets folders in it).
    bool owned_by_other = false;
    bool shared = false;
};

enum class ReadStatus { entry, end, failed };

// A listed folder kept open after its listing, so that the folders found in
// it are opened relative to it (POSIX), not through their path again.
struct OpenFolder;
using FolderHandle = std::shared_ptr<const OpenFolder>;

// A folder a listing found: the folder it was found in, its name there, and
// which folder it was.
struct FoundFolder {
    FolderHandle parent;
    std::string name;
    FileId id;
};

// One enumeration of one folder, open for the lifetime of the object. Links
// are reported as links and never followed; so are mount points (a folder on
// another device, or the root of a bind mount of the same file system) and a
// file mounted over another.
class DirListing {
  public:
    // A walk's root, as the caller named it.
    explicit DirListing(const std::string& path);
    // A folder an earlier listing found, at `path`: opened relative to the
    // folder it was found in without following a link, and not open when it
    // is no longer the folder that was listed (swapped for a link or another
    // folder in between). Where the parent could not be kept open, or the
    // platform tells no identity, it is opened by `path`.
    DirListing(const std::string& path, const FoundFolder& found);
    ~DirListing();
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    bool is_open() const;
    // Fills `entry` and answers `entry`, or says the listing ended or broke off.
    ReadStatus next(DirEntry& entry);
    // This folder, kept open for opening the folders found in it later.
    FolderHandle folder() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Status of a path, links followed. Like every call here that takes a path,
// it reaches paths longer than PATH_MAX.
struct FileStatus {
    bool is_dir = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::optional<std::time_t> created;  // absent where the file system keeps no birth time
};
std::optional<FileStatus> file_status(const std::string& path);

// A time as local time in the given strftime format.
std::string format_local_time(std::time_t when, const char* format);

// The process environment. On POSIX, the user's folders named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default) are added as their
// XDG_*_DIR variables, unless the environment sets them itself.
Environment current_environment();

// The raw version resource (VS_VERSIONINFO) of an executable or library, as
// the version library reads it; nothing when there is none or it cannot be read.
std::optional<std::vector<std::uint8_t>> file_version_info(const std::string& path);
// Looks a sub-block such as "\VarFileInfo\Translation" up in a version
// resource: the value's bytes and its length as the version library reports
// it (bytes for binary values, UTF-16 units with the NUL for text).
struct VersionValue {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t available_bytes = 0;  // bytes of the resource from `data` to its end
};
std::optional<VersionValue> query_version_value(const std::vector<std::uint8_t>& info,
                                                const std::string& sub_block);

// A drive (on POSIX a mounted file system) with its volume's total and free
// bytes (all free bytes, not only those a per-user quota allows).
struct Drive {
    std::string root;    // the path to scan: "C:\\" or a mount point
    std::string letter;  // the short name of the card: the letter, or the mount's name
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};
// The drives in their order; a drive whose usage cannot be read is left out.
std::vector<Drive> list_drives();

// The entry names of a folder, without the status of each; empty when the
// folder cannot be listed.
std::vector<std::string> list_names(const std::string& path);

// The real location of a path, links and junctions followed; nothing when
// it cannot be resolved.
std::optional<std::string> resolve_path(const std::string& path);
// The system's default temporary folder.
std::string default_temp_dir();
// True for a folder (links followed) that belongs to this process's user and
// that no one else may write into, below folders none of which others may
// write into without the sticky bit; Windows answers true for any folder.
bool is_private_folder(const std::string& path);

// The identities of the files that running processes hold open, as far as
// this process may see them (POSIX: every /proc/PID/fd); empty where the
// system itself refuses to delete an open file (Windows).
std::set<FileId> files_held_open();

// Every mount point of the mount table (POSIX), kernel and runtime file
// systems included; empty on Windows, where drive roots are told by their form.
std::vector<std::string> mount_points();

// What became of one entry a removal took.
enum class Removal {
    removed,
    not_listed,  // a folder that could not be opened or listed: nothing inside was touched
    not_empty,   // a folder that still holds what stayed inside it
    moved,       // the tree changed under the removal (a folder swapped or moved away)
    failed,      // the system refused; its text comes with it
};

// How a removal treats what it meets inside a folder.
struct RemovalRules {
    // Whether to take an entry: a file or link goes (a link as a link), a
    // folder is entered, emptied and then removed. Unset: everything.
    std::function<bool(const std::string& path, const DirEntry& entry)> take;
    // Hears what became of each entry taken, with the system's text on a
    // failure; answering false stops the removal there. Unset: go on.
    std::function<bool(const std::string& path, const DirEntry& entry, Removal outcome,
                       const std::string& failure)>
        heard;
    // Where files carry a read-only attribute (Windows), a file it keeps
    // from going loses it and is tried once more.
    bool clear_readonly = false;
};

// A folder opened once, so that judging an item in it and acting on it
// concern the same item: nothing is reached through the folder's path again,
// and a folder above it swapped for a link afterwards changes nothing. The
// items in it are named by their names and never followed; a removal goes
// down through descriptors (POSIX) or handles (Windows), each folder opened
// relative to its parent without following a link and only while it is
// still the folder that was listed, and never crosses a mount point.
class OpenedFolder {
  public:
    // The folder `path` names. Links on the way are followed (a scan root
    // may be reached through one); `follow_link` false refuses a link at the
    // folder's own name.
    OpenedFolder(const std::string& path, bool follow_link);
    ~OpenedFolder();
    OpenedFolder(OpenedFolder&&) noexcept;
    OpenedFolder& operator=(OpenedFolder&&) noexcept;

    bool is_open() const;
    // The path as given, and where the folder really was when opened.
    const std::string& path() const;
    const std::string& real_path() const;

    // The item `name` in this folder as a listing sees it: a link or a
    // mount point is a link; nothing when there is no such item.
    std::optional<DirEntry> item(const std::string& name) const;
    // Everything in this folder, as a listing sees it; nothing when it
    // cannot be listed.
    std::optional<std::vector<DirEntry>> entries() const;
    // (bytes, number) of the files inside the folder `name`, or of the file
    // `name` itself; links and mount points count nothing.
    std::pair<std::uint64_t, std::uint64_t> measure(const std::string& name) const;
    // True when a mount point lies inside the folder `name` (its real
    // location is judged against the mount table).
    bool holds_mount_point(const std::string& name) const;

    // Removes `name` for good, a folder with what it holds, as `rules` let
    // it; the item itself is taken without asking and heard like the rest.
    // True when it is gone.
    bool remove(const std::string& name, const RemovalRules& rules = {}) const;
    // Removes what this folder holds, as `rules` let it; the folder stays.
    void empty(const RemovalRules& rules = {}) const;

    // Moves `name` to the Recycle Bin (POSIX: the freedesktop.org Trash),
    // or fails with a message text and leaves it where it is.
    std::optional<std::string> move_to_recycle_bin(const std::string& name,
                                                   const Environment& env) const;

    struct Impl;

  private:
    friend struct OpenedFolderAccess;
    explicit OpenedFolder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The Recycle Bin the shell keeps (Windows): (bytes, items) of all drives,
// (0, 0) when the query fails; nothing where the platform has no such shell,
// as on POSIX, where the Trash folders below stand in.
std::optional<std::pair<std::uint64_t, std::uint64_t>> shell_recycle_bin_usage();
// Empties it without confirmation, progress window or sound: whether the
// shell reported success; nothing where the platform has no such shell.
std::optional<bool> shell_empty_recycle_bin();

// Moves one file or folder, given by its normalised path, to the Recycle Bin
// (the freedesktop.org Trash on POSIX, where it can be restored from), or
// fails with a message text and leaves the item where it is: a mount point,
// or an item whose only trash is not the user's own, is refused.
std::optional<std::string> move_to_recycle_bin(const std::string& path, const Environment& env);

// One folder of the freedesktop.org Trash, opened with its files/ and info/.
struct TrashFolder {
    OpenedFolder folder;
    OpenedFolder files;
    OpenedFolder info;
};
// The folders of the freedesktop.org Trash, which stands in for the Recycle
// Bin on POSIX: the home trash and the .Trash/$uid and .Trash-$uid of every
// mount the user may write to (kernel file systems aside), each once, those
// that exist and are the user's own (no link, no folder of another user or
// writable by others; a shared .Trash owned by root with the sticky bit).
std::vector<TrashFolder> trash_folders(const Environment& env);

// What a walk saw of a file, so that a reader opens only that file and reads
// no further than the walk saw.
struct SeenFile {
    std::uint64_t size = 0;
    FileId id;  // not checked where it is not known
};

// A regular file opened for reading bytes, closed with the object. A link at
// its name is not followed (no reparse point on Windows), opening never waits
// (a FIFO or a device is refused, not opened), and nothing past its size is
// read, so a file that grows endlessly cannot keep a reader busy.
class InputFile {
  public:
    // Any regular file; its size is the one it has when opened.
    explicit InputFile(const std::string& path);
    // Only the file the walk saw: the same identity (where known) and size.
    InputFile(const std::string& path, const SeenFile& seen);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const;
    // The bytes there are to read.
    std::uint64_t size() const { return size_; }
    // Reads up to `size` bytes at `offset`, never past size(); the count read
    // (0 at the end), or nothing on failure.
    std::optional<std::size_t> read_at(std::uint64_t offset, std::uint8_t* buffer,
                                       std::size_t size);
    // Tells the system these bytes will be read soon, so it can fetch them
    // while others are read; returns at once. Does nothing where
    // advice_taken() is false.
    void will_read(std::uint64_t offset, std::uint64_t length);
    // Whether the system takes read advice at all, so a file need not be
    // opened only to give it.
    static bool advice_taken();
    // Where the file's first bytes lie on its volume, in the volume's own
    // units, for reading files in the order the disk stores them: 0 for a
    // file with nothing stored apart from its record (empty, or kept inline);
    // nothing when the file system cannot tell.
    std::optional<std::uint64_t> disk_position() const;

  private:
    void open(const std::string& path, const SeenFile* seen);

    int handle_ = -1;
    std::uint64_t size_ = 0;
};

// The identity of the file a path names, links followed; nothing when its
// status cannot be read.
std::optional<FileId> file_identity(const std::string& path);

// The kind of the item at `path` itself: a link (or a mount point, or on
// Windows any reparse point) is not followed and counts as a link; nothing
// when there is no item.
std::optional<EntryKind> item_kind(const std::string& path);

// True when something exists at `path` (links followed).
bool exists(const std::string& path);
// True when `path` is a folder (links followed).
bool is_directory(const std::string& path);

// Shows `path` in the desktop's file manager: a folder is opened, for a file
// (or a path that no longer exists) its folder is opened with the item
// selected where the file manager can. Returns the failure's text.
std::optional<std::string> show_in_file_manager(const std::string& path);

// Shows the Recycle Bin in the file manager (on POSIX the home Trash's files
// folder); the failure's text, or nothing.
std::optional<std::string> show_recycle_bin(const Environment& env);

// Start-up: sharp rendering on high-DPI screens and the shell's application identity.
void enable_dpi_awareness();
void set_app_user_model_id(const std::string& id);

// True when deleted items can go to the Recycle Bin: the shell's on Windows;
// on POSIX the user's home Trash, created when missing, must be usable (a
// home to hold it, the user's own folders, no link on the way).
bool has_recycle_bin(const Environment& env);

bool stderr_is_terminal();

// Ends the process now with `code`, without waiting for or unloading
// anything: a thread still waiting on the network cannot hold the exit up.
[[noreturn]] void end_process(int code);

// Whether the storage that holds `path` is a spinning disk, which pays for
// every seek; nothing when the device cannot tell (virtual disks and network
// shares often cannot).
std::optional<bool> is_rotational(const std::string& path);

}  // namespace dustora::platform
