#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "core/worker_control.h"
#include "scan/scan_result.h"

namespace dustora::interchange {

// Why a file could not be imported.
enum class ImportFailure {
    none,
    read_failed,       // the file could not be read
    gzip_broken,       // gzip, but damaged or cut short
    gzip_unsupported,  // gzip, in a build without it
    gzip_bomb,         // gzip that expands past any real scan
    truncated,         // the text ends inside the document
    not_json,          // a byte where JSON allows none
    wrong_shape,       // JSON, but not an ncdu export
    unknown_version,   // an ncdu export of another major version
    too_deep,          // folders nested past MAX_DEPTH
    too_long,          // a name or number longer than any real one
    too_much_space,    // a run of blank space past any real file's
    bad_size,          // a size or number that is negative, fractional or past 63 bits
    sizes_overflow,    // sizes that add up past 64 bits
    bad_name,          // an empty name, ".", "..", or one holding a separator or NUL
    duplicate_name,    // two items of one name in one folder
    stopped,           // the stop flag was set
};

// The failure as a sentence, in English for the command line.
std::string_view failure_sentence(ImportFailure failure);

inline constexpr std::size_t MAX_DEPTH = 4096;

// A scan read from a file: its result as the scan would have made it of the
// same tree, where the file carries it, and what the file says of itself.
struct ImportedScan {
    std::string root;  // the root folder's path as the file gives it
    scan::ScanResult result;
    std::string program;  // "ncdu", "gdu", "dustora", as the file names its writer
    std::string program_version;
    std::optional<std::int64_t> timestamp;  // when it was written, seconds since 1970 UTC
};

struct ImportOutcome {
    std::optional<ImportedScan> scan;  // only when the whole file was read
    ImportFailure failure = ImportFailure::none;
    std::uint64_t at_byte = 0;  // where the failure was found, counted after gunzip
};

// Reads ncdu's JSON export (versions 1.0, 1.1 and 1.2, plain or gzip) and
// gdu's variant of it, streamed: memory holds the result being built and
// the open folders' names, never the text. Counted as the scan counts: the
// lengths of regular files (neither `notreg` nor `excluded`), every name;
// on disk each folder's own `dsize` and a file of several names once, at
// its first name in the file (gdu marks only its later names).
ImportOutcome import_ncdu(std::istream& in, const StopFlag* stop = nullptr);

}  // namespace dustora::interchange
