/*
 * Turns a volume's record table into the folder and file totals that a walk from the root would
 * give. Names are first grouped by parent folder and sorted, then an explicit stack visits the
 * folders from the root, adding files to totals kept by visit index. Once the stack is empty, a
 * backward pass adds each folder's totals to its parent's, and the results are moved into place. A
 * last pass over the records counts the files that no chain of names ties to the root or to the
 * volume's own folder. Setting the stop flag during the walk gives up the whole result.
 */
#include "scan/ntfs/volume_tree.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/paths.h"
#include "core/utf16.h"
#include "fileinfo/file_types.h"
#include "platform/windows_attributes.h"
#include "scan/largest_files.h"

namespace dustora::scan::ntfs {

namespace {

constexpr std::uint64_t ROOT_RECORD = 5;
constexpr std::uint64_t EXTEND_RECORD = 11;
// Records below this hold the volume's own files, which no listing shows.
constexpr std::uint64_t FIRST_USER_RECORD = 16;
// Marks the root in the walk's own size_t indexes; it is translated to FileRecords::NO_PARENT when
// a folder is recorded.
constexpr std::size_t NO_PARENT = std::numeric_limits<std::size_t>::max();

// Every folder's names, in index order: the names of folder f are
// names[start[f], start[f + 1]).
struct Children {
    // Has one element more than there are records, so the last folder's range also has an end.
    // With 2, 0 and 3 names in folders 0, 1 and 2 it holds 0, 2, 2, 5.
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> names;

    std::span<const std::uint32_t> of(std::uint64_t folder) const {
        return std::span<const std::uint32_t>(names).subspan(start[folder],
                                                             start[folder + 1] - start[folder]);
    }
};

// A record can be reused after its folder is deleted, and the sequence number tells the uses
// apart: a name that gives sequence 3 is refused once the record is at 4. A sequence of 0 in the
// reference matches any use.
bool parent_valid(const VolumeTable& t, const FileReference& parent) {
    if (parent.record >= t.files.size())
        return false;
    const FileFacts& p = t.files[parent.record];
    return p.state == RecordState::in_use && p.directory &&
           (parent.sequence == 0 || parent.sequence == p.sequence);
}

// Groups the names by counting: one pass counts each folder's names, a running sum turns the
// counts into offsets, and a second pass places the names. Both passes must apply the same parent
// test, or a folder's names would spill into the next one's range.
Children children_of(const VolumeTable& t) {
    Children c;
    c.start.assign(t.files.size() + 1, 0);
    for (const NameEntry& n : t.names) {
        // Counted one place further on, so that after the running sum start[f] is where folder f
        // begins and not where it ends.
        if (parent_valid(t, n.parent))
            ++c.start[n.parent.record + 1];
    }
    for (std::size_t i = 1; i < c.start.size(); ++i)
        c.start[i] += c.start[i - 1];
    c.names.resize(c.start.back());
    // The next free place in each folder's range; a copy, because start must keep the beginnings.
    std::vector<std::size_t> fill(c.start.begin(), c.start.end() - 1);
    for (std::uint32_t i = 0; i < t.names.size(); ++i) {
        if (parent_valid(t, t.names[i].parent))
            c.names[fill[t.names[i].parent.record]++] = i;
    }
    for (std::size_t f = 0; f + 1 < c.start.size(); ++f) {
        std::sort(c.names.begin() + static_cast<std::ptrdiff_t>(c.start[f]),
                  c.names.begin() + static_cast<std::ptrdiff_t>(c.start[f + 1]),
                  [&t](std::uint32_t a, std::uint32_t b) {
                      return name_before(t.name(t.names[a]), t.name(t.names[b]), t.upcase);
                  });
    }
    return c;
}

// Marks every record below `top` through the folders' names, each folder
// once, so a loop of folders ends.
void mark_below(const VolumeTable& t, const Children& c, std::uint64_t top,
                std::vector<bool>& marks) {
    // Every folder among the names is followed, links too, unlike the walk: files below a folder
    // the walk does not enter still count as attached.
    std::vector<std::uint64_t> stack{top};
    marks[top] = true;
    while (!stack.empty()) {
        const std::uint64_t folder = stack.back();
        stack.pop_back();
        for (const std::uint32_t i : c.of(folder)) {
            const std::uint64_t owner = t.names[i].owner;
            if (marks[owner])
                continue;
            marks[owner] = true;
            if (t.files[owner].directory)
                stack.push_back(owner);
        }
    }
}

std::uint32_t attributes_of(const FileFacts& f) {
    std::uint32_t a = f.attributes;
    if (f.directory)
        a |= platform::ATTRIBUTE_DIRECTORY;
    if (f.reparse_point)
        a |= platform::ATTRIBUTE_REPARSE_POINT;
    return a;
}

// The two lists grow together, so the index returned is valid for both.
std::size_t add_category(CategoryBytes& bytes, CategoryBytes& disk, std::string_view category,
                         std::uint64_t size, std::uint64_t disk_size) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i].first == category) {
            bytes[i].second += size;
            disk[i].second += disk_size;
            return i;
        }
    }
    bytes.emplace_back(std::string(category), size);
    disk.emplace_back(std::string(category), disk_size);
    return bytes.size() - 1;
}

