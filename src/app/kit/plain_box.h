#pragma once

#include <QMessageBox>
#include <QString>

namespace dustora::app {

// Shows a modal message box and returns the button pressed. The box draws its
// text with the direction marks that lay out its paths; screen readers and a
// copy of the box (Ctrl+C) get the plain text.
QMessageBox::StandardButton show_box(
    QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton);

}  // namespace dustora::app
