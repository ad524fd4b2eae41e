#include "scan/scan_engine.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <thread>
#include <tuple>
#include <utility>

#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/system_errors.h"
#include "platform/volume_facts.h"
#include "scan/folder_walk.h"
#include "scan/largest_files.h"
#include "scan/ntfs/volume_scan.h"
#include "scan/tree_readers.h"
#include "scan/unexplained.h"

namespace dustora::scan {

namespace {

constexpr auto progress_interval = std::chrono::milliseconds(150);

}  // namespace

ScanEngine::ScanEngine(std::string root_path_, std::shared_ptr<ScanQueue> q_,
                       std::shared_ptr<StopFlag> stop_, unsigned readers)
    : WorkerControl{std::move(stop_)},
      root_path(std::move(root_path_)),
      q(std::move(q_)),
      readers_(readers) {}

unsigned default_readers(const std::string& root) {
    if (platform::is_rotational(root).value_or(false))
        return DEFAULT_READERS;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? DEFAULT_READERS : std::min(cores, MAX_DEFAULT_READERS);
}

std::string_view ScanEngine::_quick_cat(std::string_view name) {
    return fileinfo::category_of(name);
}

std::string failure_text(platform::ListingFailure reason) {
    switch (reason) {
        case platform::ListingFailure::denied:
            return "لا توجد صلاحية لقراءته";
        case platform::ListingFailure::gone:
            return "لم يعد موجودا";
        case platform::ListingFailure::changed:
            return "تغير اثناء الفحص";
        case platform::ListingFailure::none:
        case platform::ListingFailure::unreadable:
            break;
    }
    return "تعذرت قراءته";
}

std::size_t ScanEngine::add_category_bytes(std::string_view category, std::uint64_t size,
                                           std::uint64_t disk_size) {
    for (std::size_t i = 0; i < cat_bytes.size(); ++i) {
        if (cat_bytes[i].first == category) {
            cat_bytes[i].second += size;
            cat_disk_bytes[i].second += disk_size;
            return i;
        }
    }
    cat_bytes.emplace_back(std::string(category), size);
    cat_disk_bytes.emplace_back(std::string(category), disk_size);
    return cat_bytes.size() - 1;
}

namespace {

// A name of a file that may have several, met in walk order: where its space
// on disk was counted. Folder and category places fit 32 bits, as no walk
// holds 4 billion folders; with its place among the file records, a name
// costs 40 bytes.
struct SharedName {
    platform::FileId id;
    std::uint32_t folder = 0;
    std::uint32_t category = 0;
    std::uint64_t disk = 0;
    std::uint64_t record = NO_RECORD;
    static constexpr std::uint64_t NO_RECORD = UINT64_MAX;
};

// A category's bytes among one folder's own files. Kept in walk order of the
// folders, so a folder's are found by a binary search.
struct OwnCategory {
    std::uint32_t folder = 0;
    std::uint32_t category = 0;
    std::uint64_t bytes = 0;
    std::uint64_t disk = 0;
};

// Takes back the space on disk of every name of a file after its first,
// from its folder's and its category's totals. Folders are numbered in walk
// order, so the first name is the one met first; two names in one folder
// count at the category met first. Sorted in place: a stable sort would need
// a copy of every name at once.
// Returns the space the later names took off.
std::uint64_t count_each_file_once(std::deque<SharedName>& names,
                                   std::vector<std::uint64_t>& disk_totals,
                                   CategoryBytes& cat_disk_bytes, FileRecords& records,
                                   std::vector<OwnCategory>& own_categories) {
    std::sort(names.begin(), names.end(), [](const SharedName& a, const SharedName& b) {
        return std::tie(a.id, a.folder, a.category) < std::tie(b.id, b.folder, b.category);
    });
    std::uint64_t shared = 0;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].id != names[i - 1].id)
            continue;
        disk_totals[names[i].folder] -= names[i].disk;
        cat_disk_bytes[names[i].category].second -= names[i].disk;
        if (names[i].record != SharedName::NO_RECORD)
            records.file(names[i].record).disk = 0;
        auto own = std::lower_bound(
            own_categories.begin(), own_categories.end(), names[i].folder,
            [](const OwnCategory& c, std::uint32_t folder) { return c.folder < folder; });
        while (own->category != names[i].category)
            ++own;
        own->disk -= names[i].disk;
        shared += names[i].disk;
    }
    return shared;
}

}  // namespace

