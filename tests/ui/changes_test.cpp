// The tab of what changed between two scans of a folder, kept in a history
// of the window's own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QTextLayout>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/kit/announced_label.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "core/paths.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "heard_events.h"

using namespace dustora::app;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::TestWindow;

namespace {

// The tab's position in the notebook, used both to select it and to index its frames. The helpers
// below search only inside this frame, so a widget with the same name or text on another tab
// cannot be picked up by mistake.
constexpr int changes_tab = 5;

// Finds a widget by its type and accessible name, the name a screen reader reads, so the tests
// also hold the tab to those names. The first match wins and no match gives nullptr. Most callers
// use the result at once, so a name changed in the tab has to be changed here too.
template <typename Widget>
Widget* named(App& app, const QString& name) {
    for (auto* widget : app.nb->frames[changes_tab]->findChildren<Widget*>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// Walks over plain widgets and tells a Btn by dynamic_cast, then by its visible text, since the
// button is looked up by what the user reads and not by a member of App.
Btn* clear_button(App& app) {
    for (QWidget* widget : app.nb->frames[changes_tab]->findChildren<QWidget*>()) {
        if (auto* button = dynamic_cast<Btn*>(widget); button && button->text() == "مسح السجل")
            return button;
    }
    return nullptr;
}

QTreeWidget* list_of(App& app) {
    return named<QTreeWidget>(app, "التغيرات");
}

// Gives the label only when the tab holds exactly one of its kind. A second announced label would
// turn the result into nullptr and not into a guess between the two.
AnnouncedLabel* header_of(App& app) {
    const auto labels = dustora::testing::kit_children<AnnouncedLabel>(app.nb->frames[changes_tab]);
    return labels.size() == 1 ? labels.front() : nullptr;
}

// Starts a scan and runs the event loop until the scan button is enabled again, for 20 seconds at
// most. A true result means only that the scan ended: the comparison reaches the tab later, so
// each test then waits on the header, the list or the status for itself.
bool scan(App& app, const std::string& root) {
    app.set_drive_var(QString::fromStdString(root));
    app._start_scan();
    return QTest::qWaitFor([&] { return app.scan_btn->isEnabled(); }, 20000);
}

// Each row as "kind path-relative-to-root", in the list's order.
std::vector<std::string> rows(App& app, const std::string& root) {
    std::vector<std::string> out;
    QTreeWidget* list = list_of(app);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        std::string path = row_path(list->topLevelItem(i), 4);
        // Cuts the root and the separator after it: with root "/tmp/x", of 6 characters,
        // "/tmp/x/films" becomes "films" from position 7. The root's own row has nothing left to
        // show and becomes ".". This needs a root without a trailing separator.
        path = path.size() > root.size() ? path.substr(root.size() + 1) : ".";
        // One form of separator lets the same expected lists serve paths of Windows and of other
        // systems.
        std::replace(path.begin(), path.end(), '\\', '/');
        out.push_back(list->topLevelItem(i)->text(3).toStdString() + " " + path);
    }
    return out;
}

}  // namespace

// The first scan holds 6 + 1 = 7 MiB and the second 6 + 8 + 2 = 16 MiB, so the root grows by 9.
// The rows expected run from that +9 through films and its new file at +8 and the folder new at +2
// down to docs at -1. Files inside a folder that is wholly new or gone get no rows of their own,
// nor does the unchanged trip.mkv.
TEST(Changes, ASecondScanShowsWhatGrewWhatIsNewAndWhatWent) {
    FixtureTree t;
    t.file("films/trip.mkv", 6 * MiB);
    t.file("docs/report.pdf", 1 * MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.nb->select(changes_tab);
    // Listens from before the first scan, so that the header's first announcement is counted.
    dustora::testing::HeardEvents heard;
    ASSERT_TRUE(scan(w.app, t.root()));
    // With a single scan in the history there is nothing earlier to compare it with, and the
    // header says so.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header_of(w.app)->text().startsWith("لا يوجد"); }, 10000))
        << header_of(w.app)->text().toStdString();
    // The summary is a notification a screen reader hears when it changes.
    QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(header_of(w.app));
    EXPECT_EQ(summary->role(), QAccessible::Notification);
    EXPECT_EQ(summary->text(QAccessible::Name), header_of(w.app)->text());
    EXPECT_GE(heard.count(header_of(w.app), QAccessible::ObjectShow), 1);
    // Forgets the first announcement, so the count after the second scan can be met only by a new
    // one.
    heard.clear();
    EXPECT_FALSE(named<QComboBox>(w.app, "قارن مع")->isEnabled());

    t.file("films/wedding.mkv", 8 * MiB);
    std::filesystem::remove_all(t.path("docs"));
    t.file("new/copy.bin", 2 * MiB);
    ASSERT_TRUE(scan(w.app, t.root()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_of(w.app)->topLevelItemCount() > 0; }, 10000))
        << header_of(w.app)->text().toStdString();
    EXPECT_EQ(
        rows(w.app, t.root()),
        (std::vector<std::string>{"مجلد نما .", "مجلد نما films", "ملف جديد films/wedding.mkv",
                                  "مجلد جديد new", "مجلد اختفى docs"}));
    QTreeWidgetItem* first = list_of(w.app)->topLevelItem(0);
    // The cell's own text is plain: it is drawn in its own direction.
    EXPECT_EQ(first->text(0).toStdString(), "+9.0 MB");
    const QString header = header_of(w.app)->text();
    // The number sits in its own left-to-right run and is joined to the unit by a no-break space,
    // U+00A0. That space is what keeps the two on one line in the loop below.
    EXPECT_TRUE(header.contains("الفرق " + ltr_run("+9.0") + QChar(0x00A0) + "ميغابايت"))
        << header.toStdString();
    // However narrow the window, no line of the summary starts with a unit:
    // a size stays whole on its line.
    for (int width = 120; width <= 900; width += 20) {
        // Lays out the header's text by itself with the label's font, so 40 widths are tried
        // without resizing the window.
        QTextLayout layout(header, header_of(w.app)->font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line takes its share of the text only once its width is set, so textStart and
            // textLength are read after this.
            line.setLineWidth(width);
            // Direction marks are dropped first, as one standing before a unit would hide it from
            // startsWith.
            const QString start = without_marks(header.mid(line.textStart(), line.textLength()));
            EXPECT_FALSE(start.trimmed().startsWith("ميغابايت") ||
                         start.trimmed().startsWith("بايت"))
                << width << ": " << start.toStdString();
        }
        layout.endLayout();
    }
    for (const char* latin : {" B", "KB", "MB", "GB"})
        EXPECT_FALSE(header.contains(latin))
            << "a sentence in Arabic units: " << header.toStdString();
    // Heard without the marks that lay out its dates and sizes.
    EXPECT_NE(header, without_marks(header));
    EXPECT_EQ(summary->text(QAccessible::Name), without_marks(header));
    EXPECT_TRUE(summary->text(QAccessible::Name).startsWith("من "));
    EXPECT_GE(heard.count(header_of(w.app), QAccessible::ObjectShow), 1);
    QComboBox* earlier = named<QComboBox>(w.app, "قارن مع");
    EXPECT_TRUE(earlier->isEnabled());
    EXPECT_EQ(earlier->count(), 1) << "the current scan is not offered";

    // A row chosen shows in the folder tree and the details.
    list_of(w.app)->setCurrentItem(list_of(w.app)->topLevelItem(1));
    // Row 1 is films. The current item is checked for null before it serves as the key that leads
    // to its path.
    ASSERT_NE(w.app.tree->currentItem(), nullptr);
    EXPECT_EQ(w.app._tree_nodes[w.app.tree->currentItem()], t.path("films"));
    EXPECT_EQ(w.app._details_path, t.path("films"));
}

namespace {

// A saved scan opened in the window, as "فتح فحص محفوظ…" opens it.
bool open_saved(TestWindow& w, const std::string& file) {
    // Set before the key press, because the file is asked for while the press is being handled.
    w.ui->chosen_file = QString::fromStdString(file);
    w.app.open_saved_btn->setFocus();
    QTest::keyClick(w.app.open_saved_btn, Qt::Key_Space);
    return QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000);
}

// An ncdu file of `root` holding films/trip.mkv of `bytes`, written at `when`.
std::string saved_scan(const FixtureTree& where, const std::string& name, const std::string& root,
                       std::uint64_t bytes, std::int64_t when) {
    // A backslash starts an escape in JSON, so D:\srv has to be written as D:\\srv in the file.
    QString escaped = QString::fromStdString(root);
    escaped.replace("\\", "\\\\");
    // In ncdu's format a folder is an array whose first element describes the folder itself and
    // whose other elements are its children. Here the root's array holds the array of films, and
    // that one holds trip.mkv with its size in "asize".
    const std::string text = R"([1,2,{"progname":"ncdu","timestamp":)" + std::to_string(when) +
                             R"(},[{"name":")" + escaped.toStdString() +
                             R"("},[{"name":"films"},{"name":"trip.mkv","asize":)" +
                             std::to_string(bytes) + "}]]]";
    const std::string file = where.path(name);
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the name is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

}  // namespace

