/*
 * Carries out the program's dialogs and its requests to the desktop through Qt and the platform
 * layer. The dialogs are modal to parent_ and return only once the user has closed them.
 */
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/ui_seam.h"
#include "platform/platform.h"

namespace dustora::app {

void QtUiSeam::info(const QString& title, const QString& text) {
    QMessageBox::information(parent_, title, text);
}

void QtUiSeam::warning(const QString& title, const QString& text) {
    QMessageBox::warning(parent_, title, text);
}

void QtUiSeam::error(const QString& title, const QString& text) {
    QMessageBox::critical(parent_, title, text);
}

bool QtUiSeam::ask_yes_no(const QString& title, const QString& text) {
    // No is the default button, so pressing Enter declines, and closing the box counts as No too.
    return QMessageBox::warning(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUiSeam::choose_folder(const QString& title, const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(parent_, title, start);
    // A cancelled chooser gives an empty string, which becomes nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<std::string> QtUiSeam::open_location(const std::string& path) {
    return platform::show_in_file_manager(path);
}

std::optional<std::string> QtUiSeam::open_recycle_bin() {
    return platform::show_recycle_bin(platform::current_environment());
}

// The returned string is the failure message, so nullopt means the link was handed to the desktop,
// not that the page loaded.
std::optional<std::string> QtUiSeam::open_link(const std::string& url) {
    if (QDesktopServices::openUrl(QUrl(QString::fromStdString(url))))
        return std::nullopt;
    return "لا يوجد برنامج يفتح هذا الرابط";
}

}  // namespace dustora::app
