#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/dupes_command.h"
#include "cli/explain_command.h"
#include "cli/scan_command.h"

namespace {

constexpr const char* usage =
    "usage: dustora-cli scan PATH\n"
    "       dustora-cli explain PATH\n"
    "       dustora-cli dupes PATH [--min BYTES]\n";

constexpr std::uint64_t default_min_dupe_size = 1048576;

// A whole number of bytes, or nothing.
std::optional<std::uint64_t> parse_bytes(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 19) {
        return std::nullopt;
    }
    return std::stoull(text);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "scan") {
        return dustora::cli::scan_command(args[1], std::cout, std::cerr);
    }
    if (args.size() == 2 && args[0] == "explain") {
        return dustora::cli::explain_command(args[1], std::cout);
    }
    if ((args.size() == 2 || args.size() == 4) && args[0] == "dupes") {
        std::optional<std::uint64_t> min_size = default_min_dupe_size;
        if (args.size() == 4)
            min_size = args[2] == "--min" ? parse_bytes(args[3]) : std::nullopt;
        if (min_size)
            return dustora::cli::dupes_command(args[1], *min_size, std::cout, std::cerr);
    }
    std::cerr << usage;
    return 2;
}