// The saved scan names the live folder as its root but gives trip.mkv 2 MiB, while the disk holds
// 6. The live scan is therefore compared with the file's and films shows as grown by 4 MiB.
TEST(Changes, AnOpenedSavedScanIsKeptAndComparedWithALiveScanAsImported) {
    FixtureTree t;
    t.file("films/trip.mkv", 6 * MiB);
    // A tree of its own for the saved file, which would otherwise show up in the live scan as a
    // file of the folder.
    FixtureTree files;
    TestWindow w;
    w.app.nb->select(changes_tab);
    ASSERT_TRUE(open_saved(w, saved_scan(files, "old.json", t.root(), 2 * MiB, 1700000000)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header_of(w.app)->text().startsWith("لا يوجد"); }, 10000))
        << header_of(w.app)->text().toStdString();

    ASSERT_TRUE(scan(w.app, t.root()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_of(w.app)->topLevelItemCount() > 0; }, 10000))
        << header_of(w.app)->text().toStdString();
    const std::vector<std::string> changed = rows(w.app, t.root());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "مجلد نما films"), changed.end());
    // The earlier scan is told as what it is: from the file, at its file's time.
    const QString imported =
        ltr_run(QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd HH:mm")) +
        "، مستورد من " + natural_run("old.json");
    QComboBox* earlier = named<QComboBox>(w.app, "قارن مع");
    ASSERT_EQ(earlier->count(), 1);
    EXPECT_TRUE(earlier->itemText(0).startsWith(imported)) << earlier->itemText(0).toStdString();
    const QString header = header_of(w.app)->text();
    EXPECT_TRUE(header.startsWith("من " + imported + " (")) << header.toStdString();
    EXPECT_EQ(header.count("مستورد"), 1) << "the live scan is not imported";
}

