/*
 * Runs the tests without a display: the platform must be set before QApplication, which reads it
 * when built.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/shell/qt_arabic.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    dustora::app::install_qt_arabic(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
