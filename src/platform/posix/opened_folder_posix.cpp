// Acting on the items of an opened folder through descriptors. A removal
// goes down one folder at a time, each opened relative to the one above
// without following a link and checked to be the folder that was listed,
// and comes back up through "..", checked to be the folder it came from: one
// descriptor is open at any depth, and nothing is reopened from the top, so
// a tree of any depth costs time in proportion to its entries.
#include <cerrno>
#include <utility>

#include "core/paths.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/posix/opened_folder_impl.h"
#include "platform/system_errors.h"

namespace dustora::platform {

namespace {

// Texts passed to RemovalRules::heard where the system's own message is missing or would not
// explain the cause.
const char* const missing_item = "العنصر غير موجود";
const char* const moved_away = "لم يعد العنصر في مكانه داخل المجلد";
const char* const mount_point = "هذا العنصر نقطة تركيب لقرص او مجلد، فلا يحذف";

// The test for a final slash keeps the root from giving //name.
void append_name(std::string& path, const std::string& name) {
    if (!path.empty() && !path.ends_with('/'))
        path += '/';
    path += name;
}

// An unset heard counts as true, so the removal goes on.
bool hear(const RemovalRules& rules, const std::string& path, const DirEntry& entry,
          Removal outcome, const std::string& failure = {}) {
    return !rules.heard || rules.heard(path, entry, outcome, failure);
}

// The folder `entry` of the open folder `parent`, opened without following
// a link and listed whole, or why not: it could not be opened or listed, or
// it is no longer the folder the listing saw (or a mount point now).
struct Entered {
    posix::Fd fd;
    posix::ListedFolder self;
    std::vector<DirEntry> entries;
    // The value removed stands for no failure here: the folder was entered and entries is
    // complete. Callers must test it before they use the other fields.
    Removal failure = Removal::removed;
    std::string text;
};
Entered enter(int parent, const posix::ListedFolder& above, const DirEntry& entry) {
    Entered in;
    in.fd = posix::Fd(openat(parent, entry.name.c_str(), posix::folder_flags | O_NOFOLLOW));
    struct statx st {};
    if (!in.fd.valid() || !posix::stat_at(in.fd.get(), "", AT_EMPTY_PATH, st)) {
        in.failure = Removal::not_listed;
        in.text = system_error_text(errno);
        return in;
    }
    if (posix::file_id(st) != entry.id || posix::file_id(st).volume != above.id.volume ||
        posix::is_mount_root(st, above.mount) || !posix::listed_folder(in.fd.get(), in.self)) {
        in.failure = Removal::moved;
        in.text = moved_away;
        return in;
    }
    if (auto entries = posix::read_folder(in.fd.get())) {
        in.entries = std::move(*entries);
    } else {
        in.failure = Removal::not_listed;
        in.text = system_error_text(errno);
    }
    return in;
}

// One folder on the way down. Only the deepest has an open descriptor; the others keep the
// identity that proves the way back and the index of their next entry.
struct Level {
    posix::ListedFolder self;
    std::vector<DirEntry> entries;
    std::size_t next = 0;
    // Length of this folder's text in the shared path, to which the path is cut before another
    // name is added.
    std::size_t path_size = 0;
    DirEntry entry;  // this folder's entry in the one above; unused for the top
};

enum class Descent { done, stopped };

// Goes through everything the open folder `top` holds (`listing`, as read
// when it was entered), removing what `rules` take (or, when `totals` is
// given, only counting files), folders after what they hold. `path` is the
// top's path text.
Descent descend(posix::Fd top, std::vector<DirEntry> listing, const posix::ListedFolder& first,
                std::string path, const RemovalRules& rules,
                std::pair<std::uint64_t, std::uint64_t>* totals = nullptr) {
    posix::Fd current = std::move(top);
    std::vector<Level> levels;
    levels.push_back({first, std::move(listing), 0, path.size(), {}});
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const DirEntry& e = level.entries[level.next++];
            path.resize(level.path_size);
            append_name(path, e.name);
            if (rules.take && !rules.take(path, e))
                continue;
            if (e.kind == EntryKind::folder && e.attributes_read) {
                Entered in = enter(current.get(), level.self, e);
                if (in.failure != Removal::removed) {
                    if (!hear(rules, path, e, in.failure, in.text))
                        return Descent::stopped;
                    continue;
                }
                levels.push_back({in.self, std::move(in.entries), 0, path.size(), e});
                current = std::move(in.fd);
                continue;
            }
            if (totals) {
                if (e.kind == EntryKind::file) {
                    totals->first += e.size;
                    ++totals->second;
                }
                continue;
            }
            const bool gone = unlinkat(current.get(), e.name.c_str(), 0) == 0;
            const std::string failure = gone ? ""
                                        : errno == EISDIR || errno == EBUSY
                                            ? mount_point
                                            : system_error_text(errno);
            if (!hear(rules, path, e, gone ? Removal::removed : Removal::failed, failure))
                return Descent::stopped;
            continue;
        }
        if (levels.size() == 1)
            return Descent::done;
        const Level done = std::move(levels.back());
        levels.pop_back();
        path.resize(done.path_size);
        // Back up through "..", which must be the folder this one was found in.
        posix::Fd up(openat(current.get(), "..", posix::folder_flags | O_NOFOLLOW));
        posix::ListedFolder above;
        if (!up.valid() || !posix::listed_folder(up.get(), above) ||
            above.id != levels.back().self.id) {
            hear(rules, path, done.entry, Removal::moved, moved_away);
            return Descent::stopped;
        }
        current = std::move(up);
        if (totals)
            continue;
        const bool gone = unlinkat(current.get(), done.entry.name.c_str(), AT_REMOVEDIR) == 0;
        const Removal outcome = gone                                    ? Removal::removed
                                : errno == ENOTEMPTY || errno == EEXIST ? Removal::not_empty
                                                                        : Removal::failed;
        if (!hear(rules, path, done.entry, outcome, gone ? "" : system_error_text(errno)))
            return Descent::stopped;
    }
}

