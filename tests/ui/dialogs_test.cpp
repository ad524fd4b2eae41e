// The boxes and the folder chooser as the window shows them: buttons of
// plain centred words, the chooser in the window's words, dates and path
// order, and the focus back where it was once they close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/kit/ui_font.h"
#include "app/shell/qt_dialogs.h"
#include "app/shell/ui_seam.h"

using namespace dustora::app;

namespace {

// A window with a button that has the focus, as the window's own buttons
// have when they open a box or the chooser.
struct Opener {
    Opener() : button(new QPushButton("او مجلد محدد", &window)) {
        window.setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton("ابدأ الفحص", &window));
        column->addWidget(button);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }
    QWidget window;
    QPushButton* button;
};

// Runs `look` on the modal dialog once it shows, then closes it.
void when_shown(const std::function<void(QDialog&)>& look) {
    QTimer::singleShot(0, [look] {
        QDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isVisible();
        }));
        if (dialog == nullptr)
            return;
        look(*dialog);
        dialog->reject();
    });
}

}  // namespace

TEST(Dialogs, BoxButtonsArePlainWordsWithRoomAndTheFocusComesBack) {
    Opener opener;
    QtUiSeam seam(&opener.window);
    bool looked = false;
    when_shown([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        ASSERT_EQ(box.buttons().size(), 2);
        for (QAbstractButton* button : box.buttons()) {
            const QString text = button->text();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains('&')) << text.toStdString();
            EXPECT_TRUE(button->icon().isNull()) << text.toStdString();
            // The label's room inside the button holds the whole text.
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(text), room.width())
                << text.toStdString();
        }
        looked = true;
    });
    EXPECT_FALSE(seam.ask_yes_no("تاكيد", "هل تريد حذف العناصر المحددة؟"));
    EXPECT_TRUE(looked);
    // The system activates a window in its own time.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activeWindow() == &opener.window; }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), opener.button);
}

TEST(Dialogs, TheFolderChooserUsesTheWindowsWordsDatesAndPathOrder) {
    QTemporaryDir scratch;
    ASSERT_TRUE(QDir(scratch.path()).mkdir("صور"));
    Opener opener;
    QtUiSeam seam(&opener.window);
    bool looked = false;
    when_shown([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->labelText(QFileDialog::FileName), "المجلد:");
        for (auto* button : chooser->findChildren<QPushButton*>())
            EXPECT_FALSE(button->text().contains('&')) << button->text().toStdString();
        auto* look_in = chooser->findChild<QComboBox*>("lookInCombo");
        ASSERT_NE(look_in, nullptr);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return look_in->layoutDirection() == Qt::LeftToRight; }, 1000))
            << "/tmp/x, not tmp/x/";
        auto* kinds = chooser->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(kinds, nullptr);
        EXPECT_EQ(kinds->itemText(0), "مجلدات");
        auto* list = chooser->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        QModelIndex folder;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                if (list->model()->index(row, 0, root).data().toString() == "صور")
                    folder = list->model()->index(row, 3, root);
            }
            return folder.isValid();
        }));
        const QString date = folder.data().toString();
        const QString plain =
            QFileInfo(scratch.path() + "/صور").lastModified().toString(chooser_date_format());
        EXPECT_EQ(date, ltr_run(plain));
        QTest::qWait(50);
        EXPECT_GE(list->columnWidth(3), list->fontMetrics().horizontalAdvance(date))
            << "the date is whole";
        EXPECT_LE(list->header()->length(), list->viewport()->width()) << "every column in view";
        looked = true;
    });
    EXPECT_EQ(seam.choose_folder("اختر مجلدا للفحص", scratch.path()), std::nullopt);
    EXPECT_TRUE(looked);
    // The system activates a window in its own time.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activeWindow() == &opener.window; }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), opener.button);
}
