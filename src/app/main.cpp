#include <QApplication>

#include "app/app.h"
#include "app/shell/qt_arabic.h"
#include "app/shell/unattended_run.h"
#include "platform/shell.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    dustora::platform::enable_dpi_awareness();
    dustora::platform::set_app_user_model_id("korvanth.Dustora");
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setApplicationName(dustora::app::APP_NAME);
    QApplication::setApplicationVersion(dustora::app::APP_VERSION);
    dustora::app::install_qt_arabic(application);

    dustora::app::App window;
    window.show();
    dustora::app::install_unattended_run(window);
    // Closing the window ends the program at once: a release check still
    // waiting on the network, or a cleaning worker, is not waited for (Qt
    // would otherwise keep running while the network is in use).
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application,
                     &QCoreApplication::quit);
    dustora::platform::end_process(QApplication::exec());
}