void ScanEngine::keep_files(const FolderTally& tally, std::uint32_t folder,
                            const std::vector<std::uint32_t>& places) {
    std::uint32_t start = 0;
    for (const FolderTally::File& file : tally.kept_files) {
        const std::string_view name =
            std::string_view(tally.file_names).substr(start, file.name_end - start);
        start = file.name_end;
        // The records' categories are the result's, in the same order.
        const std::uint32_t category = places[file.category];
        while (records.categories().size() <= category)
            records.category_place(cat_bytes[records.categories().size()].first);
        records.add_file(name, file.bytes, file.disk,
                         file.has_time ? std::optional(file.modified) : std::nullopt, folder,
                         static_cast<std::uint16_t>(category));
    }
}

// The readers list and sum up folders; this thread takes them in walk order
// (depth first, the subfolder listed last first), so every order of the
// result is the walk's whatever the readers did. Folders are kept in
// visiting order with their parent's index; as every folder is visited
// after its parent, one backward pass adds each total into its parent's,
// children first.
void ScanEngine::_scan(const std::string& path) {
    TreeReaders tree(path, readers_, stop, listings.get(), keep_records);
    std::vector<FolderNode*> visited;
    std::vector<std::size_t> parents;
    std::vector<std::uint64_t> totals;
    std::vector<std::uint64_t> disk_totals;
    std::vector<std::uint64_t> counts;
    std::vector<OwnCategory> own_categories;
    // Names of files that may have several: only the first counts on disk.
    std::deque<SharedName> shared_names;
    // A folder's categories' places in cat_bytes.
    std::vector<std::uint32_t> places;
    Clock::time_point last_report = now();
    // A folder's own blocks come with its entry in its parent's listing; the
    // root has no parent in the walk.
    const auto root_status = platform::file_status(path);
    std::uint64_t root_disk = root_status ? root_status->disk_size : 0;
    std::vector<std::pair<FolderNode*, std::size_t>> stack{{&tree.root(), FolderWalk::NO_PARENT}};

    while (!stack.empty()) {
        if (stopped())
            return;
        auto [node, parent] = stack.back();
        stack.pop_back();
        tree.await(*node);
        if (stopped())
            return;
        const std::size_t index = visited.size();
        FolderTally& tally = node->tally;
        visited.push_back(node);
        parents.push_back(parent);
        totals.push_back(tally.bytes);
        disk_totals.push_back(std::exchange(root_disk, 0) + node->own_disk + tally.disk);
        if (keep_records) {
            records.add_folder(node->name, parent == FolderWalk::NO_PARENT
                                               ? FileRecords::NO_PARENT
                                               : static_cast<std::uint32_t>(parent));
        }
        counts.push_back(tally.open ? tally.files : 0);
        if (!tally.open) {
            unreadable.push_back({path_of(*node), tally.failure});
            continue;
        }
        total_bytes += tally.bytes;
        file_count += tally.files;
        places.clear();
        for (const FolderTally::Category& category : tally.categories) {
            places.push_back(static_cast<std::uint32_t>(
                add_category_bytes(category.key, category.bytes, category.disk)));
            own_categories.push_back(
                {static_cast<std::uint32_t>(index), places.back(), category.bytes, category.disk});
        }
        const std::uint64_t first_record = records.size();
        if (keep_records)
            keep_files(tally, static_cast<std::uint32_t>(index), places);
        if (tally.rare) {
            for (const FolderTally::SharedName& name : tally.rare->shared_names) {
                shared_names.push_back(
                    {name.id, static_cast<std::uint32_t>(index), places[name.category], name.disk,
                     keep_records ? first_record + name.file : SharedName::NO_RECORD});
            }
            for (FolderTally::BigFile& file : tally.rare->big_files) {
                big_files.emplace_back(std::move(file.path), file.bytes);
                big_disk_bytes.push_back(file.disk);
            }
            for (std::string& cloud : tally.rare->cloud_folders)
                cloud_folders.push_back(std::move(cloud));
        }
        // Merged: only the names and the tree stay.
        tally.categories = {};
        tally.rare.reset();
        tally.kept_files = {};
        tally.file_names = {};
        if (!tally.complete)
            unreadable.push_back({path_of(*node), tally.failure});
        for (FolderNode* child = node->children; child != nullptr; child = child->next)
            stack.emplace_back(child, index);
        if (tally.complete && now() - last_report > progress_interval) {
            q->post(ScanProgress{path_of(*node), total_bytes, file_count});
            last_report = now();
        }
    }
    if (stopped())
        return;

    shared_disk_bytes = count_each_file_once(shared_names, disk_totals, cat_disk_bytes, records,
                                             own_categories);
    records.shrink();
    for (std::size_t i = visited.size(); i-- > 1;) {
        totals[parents[i]] += totals[i];
        disk_totals[parents[i]] += disk_totals[i];
        counts[parents[i]] += counts[i];
    }
    total_disk_bytes = disk_totals.empty() ? 0 : disk_totals.front();
    if (folder_keys == FolderKeys::tree) {
        folder_tree.names.reserve(visited.size());
        for (FolderNode* node : visited)
            folder_tree.names.push_back(std::move(node->name));
        folder_tree.parents = std::move(parents);
        folder_tree.totals = std::move(totals);
        folder_tree.disk_totals = std::move(disk_totals);
        return;
    }
    // Paths only now, each from its parent's, as the result keys folders by them.
    std::vector<std::string> paths(visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        paths[i] =
            i == 0 ? visited[i]->name : paths::native::join(paths[parents[i]], visited[i]->name);
    }
    {
        std::vector<FolderSpaces::Space> spaces;
        spaces.reserve(visited.size());
        for (std::size_t i = 0; i < visited.size(); ++i)
            spaces.emplace_back(paths[i], disk_totals[i]);
        dir_disk_sizes = FolderSpaces(spaces);
        for (std::size_t i = 0; i < visited.size(); ++i)
            spaces[i].second = counts[i];
        dir_file_counts = FolderSpaces(spaces);
    }
    {
        std::vector<std::string> keys;
        for (const auto& [key, bytes] : cat_bytes)
            keys.push_back(key);
        std::vector<FolderCategories::Own> own;
        own.reserve(own_categories.size());
        for (const OwnCategory& c : own_categories)
            own.push_back({paths[c.folder], c.category, c.bytes, c.disk});
        dir_categories = FolderCategories(std::move(keys), own);
    }
    // A sixteenth to spare, as in FolderSpaces: a folder scanned again may
    // grow a little without every folder rehashed.
    dir_sizes.reserve(visited.size() + visited.size() / 16);
    for (std::size_t i = 0; i < visited.size(); ++i)
        dir_sizes.emplace(std::move(paths[i]), totals[i]);
}

