#include "app/kit/plain_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

#include "app/kit/own_accessible.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

class PlainBox : public QMessageBox {
  public:
    PlainBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
             StandardButtons buttons);

  protected:
    // Ctrl+C copies the box whole, as Qt does only on Windows and with the
    // marks it draws: the title, the text and the buttons between lines.
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Copy)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        const QString line = "---------------------------\n";
        QString buttons_text;
        for (const QAbstractButton* button : buttons())
            buttons_text += button->text().replace('&', QString()) + "   ";
        QGuiApplication::clipboard()->setText(without_marks(line + windowTitle() + "\n" + line +
                                                            text() + "\n" + line + buttons_text +
                                                            "\n" + line));
    }
};

// An alert named by its title, its text the box's plain text.
class PlainBoxAccessible : public QAccessibleWidget {
  public:
    explicit PlainBoxAccessible(PlainBox* box)
        : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QMessageBox*>(widget());
        if (t == QAccessible::Name)
            return box->windowTitle();
        if (t == QAccessible::Value || t == QAccessible::Description)
            return without_marks(box->text());
        return QAccessibleWidget::text(t);
    }
};

PlainBox::PlainBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                   StandardButtons buttons)
    : QMessageBox(icon, title, text, buttons, parent) {
    own_accessible<PlainBox, PlainBoxAccessible>(this);
    // The label that draws the text is heard as the plain text.
    if (auto* label = findChild<QLabel*>("qt_msgbox_label"))
        label->setAccessibleName(without_marks(text));
}

}  // namespace

std::unique_ptr<QMessageBox> plain_box(QWidget* parent, QMessageBox::Icon icon,
                                       const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons) {
    return std::make_unique<PlainBox>(parent, icon, title, text, buttons);
}

}  // namespace dustora::app
