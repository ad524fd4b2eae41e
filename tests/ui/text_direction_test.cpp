// How a path or a name is drawn: a path in path order whatever the script of
// its folders, a name in the direction of its own letters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <vector>

#include "app/kit/elided_label.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;

namespace {

// The left-to-right mark has no width but counts as a left-to-right letter, so the names on both
// sides of a separator keep their order.
const QChar lrm(0x200E);

// A name embedded right to left.
QString rtl(const QString& name) {
    // The closing character ends the embedding, so that it does not reach into the next name of
    // the path.
    return QChar(0x202B) + name + QChar(0x202C);
}

}  // namespace

TEST(TextDirection, APathGetsAMarkAfterEachSeparator) {
    // Each separator gets a mark, and a right-to-left name is also wrapped whole, with its digits
    // and its extension. A path without a separator stays as it is, and a byte that is not valid
    // UTF-8 shows as U+FFFD. In the wanted texts the first arg fills each %1, and the second call
    // fills the places that remain.
    const std::pair<std::string, QString> cases[] = {
        {"/home/u/مستندات/تقارير 2024/التقرير السنوي.pdf",
         QString("/%1home/%1u/%1%2/%1%3/%1%4")
             .arg(lrm)
             .arg(rtl("مستندات"), rtl("تقارير 2024"), rtl("التقرير السنوي.pdf"))},
        {"C:\\Users\\u\\مستندات\\a.txt",
         QString("C:\\%1Users\\%1u\\%1%2\\%1a.txt").arg(lrm).arg(rtl("مستندات"))},
        {"relative", "relative"},
        {"/", QString("/%1").arg(lrm)},
        {"/data/\xff.bin", QString("/%1data/%1\uFFFD.bin").arg(lrm)},
    };
    for (const auto& [path, want] : cases)
        EXPECT_EQ(path_text(path), want) << path;
}

TEST(TextDirection, ANameReadsInTheDirectionOfItsFirstLetter) {
    // Digits have no direction of their own, so "2024 تقارير" goes by the letter after them. Text
    // without letters, or empty, falls back to left to right.
    const std::pair<QString, Qt::LayoutDirection> cases[] = {
        {"تقارير 2024", Qt::RightToLeft}, {"2024 تقارير", Qt::RightToLeft},
        {"cache", Qt::LeftToRight},       {"cache مؤقت", Qt::LeftToRight},
        {"2024", Qt::LeftToRight},        {"", Qt::LeftToRight},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(natural_direction(text), want) << text.toStdString();
}

TEST(TextDirection, CellsDrawPathsInPathOrderAndNamesInTheirOwnDirection) {
    // The views lay out right to left: a left-to-right text is embedded as
    // one run, anything else reads right to left as it is.
    const auto ltr = [](const QString& text) { return QChar(0x202A) + text + QChar(0x202C); };
    const std::pair<QString, QString> cases[] = {
        {"تقارير 2024", "تقارير 2024"},
        {"cache", ltr("cache")},
        {"30.0 MB", ltr("30.0 MB")},
        {"###------- 30%", "###------- 30%"},
        {"-", "-"},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(cell_display(text, false), want) << text.toStdString();
    EXPECT_EQ(cell_display("/u/مستندات/a.pdf", true),
              ltr(QString("/%1u/%1%2/%1a.pdf").arg(lrm).arg(rtl("مستندات"))));
}

namespace {

// Where each character of `text` stands once `shown` (text with its marks)
// is laid out on a right-to-left line, as the views and boxes lay out.
std::vector<double> places(const QString& text, const QString& shown) {
    QTextLayout layout(shown, ui_font(10));
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    std::vector<double> at;
    for (qsizetype i = 0, j = 0; i < text.size(); ++i, ++j) {
        j = shown.indexOf(text[i], j);
        at.push_back(line.cursorToX(static_cast<int>(j)));
    }
    return at;
}

}  // namespace

TEST(TextDirection, AMixedNameKeepsItsPartsInOrderInACellAndInAPath) {
    // "setup-", the Arabic word and "-1.2.3.exe" from left to right: the
    // version is never drawn beside the Arabic word's start.
    const QString name = "setup-برنامج-1.2.3.exe";
    const QString path = "/d/" + name;
    const std::pair<QString, QString> shown[] = {
        {name, cell_display(name, false)},
        {path, cell_display(path, true)},
        {path, box_path(path.toStdString())},
    };
    for (const auto& [text, drawn] : shown) {
        const std::vector<double> at = places(text, drawn);
        const qsizetype word = text.indexOf("برنامج");
        const qsizetype version = text.indexOf("1.2.3");
        const qsizetype setup = text.indexOf("setup");
        for (qsizetype i = word; i < word + 6; ++i) {
            EXPECT_LT(at[static_cast<std::size_t>(setup)], at[static_cast<std::size_t>(i)])
                << text.toStdString();
            EXPECT_LT(at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(version)])
                << text.toStdString();
        }
        EXPECT_EQ(without_marks(drawn).remove(QChar(0x2060)), text);
    }
}

TEST(TextDirection, TheDetailsHeadingKeepsAMixedNamesPartsInOrder) {
    // A file that need not exist (the Windows fixture does not write such
    // names as they are): its details still name it.
    const std::string file = "setup-برنامج-1.2.3.exe";
    const QString name = QString::fromStdString(file);
    dustora::testing::FixtureTree t;
    dustora::scan::ScanResult r;
    r.dir_sizes = {{t.root(), 0}};
    dustora::testing::TestWindow w;
    w.app.current_root = t.root();
    w.app.result = r;
    w.app._show_details_for(t.root() + "/" + file);
    QString heading;
    for (QTextBlock block = w.app.details->document()->begin(); block.isValid();
         block = block.next()) {
        if (without_marks(block.text()) == name) {
            heading = block.text();
            break;
        }
    }
    ASSERT_FALSE(heading.isEmpty());
    const std::vector<double> at = places(name, heading);
    const qsizetype word = name.indexOf("برنامج");
    for (qsizetype i = word; i < word + 6; ++i)
        EXPECT_LT(at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(name.indexOf("1"))]);
}