// Where the open folder `fd` really is.
std::string real_location(int fd, const std::string& given) {
    // The kernel keeps this link pointing to the folder's present location, with links on the way
    // resolved.
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(4096, '\0');
    for (;;) {
        const ssize_t n = readlink(link.c_str(), target.data(), target.size());
        if (n < 0)
            break;
        // readlink cuts a long target without saying so. A result that fills the buffer may be
        // cut, so 4096 bytes grow to 8192 and the call is repeated.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
    // Without a readable link the path is resolved by name, and failing that it is used as given.
    return resolve_path(given).value_or(given);
}

}  // namespace

OpenedFolder OpenedFolderAccess::adopt(posix::Fd fd, std::string path) {
    auto impl = std::make_unique<OpenedFolder::Impl>();
    if (fd.valid() && posix::listed_folder(fd.get(), impl->self)) {
        impl->real = real_location(fd.get(), path);
        // A folder opened as a path only reaches its items by name.
        impl->listable = (fcntl(fd.get(), F_GETFL) & O_PATH) == 0;
        impl->fd = std::move(fd);
    }
    impl->path = std::move(path);
    return OpenedFolder(std::move(impl));
}

namespace {

// A folder its user may enter but not read (mode 0311, a drop box) is opened
// as a path only: its items are still reached by name through it, as the
// system reaches them, but it cannot be listed.
posix::Fd open_for_items(const std::string& path, int extra) {
    posix::Fd fd(posix::open_folder(path, extra));
    if (fd.valid() || errno != EACCES)
        return fd;
    const int denied = errno;
    posix::PathAt at = posix::path_at(path);
    if (at.valid)
        fd = posix::Fd(openat(at.dirfd, at.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | extra));
    if (!fd.valid())
        errno = denied;
    return fd;
}

}  // namespace

OpenedFolder::OpenedFolder(const std::string& path, bool follow_link) {
    posix::Fd fd = open_for_items(path, follow_link ? 0 : O_NOFOLLOW);
    const long error = fd.valid() ? 0 : errno;
    *this = OpenedFolderAccess::adopt(std::move(fd), path);
    impl_->error = error;
}

