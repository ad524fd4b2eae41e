#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "scan/scan_result.h"

namespace dustora::history {

class Db;
struct ScanComparison;

inline constexpr std::size_t SCANS_KEPT = 20;
inline constexpr int SCHEMA_VERSION = 3;

// What is known of a kept scan without its folders.
struct ScanSummary {
    std::int64_t id = 0;
    std::string root;
    std::int64_t started = 0;   // seconds since 1970, UTC
    std::int64_t finished = 0;  // the same
    std::uint64_t total_bytes = 0;
    std::optional<std::uint64_t> total_disk_bytes;  // absent in scans kept without it
    std::uint64_t file_count = 0;
    // The saved scan's file it was imported from; empty for a scan made here.
    std::string source;
    // The form of its paths: a scan imported from another system keeps its own.
    paths::Style style = paths::native_style;
    bool operator==(const ScanSummary&) const = default;
};

struct FolderSize {
    std::uint64_t bytes = 0;
    std::optional<std::uint64_t> disk_bytes;
    bool operator==(const FolderSize&) const = default;
};

// A kept scan whole: every folder's path and total, in no particular
// order, and its big files as the scan listed them.
struct SavedScan {
    ScanSummary summary;
    std::vector<std::pair<std::string, FolderSize>> folders;
    std::vector<scan::SizedPath> big_files;
};

// The scans kept on disk. Each root's folders are stored once, as a table of
// (id, parent, name), so that a scan keeps integers, not path texts: each
// scan's totals are one packed array of (folder, bytes, bytes on disk).
// Every call throws DbError on a failure of the database.
class HistoryStore {
  public:
    // Opens the database at `path`, laying out a new one or bringing an
    // older one up to this version. Waits up to `busy_ms` for a lock.
    explicit HistoryStore(const std::string& path, int busy_ms = 5000);
    ~HistoryStore();
    HistoryStore(HistoryStore&&) noexcept;
    HistoryStore& operator=(HistoryStore&&) noexcept;

    // Keeps a finished scan of `root` in one transaction, then drops that
    // root's oldest scans past `keep`; returns the new scan's id. `source`
    // names the file a scan was imported from, empty for one made here.
    std::int64_t save(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                      std::int64_t finished, const std::string& source = {},
                      std::size_t keep = SCANS_KEPT);
    // The kept scans of `root`, or of every root, newest first.
    std::vector<ScanSummary> scans(const std::optional<std::string>& root = std::nullopt) const;
    std::optional<SavedScan> load(std::int64_t id) const;
    // What changed from the kept scan `from` to `to`, as history::compare
    // gives it; for two scans of one root, without making the path of any
    // folder that did not change. Nothing when either is not kept.
    std::optional<ScanComparison> compare(std::int64_t from, std::int64_t to) const;
    // Reads the whole file through; throws DbError (SQLITE_CORRUPT) when
    // any part of it is damaged.
    void check_whole() const;
    // Forgets every scan and every root.
    void clear();

  private:
    void lay_out();
    std::int64_t root_id(const std::string& root);

    std::unique_ptr<Db> db_;
};

}  // namespace dustora::history
