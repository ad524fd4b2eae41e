// Times filling the folder tree with a folder of 10,000 subfolders, each
// holding one non-empty subfolder (so every row gets its placeholder), and
// expanding one of them. Not a test: prints the timings.
//   dustora-bench-expand [SUBFOLDERS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    const fs::path root =
        fs::temp_directory_path() / ("dustora-bench-expand-" + std::to_string(count));
    dustora::scan::ScanResult result;
    for (int i = 0; i < count; ++i) {
        const fs::path child = root / ("folder" + std::to_string(i));
        fs::create_directories(child / "inner");
        result.dir_sizes[child.string()] = 1000 + static_cast<std::uint64_t>(i);
        result.dir_sizes[(child / "inner").string()] = 1000 + static_cast<std::uint64_t>(i);
    }
    result.dir_sizes[root.string()] = 10'000'000;

    dustora::app::App window;
    window.current_root = root.string();
    window.result = result;
    QElapsedTimer timer;
    timer.start();
    window._populate_tree();
    const qint64 fill_ms = timer.elapsed();
    QTreeWidgetItem* first = window.tree->topLevelItem(0)->child(0);
    timer.restart();
    first->setExpanded(true);
    const qint64 expand_ms = timer.elapsed();
    std::printf("%d subfolders: fill %lld ms (%d rows), expanding one %lld ms\n", count,
                static_cast<long long>(fill_ms), window.tree->topLevelItem(0)->childCount(),
                static_cast<long long>(expand_ms));
    fs::remove_all(root);
    return 0;
}