TEST(Changes, TwoSavedScansOfAnotherSystemsFormCompareFolderByFolder) {
    // Picks the path form this system does not use: a slash path on Windows, a drive path
    // elsewhere. The rows come out right only if paths are split by the form in the file and not
    // by the native one.
    const std::string root = dustora::paths::native_style == dustora::paths::Style::windows
                                 ? "/srv/dustora-nowhere"
                                 : "D:\\srv";
    FixtureTree files;
    TestWindow w;
    ASSERT_TRUE(open_saved(w, saved_scan(files, "one.json", root, 6 * MiB, 1700000000)));
    // The same root 90000 seconds later, with the file grown from 6 to 9 MiB, so the file, its
    // folder and the root all show as grown.
    ASSERT_TRUE(open_saved(w, saved_scan(files, "two.json", root, 9 * MiB, 1700090000)));
    w.app.nb->select(changes_tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_of(w.app)->topLevelItemCount() > 0; }, 10000))
        << header_of(w.app)->text().toStdString();
    // Each folder and file under its parent, in the form of the file's paths.
    EXPECT_EQ(rows(w.app, root),
              (std::vector<std::string>{"مجلد نما .", "مجلد نما films", "ملف كبر films/trip.mkv"}));
    EXPECT_EQ(header_of(w.app)->text().count("مستورد من"), 2);
}

