#include <QDesktopServices>
#include <QFileDialog>
#include <QIcon>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include "app/kit/plain_box.h"
#include "app/shell/program.h"
#include "app/shell/ui_seam.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace dustora::app {

void QtUiSeam::info(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Information, title, text);
}

void QtUiSeam::warning(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Warning, title, text);
}

void QtUiSeam::error(const QString& title, const QString& text) {
    show_box(parent_, QMessageBox::Critical, title, text);
}

bool QtUiSeam::ask_yes_no(const QString& title, const QString& text) {
    return show_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUiSeam::choose_folder(const QString& title, const QString& start) {
    QFileDialog dialog(parent_, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own chooser (where the system has none) makes its widgets as it
    // shows. It is mirrored with the window, but the folder typed in it is a
    // path that reads left to right ("/home", not "home/"), and its buttons
    // mirror their icons over the start of their Arabic texts.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* typed = dialog.findChild<QWidget*>("fileNameEdit"))
            typed->setLayoutDirection(Qt::LeftToRight);
        for (auto* button : dialog.findChildren<QPushButton*>())
            button->setIcon(QIcon());
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> QtUiSeam::choose_open_file(const QString& title, const QString& start,
                                                  const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent_, title, start, filter);
    return file.isEmpty() ? std::nullopt : std::optional(file);
}

std::optional<QString> QtUiSeam::choose_save_file(const QString& title, const QString& suggested,
                                                  const QString& filter) {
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
    const QVariant value = QSettings(APP_NAME, APP_NAME).value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

void QtUiSeam::remember(const QString& key, const QString& value) {
    QSettings(APP_NAME, APP_NAME).setValue(key, value);
}

}  // namespace dustora::app
