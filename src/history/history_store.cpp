#include "history/history_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/paths.h"
#include "history/scan_diff.h"
#include "history/sqlite_db.h"
#include "scan/size_kind.h"

namespace dustora::history {

namespace {

// The folder entry of the scanned root itself: no parent, no name.
constexpr std::int64_t NO_FOLDER = 0;
// Past any number of folders a disk holds: a larger id is a damaged file.
constexpr std::int64_t MAX_FOLDER_ID = 1LL << 32;

// A scan's folder totals, packed: for each folder in rising id order, the
// step from the previous id, its bytes and its bytes on disk plus one (0 for
// not known), each as an unsigned LEB128 number.
void put_number(std::string& out, std::uint64_t n) {
    // The test comes last so that 0 still writes one byte. 300 gives AC 02: its low seven bits,
    // 44, with the high bit set because more follows, then 2.
    do {
        const auto low = static_cast<std::uint8_t>(n & 0x7f);
        n >>= 7;
        out.push_back(static_cast<char>(n ? (low | 0x80) : low));
    } while (n);
}

// Takes one number off the front of the input, which then begins at the next one. Nothing comes
// back when the input ends inside a number or when ten bytes in a row all say that more follows.
// AC 02 gives 44 + (2 << 7) = 300.
std::optional<std::uint64_t> take_number(std::string_view& in) {
    std::uint64_t n = 0;
    for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(in.front());
        in.remove_prefix(1);
        n |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return n;
    }
    return std::nullopt;
}

struct PackedSize {
    std::int64_t folder;
    FolderSize size;
};

std::string pack(std::vector<PackedSize> sizes) {
    // The steps are written as unsigned numbers, so the ids must rise; the ids 3 and 5 become the
    // steps 3 and 2.
    std::sort(sizes.begin(), sizes.end(),
              [](const PackedSize& a, const PackedSize& b) { return a.folder < b.folder; });
    std::string out;
    out.reserve(sizes.size() * 8);
    std::int64_t previous = 0;
    for (const PackedSize& s : sizes) {
        put_number(out, static_cast<std::uint64_t>(s.folder - previous));
        put_number(out, s.size.bytes);
        // The shift by one keeps a known size of 0 apart from an unknown one: 0 is written as 1,
        // 4096 as 4097, unknown as 0.
        put_number(out, s.size.disk_bytes ? *s.size.disk_bytes + 1 : 0);
        previous = s.folder;
    }
    return out;
}

std::vector<PackedSize> unpack(std::string_view in) {
    std::vector<PackedSize> sizes;
    std::int64_t folder = 0;
    while (!in.empty()) {
        const auto step = take_number(in);
        const auto bytes = take_number(in);
        const auto disk = take_number(in);
        if (!step || !bytes || !disk)
            throw DbError(SQLITE_CORRUPT, "a scan's folder sizes are cut short");
        // Checked before it is added, so a damaged step cannot overflow.
        if (*step > static_cast<std::uint64_t>(MAX_FOLDER_ID - folder))
            throw DbError(SQLITE_CORRUPT, "a folder's id is out of range");
        folder += static_cast<std::int64_t>(*step);
        sizes.push_back({folder, {*bytes, *disk ? std::optional(*disk - 1) : std::nullopt}});
    }
    return sizes;
}

// Read by a statement that is gone when this returns: a statement still
// open would keep a table from being dropped.
std::int64_t user_version(const Db& db) {
    Statement version(db, "PRAGMA user_version");
    version.step();
    return version.integer(0);
}

// The key of a folder among its root's: its parent's id and its name.
std::string folder_key(std::int64_t parent, std::string_view name) {
    // The id takes a fixed number of bytes, so two different pairs cannot make the same key,
    // whatever bytes the name holds. The key lives only in memory and its byte order does not
    // matter.
    std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
    key += name;
    return key;
}

// SQLite's integers are signed and have 64 bits; as_count turns a stored one back into the count
// it was made from.
std::int64_t as_int(std::uint64_t n) {
    return static_cast<std::int64_t>(n);
}

std::uint64_t as_count(std::int64_t n) {
    return static_cast<std::uint64_t>(n);
}

std::string name_in(paths::Style style, const std::string& path, const std::string& parent) {
    std::size_t from = parent.size();
    while (from < path.size() && paths::is_separator(style, path[from]))
        ++from;
    return path.substr(from);
}

std::string join(paths::Style style, std::string_view folder, std::string_view name) {
    return style == paths::Style::windows ? paths::windows::join(folder, name)
                                          : paths::posix::join(folder, name);
}

// The form of a scan's paths as a column keeps it.
constexpr std::int64_t POSIX_FORM = 0;
constexpr std::int64_t WINDOWS_FORM = 1;
std::int64_t form_of(paths::Style style) {
    return style == paths::Style::windows ? WINDOWS_FORM : POSIX_FORM;
}
paths::Style style_of(std::int64_t form) {
    return form == WINDOWS_FORM ? paths::Style::windows : paths::Style::posix;
}

}  // namespace

