// Saves pictures of every view after a scan and a duplicate search, for
// looking at the layout:
//   dustora-view-shots FOLDER OUTPUT_PREFIX
// (run it under QT_SCALE_FACTOR=1.5 for the larger scale). Not a test.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "app/app.h"
#include "app/btn.h"
#include "app/tab_view.h"

using dustora::app::App;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dustora-view-shots FOLDER OUTPUT_PREFIX\n");
        return 2;
    }
    const QString prefix = argv[2];
    App window;
    window.show();
    window.set_drive_var(argv[1]);
    window._start_scan();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&] { return window.scan_btn->isEnabled(); }, 120000)) {
        std::fprintf(stderr, "the window or the scan did not finish\n");
        return 1;
    }

    const auto save = [&](const char* name) {
        QTest::qWait(200);
        const QString file = prefix + name + ".png";
        window.grab().save(file);
        std::printf("%s\n", file.toLocal8Bit().constData());
    };
    QTreeWidgetItem* root = window.tree->topLevelItem(0);
    if (root && root->childCount() > 0) {
        root->child(0)->setExpanded(true);
        window.tree->setCurrentItem(root->child(0));
    }
    save("-tree");
    window.nb->select(1);
    if (window.files_tree->topLevelItemCount() > 0) {
        window.files_tree->setCurrentItem(window.files_tree->topLevelItem(0));
    }
    save("-files");
    window.nb->select(2);
    window._start_dup_scan();
    if (!QTest::qWaitFor([&] { return !window.dup_stop_btn->isEnabled(); }, 120000)) {
        std::fprintf(stderr, "the duplicate search did not finish\n");
        return 1;
    }
    if (QTreeWidgetItem* group = window.dup_tree->topLevelItem(0)) {
        group->setExpanded(true);
        if (group->childCount() > 0)
            window.dup_tree->setCurrentItem(group->child(0));
    }
    save("-dupes");
    return 0;
}
