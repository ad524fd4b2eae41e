// What a screen reader hears of the window's controls: drop-downs with their
// choice, boxes and texts without the marks that lay them out, the about
// box's links and update result.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/app.h"
#include "app/kit/announced_label.h"
#include "app/kit/btn.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/plain_text_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/shell/ui_seam.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "heard_events.h"

using namespace dustora::app;
using dustora::testing::FixtureTree;
using dustora::testing::HeardEvents;
using dustora::testing::MiB;
using dustora::testing::TestWindow;

namespace {

// Qt keeps these interfaces in its own cache and removes one when its object is destroyed, so
// callers must not delete what they get or use it after the widget is gone.
QAccessibleInterface* heard(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Runs one scan of the folder already set in the drive field, and lets Qt events run until the
// scan button is enabled again or 20 seconds pass.
bool scan(App& app) {
    app._start_scan();
    return QTest::qWaitFor([&] { return app.scan_btn->isEnabled(); }, 20000);
}

}  // namespace

TEST(ScreenReader, WithoutMarksGivesThePlainText) {
    // Direction marks, isolates, embeddings and zero-width characters are removed without leaving
    // a gap. The three kinds of no-break space in the fourth case are treated differently: each
    // becomes an ordinary space, or the words around it would run together. Text with no marks
    // comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("\u2066-213.0 MB\u2069"), "-213.0 MB"},
        {QString::fromUtf8("\u200f\u202a/\u2060\u200etmp/\u200eملف\u202c"), "/tmp/ملف"},
        {QString::fromUtf8("\u2067اسم\u2069 \u061cو\u200bنص\ufeff"), "اسم ونص"},
        {QString::fromUtf8("الأرشيف\u00a0الكامل\u202f1\u2007MB"), "الأرشيف الكامل 1 MB"},
        {"plain", "plain"},
    };
    for (const auto& [marked, plain] : cases)
        EXPECT_EQ(without_marks(marked), plain) << marked.toStdString();
    // The label and the value are joined by an Arabic comma, with the marks taken out of the
    // value. An empty value gives the label alone, with no comma left hanging.
    EXPECT_EQ(labelled_value("الحجم", QString::fromUtf8("\u20661 MB\u2069")), "الحجم، 1 MB");
    EXPECT_EQ(labelled_value("قارن مع", {}), "قارن مع");
}

