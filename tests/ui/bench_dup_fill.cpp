// Times filling the duplicates tab with a result of many groups of three
// files each (10,000 by default, so 30,000 member rows). Not a test: prints
// the timing.
//   dustora-bench-dupfill [GROUPS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "app/app.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    dustora::duplicates::DuplicateResult result;
    for (int i = 0; i < count; ++i) {
        const std::string folder = "/data/مجلد " + std::to_string(i) + "/";
        result.groups.push_back(
            {4096, 3, {folder + "a.bin", folder + "b.bin", folder + "نسخة.bin"}});
        result.wasted += 2 * 4096;
    }
    dustora::app::App window;
    QElapsedTimer timer;
    timer.start();
    window._on_dup_done(std::move(result));
    const qint64 fill_ms = timer.elapsed();
    std::printf("%d groups: fill %lld ms (%d group rows)\n", count, static_cast<long long>(fill_ms),
                window.dup_tree->topLevelItemCount());
    return 0;
}
