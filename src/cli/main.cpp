/*
 * Turns the command line into one call of a command function and hands that function's return
 * value back as the exit status. The run function tests the leading words in turn, reads the
 * options of the matching command by hand and returns from inside its branch. Arguments that a
 * branch does not accept drop out of it and reach the end, where the usage text goes to standard
 * error with status 2. The import and NTFS forms of scan are tested before the plain one, which
 * would otherwise take their option for a path. Exceptions that leave run are caught in main and
 * become status 1.
 */
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/action_commands.h"
#include "cli/dupes_command.h"
#include "cli/explain_command.h"
#include "cli/filter_commands.h"
#include "cli/history_commands.h"
#include "cli/interchange_commands.h"
#include "cli/ntfs_command.h"
#include "cli/scan_command.h"
#include "scan/scan_engine.h"

namespace {

constexpr const char* usage =
    "usage: dustora-cli scan PATH [--readers N] [--detail] [--save]\n"
    "       dustora-cli scan PATH --filter FILTER [--readers N] [--detail]\n"
    "       dustora-cli stats PATH [--filter FILTER] [--readers N]\n"
    "       dustora-cli scan --ntfs IMAGE_OR_DEVICE [--detail]\n"
    "       dustora-cli scan --ntfs IMAGE_OR_DEVICE --root ROOT --write FILE\n"
    "       dustora-cli scan PATH [--readers N] --export ncdu|csv FILE\n"
    "       dustora-cli scan --import FILE [--detail] [--save]\n"
    "       dustora-cli history [ROOT]\n"
    "       dustora-cli diff ROOT [--since ID|DATE]\n"
    "       dustora-cli explain PATH\n"
    "       dustora-cli dupes PATH [--min BYTES] [--readers N]\n"
    "                         [--keep newest|oldest|shortest|in:FOLDER [--trash]]\n"
    "       dustora-cli trash [--system] PATH...\n"
    "       dustora-cli delete --yes [--system] PATH...\n"
    "       dustora-cli empty-bin\n"
    "       dustora-cli junk [--clean [KEY...]]\n"
    "FILTER: name=GLOB,min=SIZE,max=SIZE,older=DATE|SPAN,newer=DATE|SPAN,category=KEY,"
    "case=yes|no\n";

// 1024 * 1024 bytes, one MiB: the smallest size dupes is given when --min is absent.
constexpr std::uint64_t default_min_dupe_size = 1048576;
// Checked before each narrowing cast to unsigned, so the cast cannot change the number.
constexpr std::uint64_t max_readers = 64;

// A whole number of bytes, or nothing.
std::optional<std::uint64_t> parse_bytes(const std::string& text) {
    // Digits only, so a sign, a space or a unit as in "10M" is refused. With at most 19 digits the
    // largest value is 9999999999999999999, below the 64-bit limit of 18446744073709551615, so
    // stoull cannot throw for range. Leading zeros count towards the 19.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 19) {
        return std::nullopt;
    }
    return std::stoull(text);
}