// Everything after the walk, the result's sorting and building included, is
// inside the guard: a worker's failure must reach the window as an error, never
// end the program.
void ScanEngine::run() {
    try {
        if (read_instead ? read_instead(*this) : ntfs::read_drive_instead_of_walking(*this))
            return;
        _scan(root_path);
        if (stopped()) {
            q->post(ScanCancelled{});
            return;
        }
        keep_largest(big_files, big_disk_bytes);
        ScanResult result;
        result.dir_sizes = std::move(dir_sizes);
        result.big_files = std::move(big_files);
        result.total_bytes = total_bytes;
        result.file_count = file_count;
        result.cat_bytes = std::move(cat_bytes);
        result.dir_disk_sizes = std::move(dir_disk_sizes);
        result.dir_file_counts = std::move(dir_file_counts);
        result.dir_categories = std::move(dir_categories);
        result.big_disk_bytes = std::move(big_disk_bytes);
        result.total_disk_bytes = total_disk_bytes;
        result.cat_disk_bytes = std::move(cat_disk_bytes);
        result.unreadable = std::move(unreadable);
        result.cloud_folders = std::move(cloud_folders);
        result.shared_disk_bytes = shared_disk_bytes;
        result.records = std::move(records);
        if (account_volume)
            result.unexplained = reconcile(result, root_path, platform::volume_facts(root_path),
                                           read_system_reports(root_path));
        q->post(ScanDone{std::move(result)});
    } catch (const std::exception& e) {
        q->post(ScanError{platform::exception_text(e)});
    } catch (...) {
        q->post(ScanError{UNKNOWN_FAILURE});
    }
}

}  // namespace dustora::scan
