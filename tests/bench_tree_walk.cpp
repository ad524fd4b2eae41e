// Times the scan's walk alone: lists FOLDER with the scan's readers (READERS,
// the default for FOLDER unless given) and takes every folder in walk order
// as the scan does, without building the scan's result, then prints the
// folders, the files and the time. Run under /usr/bin/time -v for its peak
// memory: the walk's own, apart from the result's paths.
// Not a test: prints the figures.
//   dustora-bench-walk FOLDER [READERS]
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scan/scan_engine.h"
#include "scan/tree_readers.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dustora-bench-walk FOLDER [READERS]\n");
        return 2;
    }
    const unsigned readers = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2]))
                                      : dustora::scan::default_readers(argv[1]);
    const auto started = std::chrono::steady_clock::now();
    dustora::scan::TreeReaders tree(argv[1], readers, nullptr);
    std::vector<dustora::scan::FolderNode*> stack{&tree.root()};
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    while (!stack.empty()) {
        dustora::scan::FolderNode* node = stack.back();
        stack.pop_back();
        tree.await(*node);
        ++folders;
        files += node->tally.files;
        for (dustora::scan::FolderNode* child = node->children; child != nullptr;
             child = child->next)
            stack.push_back(child);
    }
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    std::printf("%u readers: %llu folders, %llu files, %.1f ms\n", readers,
                static_cast<unsigned long long>(folders), static_cast<unsigned long long>(files),
                took.count());
    return 0;
}
