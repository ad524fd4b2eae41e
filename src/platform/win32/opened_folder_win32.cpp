// Acting on the items of an opened folder through handles. Every folder of a
// removal is opened relative to the handle of the one above (NtCreateFile
// with a root directory) without following a reparse point, checked to be
// the folder that was listed, listed through its handle, and deleted by
// handle; names go to the system as they are, so "x." and "x " are
// themselves and never their namesakes without the dot or space.
#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <utility>

#include "core/paths.h"
#include "platform/drives.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/win32/opened_folder_impl.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

extern "C" NTSYSAPI ULONG NTAPI RtlNtStatusToDosError(NTSTATUS status);

namespace dustora::platform {

namespace {

const char* const missing_item = "العنصر غير موجود";
const char* const moved_away = "لم يعد العنصر في مكانه داخل المجلد";

constexpr ULONG open_existing = 1;  // FILE_OPEN
constexpr ULONG directory_file = 0x1;
constexpr ULONG synchronous = 0x20;  // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG non_directory_file = 0x40;
constexpr ULONG backup_intent = 0x4000;
constexpr ULONG reparse_point = 0x200000;  // FILE_OPEN_REPARSE_POINT
// Deletion is shared too, so others can still rename or delete an item while it is held open here;
// hence the identity check in enter.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows 10's disposition with flags, named here because the headers show it
// only to builds that require Windows 10; older systems refuse it, and the
// plain disposition serves instead.
constexpr auto disposition_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD dispose_delete = 0x1;
constexpr DWORD dispose_posix = 0x2;
constexpr DWORD dispose_ignore_readonly = 0x10;
struct DispositionEx {
    DWORD flags;
};

// Owns one handle and closes it once. Declaring the moves rules out copies, so two owners cannot
// close the same handle. Null counts as empty besides INVALID_HANDLE_VALUE, since Windows calls
// report failure with either.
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
        if (h != INVALID_HANDLE_VALUE && h != nullptr)
            CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

// `name` inside the folder `parent`, never through a reparse point at it.
Handle open_in(HANDLE parent, const std::string& name, ACCESS_MASK access, ULONG options) {
    std::wstring wide = win32::wide_text(name);
    UNICODE_STRING object{};
    object.Buffer = wide.data();
    // The length is in bytes and has no terminator: "abc" gives 6.
    object.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES attributes{};
    // With `parent` as the root directory, the name is looked up in that very folder, even if the
    // folder has been renamed or moved since it was opened.
    InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = INVALID_HANDLE_VALUE;
    // The synchronous option requires SYNCHRONIZE, and FILE_READ_ATTRIBUTES lets describe question
    // the handle even when the caller asks for no access, as item does. A missing name is an
    // error, never created.
    const NTSTATUS status = NtCreateFile(
        &h, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr, 0, share_all,
        open_existing, options | synchronous | reparse_point | backup_intent, nullptr, 0);
    // Negative status values are errors. NtCreateFile reports only through its status, so the code
    // is translated into the thread's last error, where last_error_text and the callers look for
    // it.
    if (status < 0) {
        SetLastError(RtlNtStatusToDosError(status));
        return {};
    }
    return Handle(h);
}

// The copy refers to the same open file object: it has the same access, DELETE included, and
// shares the position of a listing. Closing one leaves the other open.
Handle duplicate(HANDLE h) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return {};
    return Handle(copy);
}

std::string last_error_text() {
    return win32::error_text(GetLastError());
}

// What a handle is, as a listing would describe it.
bool describe(HANDLE h, const std::string& name, DirEntry& entry) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    entry = {};
    entry.name = name;
    entry.attributes = info.dwFileAttributes;
    entry.attributes_read = true;
    entry.kind = classify_windows_entry(
        info.dwFileAttributes,
        (info.dwFileAttributes & ATTRIBUTE_REPARSE_POINT) ? tag.ReparseTag : 0);
    entry.size = entry.kind == EntryKind::file
                     ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                     : 0;
    // Volume serial and file index together tell one item from another. list fills the same pair,
    // which lets enter compare a listed item with an opened one.
    entry.id = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

// Everything in the folder open at `h`, or nothing when it cannot be listed.
std::optional<std::vector<DirEntry>> list(HANDLE h) {
    // The records of a listing carry a file id but no volume, so the serial number comes from the
    // folder itself.
    BY_HANDLE_FILE_INFORMATION self{};
    if (!GetFileInformationByHandle(h, &self))
        return std::nullopt;
    std::vector<DirEntry> entries;
    // The records hold 64-bit fields, so the buffer needs their alignment.
    alignas(8) unsigned char buffer[64 * 1024];
    // The first call restarts the listing and later ones continue it. Without the restart, a
    // second listing through the same handle, as after entries() and then empty(), would begin
    // where the last one ended.
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
         kind = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(h, kind, buffer, sizeof buffer)) {
            // This error is the normal end of a listing. Any other one discards what was read, so
            // a caller never takes part of a folder for the whole.
            if (GetLastError() == ERROR_NO_MORE_FILES)
                return entries;
            return std::nullopt;
        }
        for (std::size_t at = 0;;) {
            const auto* d = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            // FileNameLength is in bytes and the name has no terminator.
            const std::wstring_view wname(d->FileName, d->FileNameLength / sizeof(wchar_t));
            if (wname != L"." && wname != L"..") {
                DirEntry& e = entries.emplace_back();
                e.name = win32::from_wide(wname.data(), wname.size());
                e.attributes = d->FileAttributes;
                e.attributes_read = true;
                // For a reparse point the listing reports its tag where the
                // extended attributes' size would be.
                e.kind = classify_windows_entry(
                    d->FileAttributes,
                    (d->FileAttributes & ATTRIBUTE_REPARSE_POINT) ? d->EaSize : 0);
                e.size = e.kind == EntryKind::file
                             ? static_cast<std::uint64_t>(d->EndOfFile.QuadPart)
                             : 0;
                e.id = {self.dwVolumeSerialNumber, static_cast<std::uint64_t>(d->FileId.QuadPart)};
            }
            if (d->NextEntryOffset == 0)
                break;
            // Each offset counts from the current record: offsets of 120 and 136 put the records
            // at 0, 120 and 256. Zero marks the last one.
            at += d->NextEntryOffset;
        }
    }
}

