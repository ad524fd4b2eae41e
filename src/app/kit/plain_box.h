#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

namespace dustora::app {

// A message box that draws its text with the direction marks that lay out
// its paths, while screen readers and a copy of it (Ctrl+C) get the plain
// text.
std::unique_ptr<QMessageBox> plain_box(QWidget* parent, QMessageBox::Icon icon,
                                       const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons);

}  // namespace dustora::app