TEST(TextDirection, AShortenedSentenceLeavesOutWholeWords) {
    const QString sentence =
        "وجد 1,234 مجموعة مكررة في المجلدات المختارة كلها، توفير محتمل 92.6 ميغابايت";
    const QStringList words = sentence.split(' ');
    ElidedLabel label(sentence);
    label.setFont(ui_font(10));
    const int whole = label.fontMetrics().horizontalAdvance(sentence);
    for (const int percent : {90, 70, 50, 35}) {
        label.resize(whole * percent / 100, 30);
        const QString shown = label.shown_text();
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
        const QStringList parts = shown.split(' ');
        ASSERT_GE(parts.size(), 3) << percent;
        EXPECT_EQ(parts.front(), words.front()) << shown.toStdString();
        EXPECT_EQ(parts.back(), words.back()) << shown.toStdString();
        EXPECT_EQ(parts.count(QString(QChar(0x2026))), 1) << shown.toStdString();
        for (const QString& part : parts)
            EXPECT_TRUE(part == QChar(0x2026) || words.contains(part)) << shown.toStdString();
    }
}

TEST(TextDirection, ADropDownDrawsASizeInNaturalOrder) {
    // The box draws "1 MB" as a plain drop-down draws the size isolated left
    // to right (the bare text draws as "MB 1" where the style lays the label
    // out right to left).
    const auto picture = [](QComboBox& box, const QString& item) {
        box.setLayoutDirection(Qt::RightToLeft);
        box.addItem(item);
        box.resize(160, 30);
        return box.grab().toImage();
    };
    LabelledCombo labelled(nullptr, "الحد الادنى للحجم");
    const QImage drawn = picture(labelled, "1 MB");
    QComboBox plain;
    const QImage isolated = picture(plain, natural_run("1 MB"));
    EXPECT_EQ(drawn, isolated);
    EXPECT_EQ(labelled.currentText(), "1 MB") << "the choice itself stays plain";
}