HistoryStore::HistoryStore(const std::string& path, int busy_ms)
    : db_(std::make_unique<Db>(path, true, busy_ms)) {
    // Readers then never wait on the one writer, and a write touches one file.
    db_->exec("PRAGMA journal_mode = WAL");
    // In WAL mode this spares a sync at each commit: a power cut may lose the latest scans but
    // does not damage the file.
    db_->exec("PRAGMA synchronous = NORMAL");
    const std::int64_t found = user_version(*db_);
    // Refused before any table is touched, as the layout of a later version is not known here.
    if (found > SCHEMA_VERSION)
        throw DbError(SQLITE_CANTOPEN, "the history was written by a newer version");
    if (found < SCHEMA_VERSION)
        lay_out();
}

// Defined here, where Db is a complete type, which the unique_ptr needs to delete it. A store that
// was moved from has no database and must not be used.
HistoryStore::~HistoryStore() = default;
HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore& HistoryStore::operator=(HistoryStore&&) noexcept = default;

void HistoryStore::lay_out() {
    Transaction t(*db_);
    // Read again under the write lock: a second program may have laid it out.
    const std::int64_t found = user_version(*db_);
    if (found == 0) {
        db_->exec(
            "CREATE TABLE roots (id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE);"
            "CREATE TABLE folders (root INTEGER NOT NULL, id INTEGER NOT NULL,"
            " parent INTEGER NOT NULL, name BLOB NOT NULL, PRIMARY KEY (root, id)) WITHOUT ROWID;"
            "CREATE TABLE scans (id INTEGER PRIMARY KEY, root INTEGER NOT NULL,"
            " started INTEGER NOT NULL, finished INTEGER NOT NULL, total_bytes INTEGER NOT NULL,"
            " file_count INTEGER NOT NULL, total_disk_bytes INTEGER,"
            " folder_sizes BLOB NOT NULL, source BLOB NOT NULL DEFAULT x'',"
            " path_form INTEGER NOT NULL DEFAULT 0);"
            "CREATE INDEX scans_of_root ON scans (root, finished);"
            "CREATE TABLE big_files (scan INTEGER NOT NULL, folder INTEGER NOT NULL,"
            " name BLOB NOT NULL, bytes INTEGER NOT NULL, disk_bytes INTEGER);"
            "CREATE INDEX big_files_of_scan ON big_files (scan);");
    } else if (found == 1) {
        // Version 1 kept a row per folder and scan, and no sizes on disk.
        db_->exec(
            "ALTER TABLE scans ADD COLUMN total_disk_bytes INTEGER;"
            "ALTER TABLE scans ADD COLUMN folder_sizes BLOB NOT NULL DEFAULT x'';"
            "ALTER TABLE big_files ADD COLUMN disk_bytes INTEGER;");
        {
            Statement scans(*db_, "SELECT id FROM scans");
            Statement rows(*db_, "SELECT folder, bytes FROM folder_sizes WHERE scan = ?");
            Statement packed(*db_, "UPDATE scans SET folder_sizes = ? WHERE id = ?");
            while (scans.step()) {
                std::vector<PackedSize> sizes;
                rows.bind(1, scans.integer(0));
                while (rows.step())
                    sizes.push_back({rows.integer(0), {as_count(rows.integer(1)), std::nullopt}});
                rows.reset();
                packed.bind_blob(1, pack(std::move(sizes))).bind(2, scans.integer(0)).run();
            }
        }
        // Only once no statement reads it.
        db_->exec("DROP TABLE folder_sizes");
    }
    if (found >= 1 && found < 3) {
        // Before version 3 every scan was made here, in this system's form.
        db_->exec(
            "ALTER TABLE scans ADD COLUMN source BLOB NOT NULL DEFAULT x'';"
            "ALTER TABLE scans ADD COLUMN path_form INTEGER NOT NULL DEFAULT 0;");
        Statement form(*db_, "UPDATE scans SET path_form = ?");
        form.bind(1, form_of(paths::native_style)).run();
    }
    if (found < SCHEMA_VERSION)
        db_->exec("PRAGMA user_version = 3");
    t.commit();
}

