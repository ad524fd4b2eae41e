// Runs the NTFS fuzz target without libFuzzer, as CI does: each file named
// on the command line, then a bounded number of inputs made from valid
// records, runlists, attribute lists and volume regions with random bytes
// changed, from a fixed seed so a failure repeats.
//
//   dustora-fuzz-ntfs [--runs N] [--seed S] [FILE...]

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ntfs_fuzz.h"

namespace {

using dustora::ntfs_test::Bytes;
using dustora::ntfs_test::RecordBuilder;

// The places of the volume the reader's own logic reads: the boot sector,
// the table's two extents and its bitmap.
constexpr std::uint32_t REGIONS[][2] = {
    {0, 512}, {4 * 4096, 8 * 4096}, {12 * 4096, 4096}, {48 * 4096, 8 * 4096}};

std::vector<Bytes> seeds() {
    Bytes record =
        RecordBuilder(3)
            .standard_information(0x20)
            .file_name({5, 5}, 1, u"name.txt")
            .non_resident(0x80, u"", 0, 9, {{0, 20, 2}, {2, 0, 8, true}}, 40000, 0x8000, 8192)
            .non_resident(0x80, u"s", 0, 0, {{0, 30, 1}}, 100)
            .bytes();
    record.insert(record.begin(), 0);
    Bytes runs = dustora::ntfs_test::encode_runs({{0, 10, 3}, {3, 0, 4, true}, {7, 2, 1}});
    runs.insert(runs.begin(), {1, 0, 7});
    Bytes list = dustora::ntfs_test::list_entry(0x80, 0, {40, 1});
    list.insert(list.begin(), 2);
    return {record, runs, list};
}

void mutate(Bytes& input, std::mt19937& random) {
    if (input.size() <= 1)
        return;
    const unsigned changes = 1 + random() % 8;
    for (unsigned i = 0; i < changes; ++i) {
        const std::size_t at = 1 + random() % (input.size() - 1);
        static constexpr std::uint8_t SPECIAL[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
        input[at] = random() % 2 ? static_cast<std::uint8_t>(random())
                                 : SPECIAL[random() % std::size(SPECIAL)];
    }
}

Bytes volume_patch(std::mt19937& random) {
    const auto& region = REGIONS[random() % std::size(REGIONS)];
    const std::uint32_t at = region[0] + random() % region[1];
    const std::size_t length = 1 + random() % 16;
    Bytes input{3, 0, 0, 0, 0};
    std::memcpy(input.data() + 1, &at, 4);
    const Bytes& image = dustora::ntfs_test::fuzz_volume();
    for (std::size_t i = 0; i < length && at + i < image.size(); ++i)
        input.push_back(image[at + i]);
    mutate(input, random);
    std::memcpy(input.data() + 1, &at, 4);  // the place stays in its region
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long runs = 3000;
    unsigned long seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--runs" || arg == "--seed") && i + 1 < argc)
            (arg == "--runs" ? runs : seed) = std::strtoul(argv[++i], nullptr, 10);
        else
            files.push_back(arg);
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const std::vector<Bytes> corpus = seeds();
    for (unsigned long i = 0; i < runs; ++i) {
        Bytes input;
        switch (i % 4) {
            case 0:
                input.resize(random() % 1100);
                for (auto& byte : input)
                    byte = static_cast<std::uint8_t>(random());
                break;
            case 3:
                input = volume_patch(random);
                break;
            default:
                input = corpus[random() % corpus.size()];
                mutate(input, random);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::cout << "ran " << files.size() + runs << " inputs\n";
    return 0;
}
