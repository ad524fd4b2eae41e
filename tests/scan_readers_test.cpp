// The scan with folders listed ahead on several threads against the walk on
// one thread.
#include <gtest/gtest.h>

#include <random>

#include "fixture_tree.h"
#include "scan_run.h"

using namespace dustora::scan;
using dustora::testing::expect_same_with_readers;
using dustora::testing::expect_stops_with_cancelled_only;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;

TEST(ScanReaders, ARandomTreeGivesTheSameResult) {
    // Nested folders of mixed files, and more big files of one size than
    // the list keeps: which of them stay, and in what order, is the walk's
    // order.
    FixtureTree t;
    std::mt19937 random(7);
    std::vector<std::string> folders{""};
    for (int i = 0; i < 300; ++i) {
        const std::string& parent = folders[random() % folders.size()];
        folders.push_back(parent + "d" + std::to_string(i) + "/");
        t.folder(folders.back());
    }
    const char* extensions[] = {".txt", ".jpg", ".mp4", ".dll", ".zip", ""};
    const std::uint64_t sizes[] = {0, 1, 4096, 70000, 5 * MiB, 6 * MiB};
    for (int i = 0; i < 3000; ++i) {
        t.file(
            folders[random() % folders.size()] + "f" + std::to_string(i) + extensions[random() % 6],
            sizes[random() % 6]);
    }
    for (int i = 0; i < 1100; ++i)
        t.file(folders[random() % folders.size()] + "same" + std::to_string(i), 5 * MiB);
    expect_same_with_readers(t.root());
}

TEST(ScanReaders, EveryShapeGivesTheSameResult) {
    // Big files of one size in many folders: their order is the walk's.
    const struct {
        const char* shape;
        void (*build)(const FixtureTree&);
    } shapes[] = {
        // Handed out to the readers in parts while it is still listed,
        // some of its folders holding folders of their own.
        {"one folder of many folders",
         [](const FixtureTree& t) {
             for (int i = 0; i < 1000; ++i)
                 t.folder("flat/d" + std::to_string(i));
             for (int i = 0; i < 1000; i += 97)
                 t.file("flat/d" + std::to_string(i) + "/big.iso", 5 * MiB);
             for (int i = 5; i < 1000; i += 61)
                 t.file("flat/d" + std::to_string(i) + "/inner/big.iso", 5 * MiB);
         }},
        {"a chain",
         [](const FixtureTree& t) {
             std::string at;
             for (int i = 0; i < 120; ++i) {
                 at += "c/";
                 t.file(at + "f" + std::to_string(i) + (i % 2 ? ".txt" : ".mp4"), i);
                 t.file(at + "big.bin", 5 * MiB);
             }
         }},
        {"many small folders",
         [](const FixtureTree& t) {
             for (int a = 0; a < 8; ++a)
                 for (int b = 0; b < 8; ++b)
                     for (int c = 0; c < 8; ++c) {
                         const std::string at = "s" + std::to_string(a) + "/t" + std::to_string(b) +
                                                "/u" + std::to_string(c) + "/";
                         t.file(at + "a.so", a * 64 + b * 8 + c);
                         t.file(at + (c % 3 ? "b.png" : "b.zip"), c % 4 ? 1 : 5 * MiB);
                     }
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        FixtureTree t;
        shape.build(t);
        expect_same_with_readers(t.root());
    }
}

TEST(ScanReaders, AStopEndsTheScanAndItsReaders) {
    FixtureTree t;
    for (int i = 0; i < 200; ++i)
        t.file("d" + std::to_string(i % 20) + "/e" + std::to_string(i) + "/f", 1);
    for (const unsigned readers : {2u, 8u, dustora::testing::reader_counts().back()})
        expect_stops_with_cancelled_only(t.root(), readers);
}