// Marks the item open at `h` for deletion; it goes when the handle closes
// (at once, with POSIX semantics, where the system has them).
bool delete_by_handle(HANDLE h, bool ignore_readonly) {
    DispositionEx ex{dispose_delete | dispose_posix |
                     (ignore_readonly ? dispose_ignore_readonly : 0u)};
    if (SetFileInformationByHandle(h, disposition_ex, &ex, sizeof ex))
        return true;
    const DWORD code = GetLastError();
    // These codes mean that the system or file system does not know the newer disposition. Other
    // errors concern the item itself, and the plain disposition is not tried for them.
    if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
        code != ERROR_INVALID_FUNCTION)
        return false;
    FILE_DISPOSITION_INFO plain{TRUE};
    if (SetFileInformationByHandle(h, FileDispositionInfo, &plain, sizeof plain))
        return true;
    // The plain disposition has no flag for read-only items, so the attribute is dealt with
    // separately. This needs a handle with FILE_WRITE_ATTRIBUTES, which remove_entry requests
    // under the same condition.
    if (!ignore_readonly || GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
        !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return false;
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) &&
           SetFileInformationByHandle(h, FileDispositionInfo, &plain, sizeof plain);
}

// Reports one outcome to the listener, if there is one. False means that the listener wants the
// work to stop.
bool hear(const RemovalRules& rules, const std::string& path, const DirEntry& entry,
          Removal outcome, const std::string& failure = {}) {
    return !rules.heard || rules.heard(path, entry, outcome, failure);
}

// The folder `entry` of the folder open at `parent`, listed, or why not.
struct Entered {
    Handle folder;
    std::vector<DirEntry> entries;
    // Here `removed` means no failure; only then are `folder` and `entries` ready to use.
    Removal failure = Removal::removed;
    std::string text;
};
Entered enter(HANDLE parent, const DirEntry& entry, bool removing) {
    // The folder is opened first and only then compared with the listed entry, so the check holds
    // for the very handle that is listed and later deleted. DELETE is asked for only when
    // removing; measuring works without that right.
    Entered in;
    in.folder =
        open_in(parent, entry.name, FILE_LIST_DIRECTORY | (removing ? DELETE : 0), directory_file);
    DirEntry now;
    if (!in.folder.valid()) {
        in.failure = Removal::not_listed;
        in.text = last_error_text();
    } else if (!describe(in.folder.h, entry.name, now) || now.kind != EntryKind::folder ||
               now.id != entry.id) {
        // The name now leads to something else: a link, or another folder with the same name. Its
        // contents are not touched.
        in.failure = Removal::moved;
        in.text = moved_away;
    } else if (auto entries = list(in.folder.h)) {
        in.entries = std::move(*entries);
    } else {
        in.failure = Removal::not_listed;
        in.text = last_error_text();
    }
    return in;
}

