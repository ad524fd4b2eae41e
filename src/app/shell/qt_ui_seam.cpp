/*
 * Puts the window's questions and its calls to the system behind one interface, using Qt and the
 * platform layer. The four message methods all go through one helper that builds a modal box, runs
 * it and returns the button pressed, while the choosers run their own dialogs. Both kinds block
 * the caller until the user answers, then hand the focus back. A cancelled chooser yields nothing,
 * whereas for the methods that open something, nothing means success and a text is the failure.
 */
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#include "app/kit/plain_box.h"
#include "app/shell/program.h"
#include "app/shell/qt_dialogs.h"
#include "app/shell/ui_seam.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace dustora::app {

namespace {

// A box of the window with its buttons as plain words; the answer pressed.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton chosen) {
    // Declared before the box so that it is destroyed after it: the focus widget is noted before
    // the box takes the focus, and gets it back once the box has closed.
    const FocusReturn back;
    const auto box = plain_box(parent, icon, title, text, buttons);
    box->setDefaultButton(chosen);
    plain_box_buttons(*box);
    box->exec();
    return box->standardButton(box->clickedButton());
}

}  // namespace

void QtUiSeam::info(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUiSeam::warning(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUiSeam::error(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUiSeam::ask_yes_no(const QString& title, const QString& text) {
    // No is the default button, so Enter pressed without reading declines, and only an explicit
    // Yes returns true.
    return show_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUiSeam::choose_folder(const QString& title, const QString& start) {
    const FocusReturn back;
    QFileDialog dialog(parent_, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fit_folder_chooser(dialog);
    // Accepting with an empty selection counts as cancelling, which also keeps front() from being
    // called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> QtUiSeam::choose_open_file(const QString& title, const QString& start,
                                                  const QString& filter) {
    const FocusReturn back;
    const QString file = QFileDialog::getOpenFileName(parent_, title, start, filter);
    // Qt reports a cancelled dialog as an empty name, turned here into nothing.
    return file.isEmpty() ? std::nullopt : std::optional(file);
}

std::optional<QString> QtUiSeam::choose_save_file(const QString& title, const QString& suggested,
                                                  const QString& filter) {
    const FocusReturn back;
    const QString file = QFileDialog::getSaveFileName(parent_, title, suggested, filter);
    return file.isEmpty() ? std::nullopt : std::optional(file);
}

std::optional<std::string> QtUiSeam::open_location(const std::string& path) {
    return platform::show_in_file_manager(path);
}

std::optional<std::string> QtUiSeam::open_recycle_bin() {
    return platform::show_recycle_bin(platform::current_environment());
}

std::optional<std::string> QtUiSeam::open_link(const std::string& url) {
    if (QDesktopServices::openUrl(QUrl(QString::fromStdString(url))))
        return std::nullopt;
    return "لا يوجد برنامج يفتح هذا الرابط";
}

std::optional<QString> QtUiSeam::remembered(const QString& key) {
    // An invalid variant means no value is stored under the key, which differs from a stored text
    // that happens to be empty.
    const QVariant value = QSettings(APP_NAME, APP_NAME).value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

void QtUiSeam::remember(const QString& key, const QString& value) {
    QSettings(APP_NAME, APP_NAME).setValue(key, value);
}

platform::ElevatedRun QtUiSeam::run_elevated_reader(const std::vector<std::string>& arguments,
                                                    const StopFlag& stop) {
    // Qt gives the folder with forward slashes, so the whole path is converted to the system's
    // separators before it is passed on.
    const QString program = QCoreApplication::applicationDirPath() + "/dustora-cli.exe";
    return platform::run_elevated(QDir::toNativeSeparators(program).toStdString(), arguments, stop);
}

}  // namespace dustora::app