TEST(Changes, ClearingTheHistoryForgetsEveryScan) {
    FixtureTree t;
    t.file("a/f.bin", MiB);
    TestWindow w;
    ASSERT_TRUE(scan(w.app, t.root()));
    // The second scan finds the same files, so the header reports no change and the history has an
    // earlier scan to clear.
    ASSERT_TRUE(scan(w.app, t.root()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header_of(w.app)->text().contains("لم يتغير"); }, 10000))
        << header_of(w.app)->text().toStdString();

    ASSERT_NE(clear_button(w.app), nullptr);
    // One answer is queued for each question: the no has to leave the earlier scan on offer, and
    // the yes that follows clears it.
    w.ui->answers.push_back(false);
    clear_button(w.app)->click();
    EXPECT_EQ(named<QComboBox>(w.app, "قارن مع")->count(), 1) << "not without a yes";
    w.ui->answers.push_back(true);
    clear_button(w.app)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return header_of(w.app)->text() == "تم مسح السجل"; }, 10000));
    EXPECT_EQ(named<QComboBox>(w.app, "قارن مع")->count(), 0);
    // After the clearing a scan counts as the first again, which shows that the old ones are gone
    // and that the history still takes new ones.
    ASSERT_TRUE(scan(w.app, t.root()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header_of(w.app)->text().startsWith("لا يوجد"); }, 10000))
        << header_of(w.app)->text().toStdString();
}

TEST(Changes, AScanThatCannotBeKeptStillShowsAndSaysWhy) {
    FixtureTree t;
    t.file("a/f.bin", MiB);
    t.file("blocker", 0);
    TestWindow w;
    // The history's folder would have to be made where a file stands.
    w.app.history_file = [&] { return t.path("blocker/history.sqlite"); };
    ASSERT_TRUE(scan(w.app, t.root()));
    // The failed save is told in the status line after the scan has ended, so it needs its own
    // wait.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.app.status->text().contains("لم يحفظ في السجل"); }, 10000));
    EXPECT_EQ(w.app.status->text(),
              "اكتمل الفحص، لكنه لم يحفظ في السجل: لا يوجد مجلد لبيانات البرنامج");
    // Amber, for a scan that did complete but with something to tell; the result and the tree are
    // still filled.
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QColor(palette::amber));
    ASSERT_TRUE(w.app.result.has_value());
    EXPECT_GT(w.app.tree->topLevelItemCount(), 0);
}

// After a folder was scanned again, the scan's own kept scan is offered and
// compared with the result as it stands, without a new scan.
TEST(Changes, TheLiveResultIsComparedWithTheLastKeptScan) {
    FixtureTree t;
    t.file("films/trip.mkv", 6 * MiB);
    t.file("docs/report.pdf", 1 * MiB);
    TestWindow w;
    ASSERT_TRUE(scan(w.app, t.root()));
    // The history now holds one scan, equal to the result on show, so there is nothing to compare.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header_of(w.app)->text().startsWith("لا يوجد"); }, 10000))
        << "only the scan's own kept scan, which is the result";
    t.file("films/wedding.mkv", 8 * MiB);
    // Reads only films again, but its 8 MiB more count for the root as well, so both show as
    // grown. The kept scan stays as it was and is now the earlier side.
    w.app.rescan_folder(t.path("films"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_of(w.app)->topLevelItemCount() > 0; }, 10000))
        << header_of(w.app)->text().toStdString();
    EXPECT_EQ(rows(w.app, t.root()), (std::vector<std::string>{"مجلد نما .", "مجلد نما films",
                                                               "ملف جديد films/wedding.mkv"}));
    EXPECT_EQ(named<QComboBox>(w.app, "قارن مع")->count(), 1) << "the kept scan is offered";
}