TEST(ScreenReader, EveryDropDownIsHeardWithItsChoiceAndAnnouncesAChange) {
    FixtureTree t;
    t.file("مستندات/تقرير سنوي.pdf", 6 * MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.set_drive_var(display_path(t.root()));
    // Two scans of one folder, so there is an earlier scan to compare with.
    ASSERT_TRUE(scan(w.app));
    t.file("صور/البحر.jpg", 2 * MiB);
    ASSERT_TRUE(scan(w.app));
    QComboBox* earlier = nullptr;
    for (QComboBox* combo : w.app.findChildren<QComboBox*>())
        if (combo->accessibleName() == "قارن مع")
            earlier = combo;
    ASSERT_NE(earlier, nullptr);
    // The list is waited for separately, as the end of the scan does not promise that it is
    // filled. Two scans leave exactly one earlier scan to choose.
    ASSERT_TRUE(QTest::qWaitFor([&] { return earlier->count() == 1; }, 10000));
    EXPECT_EQ(heard(w.app.dup_min_combo)->text(QAccessible::Name), "الحد الادنى للحجم، 1 MB");
    HeardEvents events;
    // Each label once but the size kind's, which the folder tree and the
    // largest files both offer.
    const std::pair<QString, int> labels[] = {
        {"القرص او المجلد", 1},   {"الحجم", 2},   {"اعرض", 1},
        {"الحد الادنى للحجم", 1}, {"التحديد", 1}, {"قارن مع", 1}};
    const auto combos = dustora::testing::kit_children<LabelledCombo>(&w.app);
    for (const auto& [label, times] : labels) {
        int found = 0;
        for (LabelledCombo* combo : combos) {
            if (combo->accessibleName() != label)
                continue;
            ++found;
            QAccessibleInterface* shown = heard(combo);
            EXPECT_EQ(shown->role(), QAccessible::ComboBox);
            const QString value = shown->text(QAccessible::Value);
            EXPECT_FALSE(value.isEmpty()) << label.toStdString();
            EXPECT_EQ(shown->text(QAccessible::Name), label + "، " + value);
            // An editable drop-down is the drive field, whose text is checked on its own at the
            // end of this test.
            if (combo->isEditable())
                continue;
            // The list of earlier scans has a single entry here; the others must offer at least
            // two.
            ASSERT_GE(combo->count(), label == "قارن مع" ? 1 : 2) << label.toStdString();
            EXPECT_EQ(value, without_marks(combo->currentText()));
            // With one entry there is no other choice to switch to, so the change below cannot be
            // tried.
            if (combo->count() < 2)
                continue;
            // Its choice is its last child, focused with the drop-down.
            QAccessibleInterface* choice = shown->child(shown->childCount() - 1);
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->role(), QAccessible::ListItem);
            EXPECT_EQ(choice->text(QAccessible::Name), value);
            // A reader moves between the two in both directions, so the child's index and its
            // parent must agree with the way it was reached.
            EXPECT_EQ(shown->indexOfChild(choice), shown->childCount() - 1);
            EXPECT_EQ(choice->parent(), shown);
            combo->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(choice->state().focused);
            // The id is kept instead of the pointer, because a change of choice removes this
            // interface. Looking the id up later gives null when it is gone, without touching
            // freed memory.
            const QAccessible::Id first = QAccessible::uniqueId(choice);
            // A new choice: the name changes, and the focus goes to it.
            events.clear();
            // Picks an entry that differs from the current one and exists, since there are at
            // least two: 0 becomes 1, anything else becomes 0.
            const int other = combo->currentIndex() == 0 ? 1 : 0;
            combo->setCurrentIndex(other);
            EXPECT_EQ(shown->text(QAccessible::Name),
                      label + "، " + without_marks(combo->itemText(other)));
            // A new item, which a reader has not the focus on yet.
            QAccessibleInterface* chosen = shown->child(shown->childCount() - 1);
            EXPECT_NE(QAccessible::uniqueId(chosen), first);
            EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr) << "the old one is gone";
            EXPECT_EQ(chosen->text(QAccessible::Name), without_marks(combo->itemText(other)));
            // Exactly one event of each kind: none would leave the change unheard, and two would
            // have it read twice. The focus event names the child index of the new choice, not the
            // drop-down itself.
            EXPECT_EQ(events.count(combo, QAccessible::NameChanged), 1) << label.toStdString();
            EXPECT_EQ(events.count(combo, QAccessible::Focus, shown->childCount() - 1), 1)
                << label.toStdString();
        }
        EXPECT_EQ(found, times) << label.toStdString();
    }

    // The drive field takes the drop-down's focus: both say the whole path,
    // and the field announces a new one.
    const QString path = "/home/سارة/مستندات/صور الرحلة الصيفية/البحر";
    events.clear();
    w.app.set_drive_var(path);
    // The line edit is a separate accessible object inside the drop-down, so it needs the label
    // and the value of its own.
    for (QWidget* named : {static_cast<QWidget*>(w.app.drive_combo),
                           static_cast<QWidget*>(w.app.drive_combo->lineEdit())}) {
        EXPECT_EQ(heard(named)->text(QAccessible::Value), path);
        EXPECT_EQ(heard(named)->text(QAccessible::Name), "القرص او المجلد، " + path);
    }
    EXPECT_EQ(events.count(w.app.drive_combo->lineEdit(), QAccessible::NameChanged), 1);
}

TEST(ScreenReader, ABoxIsHeardAndCopiedAsPlainText) {
    QWidget parent;
    parent.show();
    // The real seam, not the fake one of the other tests, so an actual message box opens.
    QtUiSeam ui(&parent);
    const std::string path = "/tmp/تقارير/التقرير السنوي.pdf";
    const QString text = "سيتم حذف:\n" + box_path(path);
    // Makes sure the text does carry marks; otherwise the comparisons below would pass without
    // testing their removal.
    ASSERT_NE(text, without_marks(text));
    const QString plain = without_marks(text);
    QStringList names;
    QString copied;
    bool answered = false;
    // Queued before the box opens, because ask_yes_no blocks until it is answered. The timer fires
    // inside the box's own event loop and does its work there.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no box";
        QAccessibleInterface* shown = heard(box);
        EXPECT_EQ(shown->role(), QAccessible::AlertMessage);
        EXPECT_EQ(shown->text(QAccessible::Name), "تأكيد");
        // Collected now and compared after the box has closed, as its widgets exist only while it
        // is open.
        names << shown->text(QAccessible::Value) << shown->text(QAccessible::Description);
        for (QLabel* label : box->findChildren<QLabel*>())
            names << heard(label)->text(QAccessible::Name);
        // Ctrl+C in a message box copies its text, which is the path a user takes to paste a file
        // name elsewhere.
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        // Closes the box. Without it ask_yes_no would not return and the test would hang.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answered = ui.ask_yes_no("تأكيد", text);
    EXPECT_FALSE(answered) << "Escape answers no";
    // One of the heard texts must be the whole message exactly. The copied text is only searched
    // for it, since a message box also copies its title and buttons.
    EXPECT_TRUE(names.contains(plain)) << names.join(" | ").toStdString();
    for (const QString& name : names)
        EXPECT_EQ(name, without_marks(name)) << name.toStdString();
    EXPECT_TRUE(copied.contains(plain)) << copied.toStdString();
    EXPECT_EQ(copied, without_marks(copied));
    EXPECT_TRUE(copied.contains("/tmp/تقارير/التقرير السنوي.pdf")) << copied.toStdString();
}