TEST(TextDirection, ALongPathLosesNamesFromItsMiddleAndKeepsItsFileName) {
    const QFontMetrics metrics(ui_font(10));
    const QString name = "درس البرمجة ١.mkv";
    const QString path = "/home/user/الفيديوهات/الدورات/البرمجة المتقدمة/" + name;
    // Widths are measured with the font in use rather than written as numbers, so the cases hold
    // whatever font the machine has.
    const int whole = metrics.horizontalAdvance(path_marks(path));
    const int name_only = metrics.horizontalAdvance(path_marks(name));
    struct Case {
        int width;
        QString shown;  // without its marks
    };
    const QString dots = QString(QChar(0x2026));
    // Each width leaves room for exactly one form more than the next. One pixel under the whole
    // path costs only "user", the name after the first; then the middle goes, then the first name,
    // and last the dots, until the file name stands alone.
    const Case cases[] = {
        {whole, path},
        {whole - 1, "/home/" + dots + "/الفيديوهات/الدورات/البرمجة المتقدمة/" + name},
        {metrics.horizontalAdvance(path_marks("/home/" + dots + "/" + name)),
         "/home/" + dots + "/" + name},
        {metrics.horizontalAdvance(path_marks(dots + "/" + name)), dots + "/" + name},
        {name_only, name},
    };
    for (const Case& c : cases) {
        const QString shown = elided_path(path, metrics, c.width);
        // The marks are taken off to compare the words, then the next check compares the text with
        // its marks.
        EXPECT_EQ(without_marks(shown), c.shown) << c.width;
        EXPECT_EQ(shown, path_marks(c.shown)) << "laid out in path order";
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
    }
    // Only a name wider than the cell is elided itself, keeping both its ends.
    const QString cut = without_marks(elided_path(path, metrics, name_only * 2 / 3));
    // At two thirds of its width the name must lose letters from its middle, keeping its first two
    // and its extension.
    EXPECT_TRUE(cut.contains(dots) && cut.startsWith(name.left(2)) && cut.endsWith("mkv"))
        << cut.toStdString();
    const QString windows = "C:\\Users\\سارة\\Videos\\" + name;
    // Eight pixels too few cost only "Users": the drive stays in front, and the backslash is kept
    // as the separator.
    EXPECT_EQ(without_marks(elided_path(windows, metrics, metrics.horizontalAdvance(windows) - 8)),
              "C:\\" + dots + "\\سارة\\Videos\\" + name);
}

TEST(TextDirection, TypingANameFindsItsFolderRow) {
    dustora::testing::FixtureTree t;
    t.folder("cache");
    t.folder("docs");
    dustora::scan::ScanResult r;
    // docs is larger than cache, so it comes first in the tree. The search must therefore move
    // past the first folder to find cache.
    r.dir_sizes = {{t.root(), 30}, {t.path("cache"), 10}, {t.path("docs"), 20}};
    dustora::testing::TestWindow w;
    // The root and the result are set by hand and the tree is filled from them, so no scan is
    // needed.
    w.app.current_root = t.root();
    w.app.result = r;
    w.app._populate_tree();
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // Qt's keyboard search compares typed letters with the start of the item's text, so a
    // direction mark stored there would keep "cac" from matching.
    EXPECT_EQ(root->child(0)->text(0), "docs") << "the item holds the plain name";
    w.app.tree->keyboardSearch("cac");
    ASSERT_NE(w.app.tree->currentItem(), nullptr);
    EXPECT_EQ(w.app.tree->currentItem()->text(0), "cache");
}

// Qt's own texts are Arabic too: the buttons of every box and the folder
// chooser's.
TEST(QtTexts, BoxButtonsAndTheFolderChooserSpeakArabic) {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok |
                           QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, QString> buttons[] = {
        {QMessageBox::Yes, "نعم"},
        {QMessageBox::No, "لا"},
        {QMessageBox::Ok, "حسنًا"},
        {QMessageBox::Cancel, "ألغِ"}};
    // The & only marks the shortcut letter, so it is removed before comparing.
    for (const auto& [button, text] : buttons)
        EXPECT_EQ(box.button(button)->text().remove('&'), text) << text.toStdString();
    // The kind of a folder in the chooser's list, which Qt 6 asks for under
    // a name its Arabic catalogue lacks.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())).toStdString(), "مجلد");
    // translate gives the English text back when the catalogue lacks it, so one letter of the
    // Arabic block, U+0600 to U+06FF, shows that a translation was found.
    for (const char* english : {"Look in:", "Directory:", "&Choose"}) {
        const QString shown = QCoreApplication::translate("QFileDialog", english);
        EXPECT_TRUE(shown.contains(QRegularExpression("[\\x{0600}-\\x{06FF}]")))
            << english << " -> " << shown.toStdString();
    }
}
