#include <iostream>
#include <string>
#include <vector>

#include "cli/explain_command.h"
#include "cli/scan_command.h"

namespace {

constexpr const char* usage =
    "usage: dustora-cli scan PATH\n"
    "       dustora-cli explain PATH\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "scan") {
        return dustora::cli::scan_command(args[1], std::cout, std::cerr);
    }
    if (args.size() == 2 && args[0] == "explain") {
        return dustora::cli::explain_command(args[1], std::cout);
    }
    std::cerr << usage;
    return 2;
}
