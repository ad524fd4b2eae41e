#include "app/shell/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QTreeView>

#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

// The column of Qt's file list that holds the modification date.
constexpr int date_column = 3;

// A button's text without its keyboard mark ("&نعم" -> "نعم"; "&&" stays "&").
QString without_mnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// The file list's dates in the window's own format, read left to right.
class WindowDates : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == date_column && role == Qt::DisplayRole) {
            const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
            if (files != nullptr) {
                const QDateTime when = files->lastModified(mapToSource(index));
                return when.isValid() ? ltr_run(when.toString(chooser_date_format())) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Draws the chooser's "look in" field with its path laid out left to right
// in path order: Qt draws it in the dialog's direction, the leading slash at
// the far end ("tmp/x/").
class PathInField : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QComboBox*>(watched);
        if (field == nullptr || event->type() != QEvent::Paint)
            return QObject::eventFilter(watched, event);
        QStylePainter painter(field);
        QStyleOptionComboBox option;
        option.initFrom(field);
        option.editable = field->isEditable();
        option.frame = field->hasFrame();
        option.currentText = field->currentText();
        option.currentIcon = field->itemIcon(field->currentIndex());
        option.iconSize = field->iconSize();
        option.subControls = QStyle::SC_All;
        const QRect text_room = field->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, field);
        // Isolated left to right: the style draws it in a right-to-left line.
        option.currentText = ltr_run(elided_path(option.currentText, option.fontMetrics,
                                                 text_room.width() - option.iconSize.width() - 4));
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }
};

}  // namespace

void plain_box_buttons(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
        button->setIcon(QIcon());
        button->setText(without_mnemonic(button->text()));
    }
}

QString chooser_date_format() {
    return "yyyy-MM-dd HH:mm";
}

void fit_folder_chooser(QFileDialog& dialog) {
    dialog.setLabelText(QFileDialog::FileName, "المجلد:");
    dialog.setLabelText(QFileDialog::FileType, "النوع:");
    // Without keyboard marks, which split the joined letters.
    dialog.setLabelText(QFileDialog::Accept, "اختر");
    dialog.setLabelText(QFileDialog::Reject, "الغاء");
    dialog.setProxyModel(new WindowDates(&dialog));
    // Qt's chooser makes some of its widgets as it shows.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // A folder typed or shown is a path: it reads left to right
        // ("/home", not "home/").
        for (const char* path_field : {"fileNameEdit", "lookInCombo"}) {
            if (auto* field = dialog.findChild<QWidget*>(path_field))
                field->setLayoutDirection(Qt::LeftToRight);
        }
        if (auto* look_in = dialog.findChild<QComboBox*>("lookInCombo"))
            look_in->installEventFilter(new PathInField(look_in));
        if (auto* kinds = dialog.findChild<QComboBox*>("fileTypeCombo");
            kinds && kinds->count() > 0)
            kinds->setItemText(0, "مجلدات");
        // Mirrored with the window, the buttons would draw their icons over
        // the start of their Arabic texts.
        for (auto* button : dialog.findChildren<QPushButton*>())
            button->setIcon(QIcon());
        // Every column whole in view, the names taking what the others leave.
        if (auto* list = dialog.findChild<QTreeView*>("treeView")) {
            QHeaderView* header = list->header();
            header->setStretchLastSection(false);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    });
}

FocusReturn::FocusReturn() : focused_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    if (focused_.isNull())
        return;
    focused_->activateWindow();
    focused_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace dustora::app