struct Pending {
    std::uint64_t record;
    std::string path;
    // An index into the visited folders, not a record number.
    std::size_t parent;
    std::string name;  // in its parent; the root's is its path
};

}  // namespace

bool name_before(std::u16string_view a, std::u16string_view b,
                 const std::vector<char16_t>& upcase) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The table is indexed by the unit itself, so unless empty it must cover all 65536 values;
        // an empty one compares the units as they are.
        const char16_t ua = upcase.empty() ? a[i] : upcase[a[i]];
        const char16_t ub = upcase.empty() ? b[i] : upcase[b[i]];
        if (ua != ub)
            return ua < ub;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names equal but for case still need a fixed order: "A" (0x41) comes before "a" (0x61).
    return a < b;
}

std::optional<VolumeScanResult> build_volume_tree(const VolumeTable& t, const std::string& root,
                                                  const StopFlag& stop, const FolderDone& done) {
    VolumeScanResult out;
    out.damaged_records = t.damaged;
    // The size is tested first, since the other tests index the root's record.
    if (t.files.size() <= ROOT_RECORD || !t.files[ROOT_RECORD].directory ||
        t.files[ROOT_RECORD].state != RecordState::in_use)
        return std::nullopt;
    const Children children = children_of(t);
    ScanResult& r = out.result;
    std::vector<std::string> visited;
    // These vectors run parallel to visited: one index stands for the same folder in each.
    std::vector<std::size_t> parents;
    std::vector<std::uint64_t> totals;
    std::vector<std::uint64_t> disk_totals;
    std::vector<std::uint64_t> big_disk;
    std::vector<bool> entered(t.files.size());
    std::vector<bool> counted(t.files.size());
    std::vector<Pending> stack{{ROOT_RECORD, root, NO_PARENT, root}};
    // The file records carry no time: the table keeps none of its records'.
    entered[ROOT_RECORD] = true;
    while (!stack.empty()) {
        if (stop.load(std::memory_order_relaxed))
            return std::nullopt;
        Pending folder = std::move(stack.back());
        stack.pop_back();
        const std::size_t index = visited.size();
        visited.push_back(std::move(folder.path));
        parents.push_back(folder.parent);
        totals.push_back(0);
        // Starts from the folder's own space, such as its index blocks, before its files are
        // added.
        disk_totals.push_back(t.files[folder.record].disk);
        r.records.add_folder(folder.name, folder.parent == NO_PARENT
                                              ? FileRecords::NO_PARENT
                                              : static_cast<std::uint32_t>(folder.parent));
        const std::string& current = visited.back();
        for (const std::uint32_t i : children.of(folder.record)) {
            const NameEntry& n = t.names[i];
            // Also passes over the root's own entry, which NTFS files under the root itself.
            if (n.owner < FIRST_USER_RECORD)
                continue;
            const FileFacts& f = t.files[n.owner];
            const std::uint32_t attributes = attributes_of(f);
            const platform::EntryKind kind =
                platform::classify_windows_entry(attributes, f.reparse_tag);
            const std::string name = utf16_to_utf8(t.name(n));
            if (kind == platform::EntryKind::link) {
                if (platform::cloud_folder(attributes))
                    r.cloud_folders.push_back(paths::native::join(current, name));
                continue;
            }
            if (kind == platform::EntryKind::folder) {
                // A folder has one name; another would enter it twice.
                if (!entered[n.owner]) {
                    entered[n.owner] = true;
                    // The stack is last in, first out, so of a folder's subfolders the last in
                    // index order is visited first.
                    stack.push_back({n.owner, paths::native::join(current, name), index, name});
                }
                continue;
            }
            // Every name counts by its length, its space on disk at the first.
            const std::uint64_t disk = counted[n.owner] ? 0 : f.disk;
            counted[n.owner] = true;
            totals[index] += f.size;
            disk_totals[index] += disk;
            r.total_bytes += f.size;
            ++r.file_count;
            const std::size_t category = add_category(r.cat_bytes, r.cat_disk_bytes,
                                                      fileinfo::category_of(name), f.size, disk);
            r.records.add_file(name, f.size, disk, std::nullopt, static_cast<std::uint32_t>(index),
                               r.records.category_place(r.cat_bytes[category].first));
            if (f.size >= BIG_FILE_BYTES) {
                r.big_files.emplace_back(paths::native::join(current, name), f.size);
                // Kept in step with big_files, entry for entry, as keep_largest takes both.
                big_disk.push_back(disk);
            }
        }
        if (done)
            done(current, r.total_bytes, r.file_count);
    }
    // A folder is visited after its parent and so has the higher index; going backwards, its total
    // is complete before it is passed up. Index 0, the root, has no parent and is left out.
    for (std::size_t i = visited.size(); i-- > 1;) {
        totals[parents[i]] += totals[i];
        disk_totals[parents[i]] += disk_totals[i];
    }
    r.total_disk_bytes = disk_totals.front();
    std::vector<FolderSpaces::Space> spaces;
    spaces.reserve(visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i)
        spaces.emplace_back(visited[i], disk_totals[i]);
    // Built before the loop below moves the paths out of visited.
    r.dir_disk_sizes = FolderSpaces(spaces);
    r.dir_sizes.reserve(visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i)
        r.dir_sizes.emplace(std::move(visited[i]), totals[i]);
    keep_largest(r.big_files, big_disk);
    r.big_disk_bytes = std::move(big_disk);
    r.records.shrink();

    // Files reached from neither the root nor the volume's own folder.
    std::vector<bool> attached(t.files.size());
    mark_below(t, children, ROOT_RECORD, attached);
    // The files in this folder can have record numbers past the volume's reserved ones, and would
    // otherwise be counted as orphans.
    if (EXTEND_RECORD < t.files.size() && t.files[EXTEND_RECORD].directory)
        mark_below(t, children, EXTEND_RECORD, attached);
    std::vector<bool> named(t.files.size());
    for (const NameEntry& n : t.names)
        named[n.owner] = true;
    // Counts by record and not by name, so an orphan with several names adds its length once. One
    // name with a sound path is enough to keep a file out.
    for (std::uint64_t i = FIRST_USER_RECORD; i < t.files.size(); ++i) {
        const FileFacts& f = t.files[i];
        if (!named[i] || attached[i] || f.state != RecordState::in_use ||
            platform::classify_windows_entry(attributes_of(f), f.reparse_tag) !=
                platform::EntryKind::file)
            continue;
        ++out.orphans.file_count;
        out.orphans.bytes += f.size;
        out.orphans.disk_bytes += f.disk;
    }
    return out;
}

}  // namespace dustora::scan::ntfs
