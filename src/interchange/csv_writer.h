#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/output_bytes.h"
#include "interchange/tree_walk.h"
#include "platform/identity.h"

namespace dustora::interchange {

// The header row, in English whatever the interface's language, so a sheet
// made from it reads the same everywhere.
inline constexpr std::string_view CSV_HEADER = "path,kind,size,size_on_disk,files,folders,modified";

// Writes a walked tree as CSV: UTF-8 with a byte order mark (so spreadsheet
// programs do not guess a code page), CRLF line ends, one row per file and
// per folder (a folder after its contents, with its totals), sizes as plain
// integers and times in ISO 8601 UTC. A byte of a path that is not UTF-8
// becomes U+FFFD, as a sheet holds text only.
class CsvWriter : public TreeSink {
  public:
    explicit CsvWriter(OutputBytes& out);
    void open_folder(const TreeItem& folder, std::string_view path) override;
    void item(const TreeItem& item, std::string_view path) override;
    void close_folder() override;

  private:
    struct Open {
        std::string path;
        std::optional<std::int64_t> modified;
        std::uint64_t size = 0;
        std::uint64_t disk = 0;
        std::uint64_t files = 0;
        std::uint64_t folders = 0;
    };
    void row(std::string_view path, std::string_view kind, std::uint64_t size, std::uint64_t disk,
             std::uint64_t files, std::uint64_t folders,
             const std::optional<std::int64_t>& modified);

    OutputBytes& out_;
    std::vector<Open> open_;
    // Files with several names met so far: only the first name counts on disk.
    std::set<platform::FileId> shared_;
};

}  // namespace dustora::interchange