// Expects the arguments without the program's name. Conditions test the size before they index, so
// a short command line fails a branch instead of reading past the end.
int run(const std::vector<std::string>& args) {
    if (args.size() >= 3 && args[0] == "scan" && args[1] == "--import") {
        bool detail = false;
        bool save = false;
        bool known = true;
        // Options start at index 3, after the file at index 2. The first word that does not fit
        // clears `known` and ends the loop.
        for (std::size_t i = 3; i < args.size() && known; ++i) {
            // The `!detail` test sends a repeated option to the last branch, so giving it twice is
            // refused like an unknown word.
            if (args[i] == "--detail" && !detail)
                detail = true;
            else if (args[i] == "--save" && !save)
                save = true;
            else
                known = false;
        }
        if (known)
            return dustora::cli::import_command(args[2], detail, save, std::cout, std::cerr);
    } else if (args.size() >= 2 && args[0] == "scan" && args[1] == "--ntfs") {
        // Four words get this far only when the fourth is --detail, so the size alone can serve as
        // the detail argument.
        if (args.size() == 3 || (args.size() == 4 && args[3] == "--detail"))
            return dustora::cli::ntfs_scan_command(args[2], args.size() == 4, std::cout, std::cerr);
        // This form has a fixed order: volume at 2, root at 4, file at 6. The same options in
        // another order end at the usage text.
        if (args.size() == 7 && args[3] == "--root" && args[5] == "--write")
            return dustora::cli::ntfs_write_command(args[2], args[4], args[6], std::cerr);
    } else if (args.size() >= 2 && args[0] == "scan") {
        // The default depends on the path and stands until --readers replaces it. The optional
        // also carries a failed parse, which is empty and is refused once the loop is over.
        std::optional<std::uint64_t> readers = dustora::scan::default_readers(args[1]);
        bool detail = false;
        bool save = false;
        bool known = true;
        bool readers_given = false;
        std::optional<std::string> filter;
        std::optional<dustora::interchange::ExportFormat> format;
        std::string export_file;
        for (std::size_t i = 2; i < args.size() && known; ++i) {
            // Two values must follow, hence i + 2: in "scan P --export csv out" the option is at 2
            // and the last value at 4, within a size of 5. The increments below step over both
            // values.
            if (args[i] == "--export" && !format && i + 2 < args.size()) {
                format = dustora::interchange::export_format(args[++i]);
                export_file = args[++i];
                // An unrecognised format name leaves `format` empty, which is refused here;
                // otherwise the run would look like a scan without an export.
                known = format.has_value();
            } else if (args[i] == "--filter" && !filter && i + 1 < args.size()) {
                filter = args[++i];
            } else if (args[i] == "--detail" && !detail) {
                detail = true;
            } else if (args[i] == "--save" && !save) {
                save = true;
            } else if (args[i] == "--readers" && !readers_given && i + 1 < args.size()) {
                // 1 lists folders one after another, as on a disk that must seek.
                readers = parse_bytes(args[++i]);
                readers_given = true;
            } else {
                known = false;
            }
        }
        // An export writes the walk itself: nothing is kept or printed of the scan.
        const bool readers_ok = readers && *readers >= 1 && *readers <= max_readers;
        // A filtered result is printed only: neither kept nor exported.
        if (known && filter && !format && !save && readers_ok) {
            return dustora::cli::filtered_scan_command(
                args[1], *filter, static_cast<unsigned>(*readers), detail, std::cout, std::cerr);
        }
        // An export goes with --readers alone; --detail, --save or --filter beside it matches none
        // of the three calls and ends at the usage text.
        if (known && format && !filter && !detail && !save && readers_ok) {
            return dustora::cli::export_command(args[1], *format, export_file,
                                                static_cast<unsigned>(*readers), std::cout,
                                                std::cerr);
        }
        // A plain scan is the one form here that may combine --detail and --save.
        if (known && !format && !filter && readers_ok) {
            return dustora::cli::scan_command(args[1], static_cast<unsigned>(*readers), detail,
                                              save, std::cout, std::cerr);
        }
    }
    if (args.size() >= 2 && args[0] == "stats") {
        std::optional<std::uint64_t> readers = dustora::scan::default_readers(args[1]);
        std::optional<std::string> filter;
        bool known = true;
        bool readers_given = false;
        for (std::size_t i = 2; i < args.size() && known; ++i) {
            // Without braces each branch is a single statement, so a comma joins the two
            // assignments made for --readers.
            if (args[i] == "--filter" && !filter && i + 1 < args.size())
                filter = args[++i];
            else if (args[i] == "--readers" && !readers_given && i + 1 < args.size())
                readers = parse_bytes(args[++i]), readers_given = true;
            else
                known = false;
        }
        // The filter is passed on as an optional, since stats also runs without one.
        if (known && readers && *readers >= 1 && *readers <= max_readers) {
            return dustora::cli::stats_command(args[1], filter, static_cast<unsigned>(*readers),
                                               std::cout, std::cerr);
        }
    }
    if (!args.empty() && args[0] == "history" && args.size() <= 2) {
        return dustora::cli::history_command(
            args.size() == 2 ? std::optional(args[1]) : std::nullopt, std::cout, std::cerr);
    }
    // Either the root alone or the root with --since and its value; three words would leave
    // --since without a value and are refused.
    if (args.size() >= 2 && args[0] == "diff" &&
        (args.size() == 2 || (args.size() == 4 && args[2] == "--since"))) {
        return dustora::cli::diff_command(args[1],
                                          args.size() == 4 ? std::optional(args[3]) : std::nullopt,
                                          std::cout, std::cerr);
    }
    if (args.size() == 2 && args[0] == "explain") {
        return dustora::cli::explain_command(args[1], std::cout);
    }
    if (args.size() >= 2 && args[0] == "dupes") {
        std::optional<std::uint64_t> min_size = default_min_dupe_size;
        std::optional<std::uint64_t> readers = 0;  // 0: the target's device decides
        std::optional<dustora::cli::KeepChoice> keep;
        bool trash = false;
        bool known = true;
        // An empty `min_size` or `readers` means that a number did not parse, and it stops the
        // loop just as an unknown word does.
        for (std::size_t i = 2; i < args.size() && known && min_size && readers; ++i) {
            // An option standing last has no value, so it falls to the final branch and is
            // refused. A later --min or --readers replaces the earlier one, while a second --keep
            // or --trash is refused.
            const bool valued = i + 1 < args.size();
            if (args[i] == "--min" && valued) {
                min_size = parse_bytes(args[++i]);
            } else if (args[i] == "--readers" && valued) {
                readers = parse_bytes(args[++i]);
            } else if (args[i] == "--keep" && valued && !keep) {
                keep = dustora::cli::parse_keep(args[++i]);
                known = keep.has_value();
            } else if (args[i] == "--trash" && !trash) {
                trash = true;
            } else {
                known = false;
            }
        }
        // --trash acts on what --keep chose, never alone.
        if (known && min_size && readers && *readers <= max_readers && (!trash || keep)) {
            return dustora::cli::dupes_command(args[1], *min_size, static_cast<unsigned>(*readers),
                                               keep, trash, std::cout, std::cerr);
        }
    }
    if (!args.empty() && (args[0] == "trash" || args[0] == "delete")) {
        const bool permanent = args[0] == "delete";
        bool yes = false;
        bool system = false;
        std::vector<std::string> paths;
        // Options may stand anywhere among the paths; a word that is not taken as an option is
        // kept as a path, in the order given.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--yes" && permanent)
                yes = true;
            else if (args[i] == "--system")
                system = true;
            else
                paths.push_back(args[i]);
        }
        // Returns before items_command is called, so an unconfirmed delete touches nothing.
        // Without a path the usage text is the answer instead.
        if (permanent && !yes && !paths.empty()) {
            std::cerr << "dustora-cli: delete removes items for good, past any restore; "
                         "add --yes to confirm, or use trash\n";
            return 2;
        }
        if (!paths.empty()) {
            return dustora::cli::items_command(
                paths,
                permanent ? dustora::cleaner::ItemAction::delete_permanently
                          : dustora::cleaner::ItemAction::to_recycle_bin,
                system, std::cout, std::cerr);
        }
    }
    if (args.size() == 1 && args[0] == "empty-bin")
        return dustora::cli::empty_bin_command(std::cout);
    if (!args.empty() && args[0] == "junk" && (args.size() == 1 || args[1] == "--clean")) {
        // Skips "junk" and "--clean". For "junk" alone the size is 1, so min gives 1 and the range
        // is empty, where begin + 2 would lie past the end. "junk --clean a b" gives the keys a
        // and b, and "junk --clean" gives none.
        const std::vector<std::string> keys(args.begin() + std::min<std::size_t>(2, args.size()),
                                            args.end());
        // The condition above lets a second word through only when it is --clean, so a size above
        // 1 means cleaning was asked for.
        return dustora::cli::junk_command(args.size() > 1, keys, std::cout);
    }
    std::cerr << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever the system refuses on the way (memory, a thread) ends the run
    // with a sentence and the status of a failed command, never an abort.
    try {
        // Starts at argv + 1 to drop the program's name, so args[0] in run is the command.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Both this type and system_error derive from std::exception, so their handlers must come
        // before the general one to be reached.
        std::cerr << "dustora-cli: out of memory\n";
    } catch (const std::system_error& error) {
        std::cerr << "dustora-cli: the system refused: " << error.code().message() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "dustora-cli: " << error.what() << "\n";
    }
    // Reached only after one of the handlers, since the try block itself returns.
    return 1;
}