OpenedFolder::OpenedFolder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr must be able to delete it. A
// moved-from object has no Impl, so is_open and the other methods must not be called on it.
OpenedFolder::~OpenedFolder() = default;
OpenedFolder::OpenedFolder(OpenedFolder&&) noexcept = default;
OpenedFolder& OpenedFolder::operator=(OpenedFolder&&) noexcept = default;

bool OpenedFolder::is_open() const {
    return impl_->fd.valid();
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
    struct statx st {};
    // A name with a slash, or "." or "..", would lead out of this folder and counts as no item.
    // Only ENOENT means absence: after another failure the entry is returned with attributes_read
    // false.
    if (!is_open() || name.empty() || name.find('/') != std::string::npos || name == "." ||
        name == ".." ||
        (!posix::stat_at(impl_->fd.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, st) &&
         errno == ENOENT)) {
        return std::nullopt;
    }
    DirEntry entry;
    posix::describe_entry(impl_->fd.get(), name.c_str(), impl_->self, entry);
    return entry;
}

std::optional<std::vector<DirEntry>> OpenedFolder::entries() const {
    if (!is_open())
        return std::nullopt;
    if (!impl_->listable) {
        errno = EACCES;
        return std::nullopt;
    }
    return posix::read_folder(impl_->fd.get());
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
        Entered in = enter(impl_->fd.get(), impl_->self, *entry);
        RemovalRules hand_over;
        if (file) {
            hand_over.take = [&file](const std::string&, const DirEntry& e) {
                if (e.kind == EntryKind::file)
                    file(e);
                return true;
            };
        }
        if (in.failure == Removal::removed)
            descend(std::move(in.fd), std::move(in.entries), in.self,
                    paths::posix::join(impl_->path, name), hand_over, &totals);
    }
    return totals;
}

std::optional<std::string> unactionable_name(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> OpenedFolder::real_item_path(const std::string& name) const {
    if (!is_open())
        return std::nullopt;
    return paths::posix::join(impl_->real, name);
}

bool OpenedFolder::holds_mount_point(const std::string& name) const {
    // Mount points are listed by their real paths, so the path as given would miss them if it went
    // through a link.
    std::string inside = paths::posix::join(impl_->real, name);
    // With the slash, /home/data/ matches /home/data/disk but neither /home/data2 nor /home/data
    // itself.
    if (!inside.ends_with('/'))
        inside += '/';
    for (const std::string& point : mount_points()) {
        if (point.starts_with(inside))
            return true;
    }
    return false;
}

bool OpenedFolder::remove(const std::string& name, const RemovalRules& rules) const {
    const std::string path = paths::posix::join(impl_->path, name);
    const auto entry = item(name);
    if (!entry) {
        DirEntry missing;
        missing.name = name;
        hear(rules, path, missing, Removal::failed, missing_item);
        return false;
    }
    const int fd = impl_->fd.get();
    if (entry->kind == EntryKind::folder) {
        Entered in = enter(fd, impl_->self, *entry);
        if (in.failure != Removal::removed) {
            hear(rules, path, *entry, in.failure, in.text);
            return false;
        }
        if (descend(std::move(in.fd), std::move(in.entries), in.self, path, rules) ==
            Descent::stopped)
            return false;
    }
    const bool gone =
        unlinkat(fd, name.c_str(), entry->kind == EntryKind::folder ? AT_REMOVEDIR : 0) == 0;
    if (gone) {
        hear(rules, path, *entry, Removal::removed);
        return true;
    }
    const int code = errno;
    const bool mounted = entry->kind == EntryKind::link && (code == EISDIR || code == EBUSY);
    hear(rules, path, *entry,
         code == ENOTEMPTY || code == EEXIST ? Removal::not_empty : Removal::failed,
         mounted ? mount_point : system_error_text(code));
    return false;
}

bool OpenedFolder::empty(const RemovalRules& rules) const {
    if (!is_open() || !impl_->listable)
        return false;
    auto listing = posix::read_folder(impl_->fd.get());
    posix::Fd own(fcntl(impl_->fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing || !own.valid())
        return false;
    descend(std::move(own), std::move(*listing), impl_->self, impl_->path, rules);
    return true;
}

}  // namespace dustora::platform
