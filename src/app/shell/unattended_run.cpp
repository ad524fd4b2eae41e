/*
 * Runs the window without a user, driven by environment variables, and ends the program with an
 * exit code that tells whether the requested files were written. One second after installation a
 * timer either writes the outputs at once or starts a scan, then checks the scan button every 200
 * ms until it is enabled again. The timers belong to the window, so they stop if it is destroyed.
 */
#include "app/shell/unattended_run.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "app/app.h"
#include "app/kit/btn.h"

namespace dustora::app {

namespace {

struct Outputs {
    QString screenshot;
    QString status_file;
};

bool save_status(const App& window, const QString& file) {
    QFile out(file);
    // write gives -1 on failure and 0 for an empty text, so an empty status still counts as
    // written.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(window.status->text().toUtf8()) >= 0;
}

bool save_screenshot(App& window, const QString& file) {
    const bool saved = window.grab().save(file, "PNG");
    std::printf("%s %s\n", saved ? "screenshot saved:" : "could not save the screenshot:",
                file.toLocal8Bit().constData());
    // Output to a pipe or file is buffered, so the line is pushed out at once for whoever reads
    // it.
    std::fflush(stdout);
    return saved;
}

void write_and_quit(App& window, const Outputs& outputs) {
    bool written = true;
    if (!outputs.status_file.isEmpty())
        written = save_status(window, outputs.status_file) && written;
    if (!outputs.screenshot.isEmpty())
        written = save_screenshot(window, outputs.screenshot) && written;
    QApplication::exit(written ? 0 : 1);
}

void write_when_scan_ends(App& window, const Outputs& outputs) {
    // Each check arms the next one, which leaves the event loop free in between; outputs is copied
    // because the caller's object is gone by the time the timer fires.
    QTimer::singleShot(200, &window, [&window, outputs] {
        if (window.scan_btn->isEnabled()) {
            write_and_quit(window, outputs);
        } else {
            write_when_scan_ends(window, outputs);
        }
    });
}

}  // namespace

void install_unattended_run(App& window) {
    const Outputs outputs{qEnvironmentVariable("DUSTORA_SCREENSHOT"),
                          qEnvironmentVariable("DUSTORA_STATUS_FILE")};
    // DUSTORA_SCAN alone starts nothing: at least one output must be asked for.
    if (outputs.screenshot.isEmpty() && outputs.status_file.isEmpty())
        return;
    const QString folder = qEnvironmentVariable("DUSTORA_SCAN");
    QTimer::singleShot(1000, &window, [&window, outputs, folder] {
        if (folder.isEmpty()) {
            write_and_quit(window, outputs);
            return;
        }
        window.set_drive_var(folder);
        window._start_scan();
        write_when_scan_ends(window, outputs);
    });
}

}  // namespace dustora::app
