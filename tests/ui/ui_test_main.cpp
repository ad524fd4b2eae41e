/*
 * Runs the GoogleTest tests inside one right-to-left QApplication, with Qt's Arabic texts
 * installed first.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/shell/qt_arabic.h"
#include "fixture_tree.h"

int main(int argc, char** argv) {
#ifndef _WIN32
    dustora::testing::hide_roots_trash_folders();
#endif
    // The QApplication constructor picks the platform, so set later this would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    dustora::app::install_qt_arabic(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
