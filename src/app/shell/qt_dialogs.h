#pragma once

#include <QPointer>
#include <QString>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace dustora::app {

// A box's buttons as plain centred words: without the icons some styles set
// beside them (under the window's style sheet a right-to-left button draws
// its text over the icon, its first letter cut off) and without the
// keyboard marks, whose underline splits joined Arabic letters. Tab, Enter
// and Escape still reach them.
void plain_box_buttons(QMessageBox& box);

// Qt's own folder chooser in the window's words and ways: paths read left
// to right in path order, the modification dates in the window's format
// and whole, the folder named as the window names it.
void fit_folder_chooser(QFileDialog& dialog);

// The text of a modification date in the chooser, as the window writes dates.
QString chooser_date_format();

// Gives the focus back where it was, its window active again, when a box or
// chooser closes: some systems (Wine among them) leave no window active after
// a modal dialog, and keys then reach nothing.
class FocusReturn {
  public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

  private:
    QPointer<QWidget> focused_;
};

}  // namespace dustora::app
