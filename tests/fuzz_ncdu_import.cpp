// The importer's fuzz target. Built with clang's -fsanitize=fuzzer
// (DUSTORA_LIBFUZZER) it is a libFuzzer target; otherwise its own main
// mutates a few seed exports for the seconds given (CI runs it briefly,
// under the sanitizers too) and prints the random seed, so a failure can be
// replayed with the same seed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/ncdu_import.h"
#include "interchange/output_bytes.h"

namespace {

// Aborts where assert would vanish under NDEBUG, so a broken rule ends the process in a release
// build too, and libFuzzer takes the abort as a crash and keeps the input. `what` names the rule
// that should have held.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

// Either a whole result that keeps the scan's own rules, or a failure with
// its reason; never a crash, a hang or a result without its root.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The length is passed along, so zero bytes inside the input reach the importer; a string
    // built from the pointer alone would stop at the first one.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto got = dustora::interchange::import_ncdu(in);
    // Refusing mangled input is a proper outcome, so the checks further down apply only to a scan
    // that was returned.
    if (!got.scan) {
        require(got.failure != dustora::interchange::ImportFailure::none, "a failure says why");
        return 0;
    }
    const auto& r = got.scan->result;
    require(r.dir_sizes.at(got.scan->root) == r.total_bytes, "the root holds the total");
    require(r.dir_disk_sizes.at(got.scan->root) == r.total_disk_bytes, "and its space");
    require(r.big_files.size() <= dustora::scan::BIG_FILES_KEPT, "big files are capped");
    // The two lists are matched by position, so a different length would leave a file without its
    // space.
    require(r.big_files.size() == r.big_disk_bytes.size(), "each big file has its space");
    // A file put in two categories, or in none, makes this sum differ from the total.
    std::uint64_t categories = 0;
    for (const auto& [key, bytes] : r.cat_bytes)
        categories += bytes;
    require(categories == r.total_bytes, "the categories add up to the total");
    return 0;
}

#ifndef DUSTORA_LIBFUZZER
// The arguments are the seconds to run and the random seed. Each choice in the loop draws from the
// one generator, so a seed repeats the same inputs in the same order; the clock decides only how
// many of them are reached.
int main(int argc, char** argv) {
    // Text that is not a number reads as 0, and the loop then runs no input.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                   : std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    // Two whole exports, each written as adjacent raw strings that the compiler joins. Between
    // them they hold one inode under two names, a read error, an excluded mount, a lone surrogate,
    // a Windows root and a nested unknown member.
    const std::vector<std::string> seeds = {
        R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1},)"
        R"([{"name":"/r","asize":4096,"dsize":4096,"dev":1},)"
        R"({"name":"a","asize":6000000,"dsize":4096,"ino":7,"hlnkc":true,"nlink":2},)"
        R"([{"name":"s","dsize":4096,"read_error":true},)"
        R"({"name":"b","asize":6000000,"dsize":4096,"ino":7,"hlnkc":true,"nlink":2}],)"
        R"([{"name":"m","dev":2,"excluded":"othfs"}],{"name":"p","notreg":true},)"
        R"({"name":"caf\udce9.mp4","asize":5242880}]])",
        R"([1,2,{"progname":"gdu","progver":"5.22","timestamp":1},[{"name":"C:\\D"},)"
        R"([{"name":"s"},{"name":"b","asize":100,"dsize":4096,"ino":7,"hlnkc":true}],)"
        R"({"name":"\u0645","asize":100,"dsize":4096,"x":[1,{"y":null}]}]])",
    };
    // Pieces that flipping single bits would rarely spell. The zero byte is built with a count
    // because the literal "\0" would convert to an empty string.
    const std::vector<std::string> tokens = {
        "[",
        "]",
        "{",
        "}",
        ",",
        ":",
        "\"",
        "\\",
        "\"name\":",
        "\"asize\":",
        "\"dsize\":",
        "\"ino\":7",
        "\"hlnkc\":true",
        "\"excluded\":\"othfs\"",
        "\"notreg\":true",
        "\"read_error\":true",
        "9223372036854775807",
        "-1",
        "1.5",
        "\\u0000",
        "\\ud800",
        "\\udcff",
        "/",
        "..",
        std::string(1, '\0'),
        "\xff",
        "   ",
        "null",
        ",[{\"name\":\"d\"}",
    };
    std::vector<std::string> corpus = seeds;
    for (const std::string& s : seeds) {
        std::ostringstream packed;
        dustora::interchange::OutputBytes bytes(packed, dustora::interchange::gzip_available());
        bytes.write(s);
        // Has to come before packed.str(): a gzip stream ends with a checksum and a length that
        // are known only once all the input is in.
        bytes.finish();
        corpus.push_back(packed.str());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::string input = corpus[random() % corpus.size()];
        const int edits = 1 + static_cast<int>(random() % 8);
        // Erasing or cutting at 0 can leave nothing, and the modulo by input.size() would then
        // divide by zero, so the edits stop there.
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const std::size_t at = random() % input.size();
            switch (random() % 6) {
                case 0:
                    input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                    break;
                case 1:
                    input.insert(at, tokens[random() % tokens.size()]);
                    break;
                case 2:
                    // The count is clipped at the end: in 10 bytes with `at` 7, at most 3 go.
                    input.erase(at, 1 + random() % 16);
                    break;
                case 3:
                    input.insert(at, input.substr(at, 1 + random() % 64));
                    break;
                case 4:
                    input.resize(at);
                    break;
                default: {
                    // The reference stays valid because the corpus grows only after the edits are
                    // done.
                    const std::string& other = corpus[random() % corpus.size()];
                    input = input.substr(0, at) + other.substr(random() % other.size());
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        ++runs;
        // Keep inputs that still import, so edits build on whole documents.
        std::istringstream again(input);
        // The size is tested first, so once the corpus is full the second import is skipped. It
        // starts with 4 entries, which leaves room for 252 mutated ones.
        if (corpus.size() < 256 && dustora::interchange::import_ncdu(again).scan)
            corpus.push_back(input);
    }
    std::printf("%llu inputs, %zu kept\n", static_cast<unsigned long long>(runs), corpus.size());
    return 0;
}
#endif