// Removes a single item that is not walked into. For a file, non_directory_file makes the open
// fail if a folder has taken its name; other kinds may be either, so no such demand is made.
Removal remove_entry(HANDLE parent, const DirEntry& e, bool ignore_readonly, std::string& text) {
    // A folder link is a directory entry; the link goes, never what it names.
    const Handle item =
        open_in(parent, e.name, DELETE | (ignore_readonly ? FILE_WRITE_ATTRIBUTES : 0),
                e.kind == EntryKind::file ? non_directory_file : 0);
    if (item.valid() && delete_by_handle(item.h, ignore_readonly))
        return Removal::removed;
    text = last_error_text();
    return GetLastError() == ERROR_DIR_NOT_EMPTY ? Removal::not_empty : Removal::failed;
}

// One folder on the way down from the top, with its place in its own listing.
struct Level {
    Handle folder;
    std::vector<DirEntry> entries;
    std::size_t next = 0;
    // Length of this folder's own path, to which the shared path is cut back before a name is
    // added.
    std::size_t path_size = 0;
    // The folder as its parent listed it, for the report after its deletion; blank for the top.
    DirEntry entry;
};

enum class Descent { done, stopped };

// Goes through everything the folder open at `top` holds (its `listing`),
// removing what `rules` take or, with `totals`, counting files; each level's
// handle stays open until the level is done, so nothing is opened by path.
Descent descend(Handle top, std::vector<DirEntry> listing, std::string path,
                const RemovalRules& rules, std::pair<std::uint64_t, std::uint64_t>* totals) {
    // The levels are kept in a vector rather than in recursive calls, so deep nesting does not use
    // up the call stack. On an early return their handles close with it.
    std::vector<Level> levels;
    levels.push_back({std::move(top), std::move(listing), 0, path.size(), {}});
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const DirEntry& e = level.entries[level.next++];
            // Drops what the previous item left: with a path_size of 4, "C:\t\old" becomes "C:\t"
            // again before the next name is joined.
            path.resize(level.path_size);
            path = paths::windows::join(path, e.name);
            // An item that is not taken stays, a folder with all it holds, and so do the folders
            // above it.
            if (rules.take && !rules.take(path, e))
                continue;
            if (e.kind == EntryKind::folder) {
                Entered in = enter(level.folder.h, e, totals == nullptr);
                if (in.failure != Removal::removed) {
                    if (!hear(rules, path, e, in.failure, in.text))
                        return Descent::stopped;
                    continue;
                }
                // The new level needs its own copy, as the folder is reported only after its
                // contents are done. Adding a level may move the vector, so `level` is not used
                // after the push.
                const DirEntry entry = e;
                levels.push_back(
                    {std::move(in.folder), std::move(in.entries), 0, path.size(), entry});
                continue;
            }
            // Measuring counts files alone; links add neither size nor number.
            if (totals) {
                if (e.kind == EntryKind::file) {
                    totals->first += e.size;
                    ++totals->second;
                }
                continue;
            }
            std::string text;
            const Removal outcome = remove_entry(level.folder.h, e, rules.clear_readonly, text);
            if (!hear(rules, path, e, outcome, text))
                return Descent::stopped;
            continue;
        }
        // The top is never deleted here: remove does that itself, and empty keeps it.
        if (levels.size() == 1)
            return Descent::done;
        Level done = std::move(levels.back());
        levels.pop_back();
        path.resize(done.path_size);
        if (totals)
            continue;
        Removal outcome = Removal::removed;
        std::string text;
        // Everything inside has had its turn, so the folder can go if nothing was kept. Its handle
        // was opened by enter with DELETE.
        if (!delete_by_handle(done.folder.h, false)) {
            text = last_error_text();
            outcome = GetLastError() == ERROR_DIR_NOT_EMPTY ? Removal::not_empty : Removal::failed;
        }
        // Under the plain disposition the folder goes only with its last handle, so it is closed
        // before the listener hears the outcome.
        done.folder.reset();
        if (!hear(rules, path, done.entry, outcome, text))
            return Descent::stopped;
    }
}

// The path of the folder open at `h`, as the system names it now.
std::string final_path(HANDLE h, const std::string& given) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return given;
        // On success the count leaves out the terminator; when the buffer is too small it is the
        // size needed. The loop asks again, since a rename between two calls can make the path
        // longer still.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);
    }
    // The longer prefix is tested first because it also begins with the shorter one.
    // "\\?\UNC\server\share" becomes "\\server\share", and "\\?\C:\x" becomes "C:\x".
    if (buffer.starts_with(L"\\\\?\\UNC\\"))
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.starts_with(L"\\\\?\\"))
        buffer = buffer.substr(4);
    return win32::from_wide(buffer.data(), buffer.size());
}

}  // namespace

