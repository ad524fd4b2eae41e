/*
 * Runs on timers inside the application's event loop: a first look one second after installation,
 * then, if a folder is given, repeated looks until its scan ends. The exit code is 0 when the
 * picture was saved and 1 when not.
 */
#include "app/screenshot_hook.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/app.h"
#include "app/btn.h"

namespace dustora::app {

namespace {

void save_and_quit(App& window, const QString& file) {
    const bool saved = window.grab().save(file, "PNG");
    std::printf("%s %s\n", saved ? "screenshot saved:" : "could not save the screenshot:",
                file.toLocal8Bit().constData());
    std::fflush(stdout);
    QApplication::exit(saved ? 0 : 1);
}

// An enabled scan button is the sign of the end, so the scan must have disabled it before the
// first look at 200 ms.
void save_when_scan_ends(App& window, const QString& file) {
    QTimer::singleShot(200, &window, [&window, file] {
        if (window.scan_btn->isEnabled()) {
            save_and_quit(window, file);
        } else {
            // Starts a fresh timer and returns, so a long scan does not deepen the stack.
            save_when_scan_ends(window, file);
        }
    });
}

}  // namespace

void install_screenshot_hook(App& window) {
    const QString file = qEnvironmentVariable("DUSTORA_SCREENSHOT");
    if (file.isEmpty())
        return;
    const QString folder = qEnvironmentVariable("DUSTORA_SCAN");
    QTimer::singleShot(1000, &window, [&window, file, folder] {
        if (folder.isEmpty()) {
            save_and_quit(window, file);
            return;
        }
        window.set_drive_var(folder);
        window._start_scan();
        save_when_scan_ends(window, file);
    });
}

}  // namespace dustora::app
