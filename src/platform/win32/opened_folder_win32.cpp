// Acting on the items of an opened folder through handles. Every folder of a
// removal is opened relative to the handle of the one above (NtCreateFile
// with a root directory) without following a reparse point, checked to be
// the folder that was listed, listed through its handle, and deleted by
// handle, as is every other entry once it is checked to be the one listed;
// names go to the system as they are, so "x." and "x " are themselves and
// never their namesakes without the dot or space.
#include <windows.h>
#include <winternl.h>

#include <utility>

#include "core/paths.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/win32/directory_reader.h"
#include "platform/win32/handles.h"
#include "platform/win32/opened_folder_impl.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

extern "C" NTSYSAPI ULONG NTAPI RtlNtStatusToDosError(NTSTATUS status);
extern "C" NTSYSAPI NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PVOID, PVOID,
                                                        PIO_STATUS_BLOCK, PVOID, ULONG,
                                                        FILE_INFORMATION_CLASS, BOOLEAN,
                                                        PUNICODE_STRING, BOOLEAN);

namespace dustora::platform {

using win32::Handle;

namespace {

const char* const missing_item = "العنصر غير موجود";
const char* const moved_away = "لم يعد العنصر في مكانه داخل المجلد";
const char* const stream_refused =
    "اسم فيه نقطتان (:) يسمي جزءا من ملف او المجلد نفسه باسم اخر، لا عنصرا في المجلد، فلا "
    "يمس";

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

// Everything in the folder open at `h`, or nothing when it cannot be listed.
std::optional<std::vector<DirEntry>> list(HANDLE h) {
    const auto self = win32::handle_id(h);
    if (!self)
        return std::nullopt;
    std::vector<DirEntry> entries;
    win32::DirectoryReader reader(h, self->volume);
    for (;;) {
        DirEntry& e = entries.emplace_back();
        switch (reader.next(e)) {
            case ReadStatus::entry:
                continue;
            case ReadStatus::end:
                entries.pop_back();
                return entries;
            case ReadStatus::failed:
                SetLastError(reader.error());
                return std::nullopt;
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

// True when the item open at `h` is still the entry a listing saw: the same
// kind and, where the listing told it, the same file.
bool still_listed(HANDLE h, const DirEntry& listed) {
    DirEntry now;
    return win32::describe(h, listed.name, now) && now.kind == listed.kind &&
           (!listed.id.known() || now.id == listed.id);
}

// True when the listing of the folder open at `folder` shows `name` as a
// link. A handle opened on a link without following it describes the link
// on Windows, but Wine opens what a host link leads to, so the listing,
// which shows the link, is asked too (through a handle of its own, as a
// name to look for is taken only at a handle's first listing).
bool listed_as_link(HANDLE folder, const std::string& name) {
    const Handle again = win32::open_in(folder, "", FILE_LIST_DIRECTORY, directory_file);
    if (!again.valid())
        return false;
    std::wstring wide = win32::wide_text(name);
    UNICODE_STRING mask{};
    mask.Buffer = wide.data();
    mask.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    mask.MaximumLength = mask.Length;
    alignas(8) unsigned char buffer[4096];
    IO_STATUS_BLOCK io{};
    constexpr auto id_both_directory = static_cast<FILE_INFORMATION_CLASS>(37);
    if (NtQueryDirectoryFile(again.h, nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                             id_both_directory, TRUE, &mask, TRUE) < 0)
        return false;
    const auto& d = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer);
    // The look-up matches by a pattern's rules ("x." finds "x"): only this
    // very name counts.
    if (CompareStringOrdinal(d.FileName, static_cast<int>(d.FileNameLength / sizeof(wchar_t)),
                             wide.c_str(), static_cast<int>(wide.size()), TRUE) != CSTR_EQUAL)
        return false;
    return classify_windows_entry(d.FileAttributes,
                                  (d.FileAttributes & ATTRIBUTE_REPARSE_POINT) ? d.EaSize : 0) ==
           EntryKind::link;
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
    Entered in;
    in.folder = win32::open_in(parent, entry.name, FILE_LIST_DIRECTORY | (removing ? DELETE : 0),
                               directory_file);
    if (!in.folder.valid()) {
        in.failure = Removal::not_listed;
        in.text = last_error_text();
    } else if (entry.kind != EntryKind::folder || !still_listed(in.folder.h, entry)) {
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

// Deletes the file or link `e` of the folder open at `parent` through a
// handle of its own, once that handle is checked to hold the entry listed:
// a file put in its place meanwhile stays.
Removal remove_entry(HANDLE parent, const DirEntry& e, bool ignore_readonly, std::string& text) {
    // A folder link is a directory entry; the link goes, never what it names.
    const Handle item =
        win32::open_in(parent, e.name, DELETE | (ignore_readonly ? FILE_WRITE_ATTRIBUTES : 0),
                       e.kind == EntryKind::file ? non_directory_file : 0);
    if (item.valid() && !still_listed(item.h, e)) {
        text = moved_away;
        return Removal::moved;
    }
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
// removing what `rules` take or, with `visit`, showing it every entry that
// is not entered; each level's handle stays open until the level is done,
// so nothing is opened by path.
Descent descend(Handle top, std::vector<DirEntry> listing, std::string path,
                const RemovalRules& rules, const win32::Visit* visit) {
    std::vector<Level> levels;
    levels.push_back({std::move(top), std::move(listing), 0, path.size(), {}});
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const DirEntry& e = level.entries[level.next++];
            path.resize(level.path_size);
            path = paths::windows::join(path, e.name);
            if (rules.take && !rules.take(path, e))
                continue;
            if (e.kind == EntryKind::folder) {
                Entered in = enter(level.folder.h, e, visit == nullptr);
                if (in.failure != Removal::removed) {
                    if (!hear(rules, path, e, in.failure, in.text))
                        return Descent::stopped;
                    continue;
                }
                const DirEntry entry = e;
                levels.push_back(
                    {std::move(in.folder), std::move(in.entries), 0, path.size(), entry});
                continue;
            }
            if (visit) {
                if (!(*visit)(level.folder.h, e))
                    return Descent::stopped;
                continue;
            }
            std::string text;
            const Removal outcome = remove_entry(level.folder.h, e, rules.clear_readonly, text);
            if (!hear(rules, path, e, outcome, text))
                return Descent::stopped;
            continue;
        }
        if (levels.size() == 1)
            return Descent::done;
        Level done = std::move(levels.back());
        levels.pop_back();
        path.resize(done.path_size);
        if (visit)
            continue;
        Removal outcome = Removal::removed;
        std::string text;
        if (!delete_by_handle(done.folder.h, false)) {
            text = last_error_text();
            outcome = GetLastError() == ERROR_DIR_NOT_EMPTY ? Removal::not_empty : Removal::failed;
        }
        done.folder.reset();
        if (!hear(rules, path, done.entry, outcome, text))
            return Descent::stopped;
    }
}

}  // namespace

namespace win32 {

Handle open_in(HANDLE parent, const std::string& name, ACCESS_MASK access, ULONG options) {
    std::wstring wide = wide_text(name);
    UNICODE_STRING object{};
    object.Buffer = wide.data();
    object.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = INVALID_HANDLE_VALUE;
    const NTSTATUS status = NtCreateFile(
        &h, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr, 0, share_all,
        open_existing, options | synchronous | reparse_point | backup_intent, nullptr, 0);
    if (status < 0) {
        SetLastError(RtlNtStatusToDosError(status));
        return {};
    }
    return Handle(h);
}

bool describe(HANDLE h, const std::string& name, DirEntry& entry) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    const auto id = handle_id(h);
    if (!id)
        return false;
    entry = {};
    entry.name = name;
    entry.attributes = info.dwFileAttributes;
    entry.attributes_read = true;
    entry.cloud = cloud_placeholder(info.dwFileAttributes);
    entry.kind = classify_windows_entry(
        info.dwFileAttributes,
        (info.dwFileAttributes & ATTRIBUTE_REPARSE_POINT) ? tag.ReparseTag : 0);
    entry.size = entry.kind == EntryKind::file
                     ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                     : 0;
    entry.links = info.nNumberOfLinks;
    entry.id = *id;
    return true;
}

bool walk_inside(HANDLE parent, const DirEntry& entry, const std::string& path,
                 const Visit& visit) {
    Entered in = enter(parent, entry, false);
    if (in.failure != Removal::removed)
        return true;
    return descend(std::move(in.folder), std::move(in.entries), path, {}, &visit) == Descent::done;
}

}  // namespace win32

std::optional<std::string> unactionable_name(const std::string& name) {
    if (stream_name(name))
        return stream_refused;
    return std::nullopt;
}

OpenedFolder::OpenedFolder(const std::string& path, bool follow_link)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    const HANDLE h = CreateFileW(
        win32::exact_path(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        share_all, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    Handle folder(h);
    if (!folder.valid())
        impl_->error = static_cast<long>(GetLastError());
    DirEntry self;
    if (!folder.valid() || !win32::describe(folder.h, "", self) ||
        !(self.attributes & ATTRIBUTE_DIRECTORY) || (!follow_link && self.kind == EntryKind::link))
        return;
    impl_->real = win32::final_path(folder.h).value_or(path);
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

long OpenedFolder::open_error() const {
    return impl_->error;
}

const std::string& OpenedFolder::path() const {
    return impl_->path;
}

const std::string& OpenedFolder::real_path() const {
    return impl_->real;
}

std::optional<DirEntry> OpenedFolder::item(const std::string& name) const {
    if (!is_open() || name.empty() || name.find_first_of("\\/") != std::string::npos ||
        name == "." || name == ".." || unactionable_name(name))
        return std::nullopt;
    const Handle h = win32::open_in(impl_->handle, name, 0, 0);
    DirEntry entry;
    if (!h.valid() || !win32::describe(h.h, name, entry))
        return std::nullopt;
    if (entry.kind != EntryKind::link && listed_as_link(impl_->handle, name)) {
        entry.kind = EntryKind::link;
        entry.size = 0;
    }
    return entry;
}

std::optional<std::string> OpenedFolder::real_item_path(const std::string& name) const {
    if (!is_open())
        return std::nullopt;
    if (!name.empty() && name.find_first_of("\\/") == std::string::npos) {
        const Handle h = win32::open_in(impl_->handle, name, 0, 0);
        if (h.valid()) {
            if (auto real = win32::final_path(h.h))
                return real;
        }
    }
    return paths::windows::join(impl_->real, name);
}

std::optional<std::vector<DirEntry>> OpenedFolder::entries() const {
    if (!is_open())
        return std::nullopt;
    return list(impl_->handle);
}

std::pair<std::uint64_t, std::uint64_t> OpenedFolder::measure(
    const std::string& name, const std::function<void(const DirEntry&)>& file) const {
    std::pair<std::uint64_t, std::uint64_t> totals{0, 0};
    const auto entry = item(name);
    if (!entry)
        return totals;
    if (entry->kind == EntryKind::file) {
        if (file)
            file(*entry);
        return {entry->size, 1};
    }
    if (entry->kind == EntryKind::folder) {
        win32::walk_inside(impl_->handle, *entry, paths::windows::join(impl_->path, name),
                           [&](HANDLE, const DirEntry& e) {
                               if (e.kind == EntryKind::file) {
                                   totals.first += e.size;
                                   ++totals.second;
                                   if (file)
                                       file(e);
                               }
                               return true;
                           });
    }
    return totals;
}

bool OpenedFolder::remove(const std::string& name, const RemovalRules& rules) const {
    const std::string path = paths::windows::join(impl_->path, name);
    const auto entry = item(name);
    if (!entry) {
        DirEntry missing;
        missing.name = name;
        hear(rules, path, missing, Removal::failed, unactionable_name(name).value_or(missing_item));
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
    hear(rules, path, *entry, outcome, text);
    return outcome == Removal::removed;
}

bool OpenedFolder::empty(const RemovalRules& rules) const {
    if (!is_open())
        return false;
    auto listing = list(impl_->handle);
    if (!listing)
        return false;
    descend(duplicate(impl_->handle), std::move(*listing), impl_->path, rules, nullptr);
    return true;
}

}  // namespace dustora::platform