TEST(ScreenReader, AMarkedTextIsReadAndCopiedPlainAtTheRightOffsets) {
    PlainTextView view(nullptr);
    view.setReadOnly(true);
    const QString path = path_text("/home/سارة/صور الرحلة/البحر.jpg");
    view.append(ltr_run(path));
    // The no-break spaces keep the size on one line on screen, and must be heard and copied as
    // ordinary spaces. Each append starts a new paragraph, which reads as one line break.
    view.append(natural_run("البحر.jpg") + "\u00a0" + "7\u00a0MB");
    view.show();
    QAccessibleTextInterface* text = heard(&view)->textInterface();
    ASSERT_NE(text, nullptr);
    const QString plain = "/home/سارة/صور الرحلة/البحر.jpg\nالبحر.jpg 7 MB";
    // The count leaves out the marks that the document holds, so a reader stepping from 0 to the
    // count meets visible characters only.
    EXPECT_EQ(text->characterCount(), plain.size());
    EXPECT_EQ(text->text(0, text->characterCount()), plain);
    EXPECT_EQ(heard(&view)->text(QAccessible::Value), plain);
    // An offset a reader gives names the same character in the document.
    const int second = static_cast<int>(plain.indexOf('\n')) + 1;
    text->setCursorPosition(second);
    EXPECT_EQ(text->cursorPosition(), second);
    // The document's own position also counts the marks before it and so differs from the reader's
    // offset. Comparing the character proves that the offset was translated to the right place,
    // the first letter of the second line.
    EXPECT_EQ(view.document()->characterAt(view.textCursor().position()), QChar(u'ا'));
    // The name is 9 characters long, five Arabic letters and ".jpg", so this selects the file name
    // and stops before the space.
    text->setSelection(0, second, second + 9);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    // The selection comes back in the reader's offsets, the same pair that was set, and not in
    // document positions.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(second, second + 9));
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "البحر.jpg");
    // Selecting everything takes in the path, the paragraph break and the no-break spaces, so the
    // copy has to clean all of them at once.
    text->setSelection(0, 0, text->characterCount());
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), plain);
}

TEST(ScreenReader, TheAboutBoxHasLinksAnAnnouncedResultAndAWholeNote) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app._show_license();
    QDialog* dialog = w.app._license_win;
    ASSERT_NE(dialog, nullptr);
    QStringList links;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        QAccessibleInterface* shown = heard(label);
        // Labels that are not links are skipped here; the second pass below reads every label.
        if (shown->role() != QAccessible::Link)
            continue;
        links << shown->text(QAccessible::Name);
        // A reader presses a link as a click does.
        ASSERT_NE(shown->actionInterface(), nullptr);
        // Counted before the press so that each link must open exactly one address, whatever the
        // earlier ones added.
        const std::size_t opened = w.ui->links.size();
        shown->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(w.ui->links.size(), opened + 1) << label->text().toStdString();
    }
    // Compared as a list, so the order in the box and the total number of links are fixed too.
    EXPECT_EQ(
        links,
        (QStringList{"الموقع dustora-app.github.io", QString("البريد ") + dustora::CONTACT_EMAIL,
                     "المصدر github.com/dustora-app/dustora", "رخصة البرنامج MIT License"}));
    QStringList names;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        names << heard(label)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("تطوير البرنامج متاح للمستخدمين حصرا عبر GitHub"))
        << names.join(" | ").toStdString();

    HeardEvents events;
    // Answers the update check with no response at all, as when there is no connection, so the
    // test needs no network and its outcome is known.
    w.app.release_fetch = [](const std::string&, int) {
        return std::optional<dustora::updater::HttpResponse>();
    };
    // The button is found by its visible text, so changing that text means changing it here.
    Btn* check = nullptr;
    for (Btn* b : dialog->findChildren<Btn*>())
        if (b->text() == "فحص التحديثات")
            check = b;
    ASSERT_NE(check, nullptr);
    check->click();
    // The button is off while the check runs, and its return marks the outcome as shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }, 5000));
    const auto results = dustora::testing::kit_children<AnnouncedLabel>(dialog);
    ASSERT_EQ(results.size(), 1u);
    AnnouncedLabel* result = results.front();
    EXPECT_EQ(heard(result)->role(), QAccessible::Notification);
    EXPECT_EQ(heard(result)->text(QAccessible::Name), "تعذر الاتصال، تاكد من الانترنت");
    EXPECT_EQ(result->announced(), "تعذر الاتصال، تاكد من الانترنت");
    // The ObjectShow event is what makes a reader speak the result. Listening began before the
    // click, so a second announcement of the same outcome would be counted.
    EXPECT_EQ(events.count(result, QAccessible::ObjectShow), 1) << "the outcome, once";
}