OpenedFolder::OpenedFolder(const std::string& path, bool follow_link)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS. DELETE is not requested, so
    // this handle cannot delete the folder itself.
    const HANDLE h = CreateFileW(
        win32::exact_path(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        share_all, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    Handle folder(h);
    DirEntry self;
    // On refusal the local Handle closes what was opened, and the object stays closed with an
    // empty real path; is_open tells the caller.
    if (!folder.valid() || !describe(folder.h, "", self) ||
        !(self.attributes & ATTRIBUTE_DIRECTORY) || (!follow_link && self.kind == EntryKind::link))
        return;
    impl_->real = final_path(folder.h, path);
    impl_->handle = std::exchange(folder.h, INVALID_HANDLE_VALUE);
}

OpenedFolder::OpenedFolder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, as unique_ptr needs to destroy it. A moved-from object
// has no Impl and may only be destroyed or assigned to.
OpenedFolder::~OpenedFolder() = default;
OpenedFolder::OpenedFolder(OpenedFolder&&) noexcept = default;
OpenedFolder& OpenedFolder::operator=(OpenedFolder&&) noexcept = default;

OpenedFolder::Impl::~Impl() {
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

bool OpenedFolder::is_open() const {
    return impl_->handle != INVALID_HANDLE_VALUE;
}

const std::string& OpenedFolder::path() const {
    return impl_->path;
}

const std::string& OpenedFolder::real_path() const {
    return impl_->real;
}

std::optional<DirEntry> OpenedFolder::item(const std::string& name) const {
    // Only a plain name of a direct child is accepted; a separator or ".." could lead out of this
    // folder.
    if (!is_open() || name.empty() || name.find_first_of("\\/") != std::string::npos ||
        name == "." || name == "..")
        return std::nullopt;
    const Handle h = open_in(impl_->handle, name, 0, 0);
    DirEntry entry;
    if (!h.valid() || !describe(h.h, name, entry))
        return std::nullopt;
    return entry;
}

std::optional<std::vector<DirEntry>> OpenedFolder::entries() const {
    if (!is_open())
        return std::nullopt;
    return list(impl_->handle);
}

std::pair<std::uint64_t, std::uint64_t> OpenedFolder::measure(const std::string& name) const {
    // Gives total bytes and number of files: a folder with files of 10 and 20 bytes gives {30, 2}.
    // A missing item or a link gives {0, 0}.
    std::pair<std::uint64_t, std::uint64_t> totals{0, 0};
    const auto entry = item(name);
    if (!entry)
        return totals;
    if (entry->kind == EntryKind::file)
        return {entry->size, 1};
    if (entry->kind == EntryKind::folder) {
        Entered in = enter(impl_->handle, *entry, false);
        // The empty rules take every item and hear nothing, so a subfolder that cannot be listed
        // is left out silently.
        if (in.failure == Removal::removed)
            descend(std::move(in.folder), std::move(in.entries),
                    paths::windows::join(impl_->path, name), {}, &totals);
    }
    return totals;
}

bool OpenedFolder::holds_mount_point(const std::string&) const {
    // Drive roots are told by their form on Windows; a volume mounted in a
    // folder is a reparse point, which no walk enters.
    return false;
}

bool OpenedFolder::remove(const std::string& name, const RemovalRules& rules) const {
    const std::string path = paths::windows::join(impl_->path, name);
    const auto entry = item(name);
    if (!entry) {
        DirEntry missing;
        missing.name = name;
        // Even an item that is not there is reported, under the name asked for.
        hear(rules, path, missing, Removal::failed, missing_item);
        return false;
    }
    Removal outcome = Removal::removed;
    std::string text;
    if (entry->kind == EntryKind::folder) {
        Entered in = enter(impl_->handle, *entry, true);
        if (in.failure != Removal::removed) {
            hear(rules, path, *entry, in.failure, in.text);
            return false;
        }
        // The top is deleted through a handle of its own once emptied.
        Handle top = duplicate(in.folder.h);
        // The walk closes the handle it was given, and `top` keeps the folder open for its own
        // deletion. After a stop the folder stays, and nothing more is reported.
        if (descend(std::move(in.folder), std::move(in.entries), path, rules, nullptr) ==
            Descent::stopped)
            return false;
        if (!top.valid() || !delete_by_handle(top.h, false)) {
            text = last_error_text();
            outcome = GetLastError() == ERROR_DIR_NOT_EMPTY ? Removal::not_empty : Removal::failed;
        }
    } else {
        outcome = remove_entry(impl_->handle, *entry, false, text);
    }
    // `top` has gone out of scope by now, so its handle is closed before the listener is told.
    hear(rules, path, *entry, outcome, text);
    return outcome == Removal::removed;
}

void OpenedFolder::empty(const RemovalRules& rules) const {
    if (!is_open())
        return;
    // The walk gets a duplicate because it closes its top handle at the end; this object stays
    // open and usable.
    if (auto listing = list(impl_->handle))
        descend(duplicate(impl_->handle), std::move(*listing), impl_->path, rules, nullptr);
}

}  // namespace dustora::platform