// Finds the root's id or adds the root. The path is compared by its bytes, so "/data" and "/data/"
// would be two roots with separate histories.
std::int64_t HistoryStore::root_id(const std::string& root) {
    Statement find(*db_, "SELECT id FROM roots WHERE path = ?");
    find.bind_blob(1, root);
    if (find.step())
        return find.integer(0);
    Statement add(*db_, "INSERT INTO roots (path) VALUES (?)");
    add.bind_blob(1, root).run();
    return db_->last_id();
}

std::int64_t HistoryStore::save(const std::string& root, const scan::ScanResult& result,
                                std::int64_t started, std::int64_t finished,
                                const std::string& source, std::size_t keep) {
    Transaction t(*db_);
    const std::int64_t root_key = root_id(root);

    // The root's folders kept so far, by parent and name.
    std::unordered_map<std::string, std::int64_t> known;
    std::int64_t next_id = 1;
    {
        Statement folders(*db_, "SELECT id, parent, name FROM folders WHERE root = ?");
        folders.bind(1, root_key);
        while (folders.step()) {
            known.emplace(folder_key(folders.integer(1), folders.blob(2)), folders.integer(0));
            next_id = std::max(next_id, folders.integer(0) + 1);
        }
    }
    Statement add_folder(*db_, "INSERT INTO folders (root, id, parent, name) VALUES (?, ?, ?, ?)");
    const auto folder_id = [&](std::int64_t parent, const std::string& name) {
        const auto [at, added] = known.try_emplace(folder_key(parent, name), next_id);
        if (added) {
            add_folder.bind(1, root_key).bind(2, next_id).bind(3, parent).bind_blob(4, name).run();
            ++next_id;
        }
        return at->second;
    };

    // A parent's path sorts before its children's, so each folder finds
    // its parent's id already given.
    std::vector<const std::string*> paths_in_order;
    paths_in_order.reserve(result.dir_sizes.size());
    for (const auto& entry : result.dir_sizes)
        paths_in_order.push_back(&entry.first);
    std::sort(paths_in_order.begin(), paths_in_order.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    std::unordered_map<std::string_view, std::int64_t> ids;
    ids.reserve(paths_in_order.size());
    const bool on_disk = scan::has_disk_sizes(result);
    std::vector<PackedSize> sizes;
    sizes.reserve(paths_in_order.size());
    for (const std::string* path : paths_in_order) {
        std::int64_t id = 0;
        if (*path == root) {
            id = folder_id(NO_FOLDER, "");
        } else {
            const std::string parent = paths::parent(result.style, *path);
            const auto above = ids.find(parent);
            if (parent == *path || above == ids.end())
                continue;
            id = folder_id(above->second, name_in(result.style, *path, parent));
        }
        ids.emplace(*path, id);
        sizes.push_back({id,
                         {result.dir_sizes.at(*path),
                          on_disk ? result.dir_disk_sizes.find(*path) : std::nullopt}});
    }

    Statement add_scan(*db_,
                       "INSERT INTO scans (root, started, finished, total_bytes, file_count,"
                       " total_disk_bytes, folder_sizes, source, path_form)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    add_scan.bind(1, root_key)
        .bind(2, started)
        .bind(3, finished)
        .bind(4, as_int(result.total_bytes))
        .bind(5, as_int(result.file_count))
        .bind(6, on_disk ? std::optional(as_int(result.total_disk_bytes)) : std::nullopt)
        .bind_blob(7, pack(std::move(sizes)))
        .bind_blob(8, source)
        .bind(9, form_of(result.style))
        .run();
    const std::int64_t scan_id = db_->last_id();

    Statement add_file(*db_,
                       "INSERT INTO big_files (scan, folder, name, bytes, disk_bytes)"
                       " VALUES (?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < result.big_files.size(); ++i) {
        const auto& [path, bytes] = result.big_files[i];
        const std::string parent = paths::parent(result.style, path);
        const auto folder = ids.find(parent);
        if (folder == ids.end())
            continue;
        const std::optional<std::int64_t> disk =
            on_disk ? std::optional(as_int(result.big_disk_bytes[i])) : std::nullopt;
        add_file.bind(1, scan_id)
            .bind(2, folder->second)
            .bind_blob(3, name_in(result.style, path, parent))
            .bind(4, as_int(bytes))
            .bind(5, disk)
            .run();
    }

    // The root's oldest scans past `keep`.
    Statement old(*db_,
                  "SELECT id FROM scans WHERE root = ? ORDER BY finished DESC, id DESC"
                  " LIMIT -1 OFFSET ?");
    old.bind(1, root_key).bind(2, static_cast<std::int64_t>(keep));
    std::vector<std::int64_t> dropped;
    while (old.step())
        dropped.push_back(old.integer(0));
    Statement drop_scan(*db_, "DELETE FROM scans WHERE id = ?");
    Statement drop_files(*db_, "DELETE FROM big_files WHERE scan = ?");
    for (const std::int64_t id : dropped) {
        drop_scan.bind(1, id).run();
        drop_files.bind(1, id).run();
    }
    t.commit();
    return scan_id;
}

namespace {

// A query of scans and their roots reading first the columns of a scan's
// summary, as summary_of takes them, then `more`.
std::string summary_query(std::string_view more, std::string_view rest) {
    std::string sql =
        "SELECT s.id, r.path, s.started, s.finished, s.total_bytes, s.total_disk_bytes,"
        " s.file_count, s.source, s.path_form";
    sql += more;
    sql += " FROM scans s JOIN roots r ON r.id = s.root ";
    sql += rest;
    return sql;
}
constexpr int SUMMARY_COLUMN_COUNT = 9;

ScanSummary summary_of(const Statement& row) {
    const auto disk = row.maybe_integer(5);
    return {row.integer(0),           row.blob(1),
            row.integer(2),           row.integer(3),
            as_count(row.integer(4)), disk ? std::optional(as_count(*disk)) : std::nullopt,
            as_count(row.integer(6)), row.blob(7),
            style_of(row.integer(8))};
}

}  // namespace

std::vector<ScanSummary> HistoryStore::scans(const std::optional<std::string>& root) const {
    const std::string sql =
        summary_query("", root ? "WHERE r.path = ? ORDER BY s.finished DESC, s.id DESC"
                               : "ORDER BY s.finished DESC, s.id DESC");
    Statement list(*db_, sql.c_str());
    if (root)
        list.bind_blob(1, *root);
    std::vector<ScanSummary> found;
    while (list.step())
        found.push_back(summary_of(list));
    return found;
}

namespace {

// A kept scan's head: its summary, its root's key and its packed sizes.
struct Head {
    ScanSummary summary;
    std::int64_t root_key = 0;
    std::vector<PackedSize> sizes;
};

std::optional<Head> head_of(const Db& db, std::int64_t id) {
    const std::string sql = summary_query(", s.root, s.folder_sizes", "WHERE s.id = ?");
    Statement head(db, sql.c_str());
    head.bind(1, id);
    if (!head.step())
        return std::nullopt;
    return Head{summary_of(head), head.integer(SUMMARY_COLUMN_COUNT),
                unpack(head.blob(SUMMARY_COLUMN_COUNT + 1))};
}

// The paths of a root's folders, each made from its parent's when first
// asked for, the root's entry being the root. The folders sit in a list by
// id; ids are given one after another from 1, so a folder is found at its id
// at once, and any other id the file holds is searched for: no id read from
// the file decides how much memory is taken.
class FolderPaths {
  public:
    FolderPaths(const Db& db, std::int64_t root_key, std::string root, paths::Style style)
        : root_(std::move(root)), style_(style) {
        Statement rows(db, "SELECT id, parent, name FROM folders WHERE root = ? ORDER BY id");
        rows.bind(1, root_key);
        while (rows.step()) {
            const std::int64_t folder = rows.integer(0);
            if (folder < 1 || folder > MAX_FOLDER_ID)
                throw DbError(SQLITE_CORRUPT, "a folder's id is out of range");
            folders_.push_back({folder, rows.integer(1), rows.blob(2), {}, false});
        }
    }

    const std::string& of(std::int64_t folder) {
        // The folders up to the first whose path is known, then their paths
        // from the top down. A missing parent or a loop is a damaged file.
        std::vector<std::size_t> chain;
        for (std::int64_t at = folder;;) {
            const auto index = index_of(at);
            if (!index || chain.size() > folders_.size())
                throw DbError(SQLITE_CORRUPT, "a folder the history names is not in it");
            const Entry& entry = folders_[*index];
            if (entry.known)
                break;
            chain.push_back(*index);
            if (entry.parent == NO_FOLDER)
                break;
            at = entry.parent;
        }
        for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
            Entry& entry = folders_[*step];
            entry.path = entry.parent == NO_FOLDER
                             ? root_
                             : join(style_, folders_[*index_of(entry.parent)].path, entry.name);
            entry.known = true;
        }
        return folders_[*index_of(folder)].path;
    }

  private:
    struct Entry {
        std::int64_t id = 0;
        std::int64_t parent = 0;
        std::string name;
        std::string path;
        bool known = false;
    };

    std::optional<std::size_t> index_of(std::int64_t folder) const {
        if (folder < 1)
            return std::nullopt;
        const auto at = static_cast<std::uint64_t>(folder - 1);
        if (at < folders_.size() && folders_[at].id == folder)
            return static_cast<std::size_t>(at);
        const auto found =
            std::lower_bound(folders_.begin(), folders_.end(), folder,
                             [](const Entry& entry, std::int64_t id) { return entry.id < id; });
        if (found == folders_.end() || found->id != folder)
            return std::nullopt;
        return static_cast<std::size_t>(found - folders_.begin());
    }

    std::string root_;
    paths::Style style_;
    std::vector<Entry> folders_;  // in rising id order
};

// A kept scan's big files: their folder's id and name, and their size.
struct KeptFile {
    std::int64_t folder;
    std::string name;
    std::uint64_t bytes;
};

std::vector<KeptFile> big_files_of(const Db& db, std::int64_t id) {
    // The order of the row ids is the order in which save added the files.
    Statement files(db, "SELECT folder, name, bytes FROM big_files WHERE scan = ? ORDER BY rowid");
    files.bind(1, id);
    std::vector<KeptFile> found;
    while (files.step())
        found.push_back({files.integer(0), files.blob(1), as_count(files.integer(2))});
    return found;
}

// A folder's total among a scan's sizes (kept in rising id order); nothing
// when the scan has none for it, as for a folder that was not there.
std::optional<std::uint64_t> total_of(const std::vector<PackedSize>& sizes, std::int64_t folder) {
    const auto at =
        std::lower_bound(sizes.begin(), sizes.end(), folder,
                         [](const PackedSize& size, std::int64_t id) { return size.folder < id; });
    if (at == sizes.end() || at->folder != folder)
        return std::nullopt;
    return at->size.bytes;
}

}  // namespace

std::optional<SavedScan> HistoryStore::load(std::int64_t id) const {
    const auto head = head_of(*db_, id);
    if (!head)
        return std::nullopt;
    SavedScan saved;
    saved.summary = head->summary;
    FolderPaths paths(*db_, head->root_key, saved.summary.root, saved.summary.style);
    saved.folders.reserve(head->sizes.size());
    for (const PackedSize& size : head->sizes)
        saved.folders.emplace_back(paths.of(size.folder), size.size);
    for (const KeptFile& file : big_files_of(*db_, id))
        saved.big_files.emplace_back(join(saved.summary.style, paths.of(file.folder), file.name),
                                     file.bytes);
    return saved;
}

std::optional<ScanComparison> HistoryStore::compare(std::int64_t from, std::int64_t to) const {
    const auto before = head_of(*db_, from);
    const auto after = head_of(*db_, to);
    if (!before || !after)
        return std::nullopt;
    ScanComparison compared{before->summary, after->summary, {}};
    if (before->root_key != after->root_key) {
        compared.changes = history::compare(*load(from), *load(to));
        return compared;
    }
    // Scans of one root share its folders' ids, and each keeps its sizes in
    // rising id order: walked together, only what changed needs a path.
    FolderPaths paths(*db_, after->root_key, after->summary.root, after->summary.style);
    auto b = before->sizes.begin();
    auto a = after->sizes.begin();
    while (b != before->sizes.end() || a != after->sizes.end()) {
        if (a == after->sizes.end() || (b != before->sizes.end() && b->folder < a->folder)) {
            compared.changes.push_back(
                {paths.of(b->folder), ChangedItem::folder, ChangeKind::gone, b->size.bytes, 0});
            ++b;
        } else if (b == before->sizes.end() || a->folder < b->folder) {
            compared.changes.push_back(
                {paths.of(a->folder), ChangedItem::folder, ChangeKind::added, 0, a->size.bytes});
            ++a;
        } else {
            if (a->size.bytes != b->size.bytes) {
                compared.changes.push_back(
                    {paths.of(a->folder), ChangedItem::folder,
                     a->size.bytes > b->size.bytes ? ChangeKind::grown : ChangeKind::shrunk,
                     b->size.bytes, a->size.bytes});
            }
            ++a;
            ++b;
        }
    }
    // The totals, on each side, of the folders that hold a big file on
    // either side: the ids are the root's, shared by both scans.
    std::vector<scan::SizedPath> files_before;
    std::vector<scan::SizedPath> files_after;
    std::unordered_map<std::string, std::uint64_t> totals_before;
    std::unordered_map<std::string, std::uint64_t> totals_after;
    const auto side = [&](std::int64_t scan, std::vector<scan::SizedPath>& files) {
        for (const KeptFile& file : big_files_of(*db_, scan)) {
            const std::string& folder = paths.of(file.folder);
            if (const auto total = total_of(before->sizes, file.folder))
                totals_before.emplace(folder, *total);
            if (const auto total = total_of(after->sizes, file.folder))
                totals_after.emplace(folder, *total);
            files.emplace_back(join(after->summary.style, folder, file.name), file.bytes);
        }
    };
    side(from, files_before);
    side(to, files_after);
    const auto lookup = [](const std::unordered_map<std::string, std::uint64_t>& totals) {
        return [&totals](const std::string& folder) -> std::optional<std::uint64_t> {
            const auto found = totals.find(folder);
            return found == totals.end() ? std::nullopt : std::optional(found->second);
        };
    };
    const paths::Style style = after->summary.style;
    std::vector<Change> files = compare_big_files({files_before, lookup(totals_before), style},
                                                  {files_after, lookup(totals_after), style});
    compared.changes.insert(compared.changes.end(), std::make_move_iterator(files.begin()),
                            std::make_move_iterator(files.end()));
    sort_changes(compared.changes);
    return compared;
}

void HistoryStore::check_whole() const {
    // Reads through the whole database and stops at the first problem; a sound one answers with
    // the single row "ok".
    Statement check(*db_, "PRAGMA quick_check(1)");
    // This code is the one that makes save_scan move the file aside and start a new one.
    if (!check.step() || check.blob(0) != "ok")
        throw DbError(SQLITE_CORRUPT, "the history is damaged: " + check.blob(0));
}

void HistoryStore::clear() {
    Transaction t(*db_);
    // All four go together, so no scan is left naming a folder or root that is gone. The tables
    // and the version number stay, and the next save counts folder ids from 1 again.
    db_->exec("DELETE FROM big_files; DELETE FROM scans; DELETE FROM folders; DELETE FROM roots;");
    t.commit();
}

}  // namespace dustora::history
