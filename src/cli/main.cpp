#include <iostream>
#include <string>
#include <vector>

#include "cli/scan_command.h"

namespace {

constexpr const char* usage = "usage: dustora-cli scan PATH\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "scan") {
        return dustora::cli::scan_command(args[1], std::cout, std::cerr);
    }
    std::cerr << usage;
    return 2;
}
