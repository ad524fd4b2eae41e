/*
 * Checks how the window takes a scan from its start to its possible ends, and what the status
 * line, buttons and message boxes show on the way. Some tests run a real scan over a temporary
 * folder and let Qt events run until the scan button is enabled again. Others post messages to the
 * progress queue by hand and drain it with one poll, or hand a finished result straight to the
 * window, which makes exact numbers and rare failures easy to produce. The fast scan tests replace
 * the elevated reader with a function, so no administrator prompt is needed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "interchange/result_file.h"
#include "platform/private_files.h"

using namespace dustora::app;
using dustora::scan::ScanResult;
using dustora::testing::FakeUi;
using dustora::testing::FixtureTree;

namespace {

using Window = dustora::testing::TestWindow;

// Waits up to 20 seconds while Qt events run, which the window needs to receive the scan's
// messages. A stopped scan ends the wait just as a completed one does, so callers check the status
// or the result afterwards. If the button is already enabled the wait returns at once.
bool wait_for_end(App& app) {
    return QTest::qWaitFor([&] { return app.scan_btn->isEnabled(); }, 20000);
}

QString status_colour(App& app) {
    return dustora::testing::text_colour(app.status);
}

}  // namespace

TEST(ScanFlow, EmptyOrMissingTargetWarnsAndChangesNothing) {
    // Nothing, only spaces, and a path that does not exist all get the same warning. A new window
    // per target keeps the box count and the untouched start state separate for each.
    for (const QString target : {"", "   ", "/nonexistent/dustora-target"}) {
        Window w;
        w.app.set_drive_var(target);
        w.app._start_scan();
        ASSERT_EQ(w.ui->boxes.size(), 1u);
        EXPECT_EQ(w.ui->boxes[0].kind, "warning");
        EXPECT_EQ(w.ui->boxes[0].title, "تنبيه");
        EXPECT_EQ(w.ui->boxes[0].text, "اختر قرصا او مجلدا صحيحا اولا.");
        EXPECT_TRUE(w.app.scan_btn->isEnabled());
        EXPECT_FALSE(w.app.current_root.has_value());
        EXPECT_EQ(w.app.status->text(), "جاهز، اختر القرص واضغط ابدأ الفحص");
    }
}

TEST(ScanFlow, ACompletedScanReportsItsSummary) {
    FixtureTree t;
    t.file("film.mp4", 3 * 1024 * 1024);
    t.file("docs/a.pdf", 1024);
    t.file("docs/b.txt", 1024);
    Window w;
    // The spaces around the path must be trimmed: current_root is compared with the bare path
    // below.
    w.app.set_drive_var("  " + QString::fromStdString(t.root()) + " ");
    w.app._start_scan();

    EXPECT_EQ(w.app.current_root, t.root());
    // These checks come before any wait, so they see the window as _start_scan leaves it, with the
    // scan running.
    EXPECT_FALSE(w.app.scan_btn->isEnabled());
    EXPECT_TRUE(w.app.stop_btn->isEnabled());
    EXPECT_FALSE(w.app.del_btn->isEnabled());
    EXPECT_FALSE(w.app.progress->isHidden());
    EXPECT_EQ(w.app.status->text(), "جاري الفحص، انتظر قليلا");
    EXPECT_EQ(status_colour(w.app), palette::blue);

    ASSERT_TRUE(wait_for_end(w.app));
    ASSERT_TRUE(w.app.result.has_value());
    // The fixture's files are sparse: on disk they take far less than their
    // length, and the summary gives both.
    EXPECT_EQ(w.app.status->text(),
              "اكتمل الفحص: 3 ملف بحجم 3.0 ميغابايت، اكثرها وسائط 3.0 ميغابايت، على القرص " +
                  ar_size_text(w.app.result->total_disk_bytes));
    EXPECT_EQ(status_colour(w.app), palette::green);
    // 3,145,728 bytes of film and two documents of 1,024 each make 3,147,776, which the summary
    // rounds to 3.0. The space on disk depends on the file system, so the expected text above
    // takes it from the result.
    EXPECT_EQ(w.app.result->total_bytes, 3u * 1024 * 1024 + 2048);
    EXPECT_FALSE(w.app.stop_btn->isEnabled());
    EXPECT_TRUE(w.app.del_btn->isEnabled());
    EXPECT_TRUE(w.app.progress->isHidden());
    EXPECT_TRUE(w.ui->boxes.empty());
}

TEST(ScanFlow, StopEndsWithStoppedAndNoResult) {
    FixtureTree t;
    // Enough folders that the walk is still running when the stop comes.
    for (int i = 0; i < 3000; ++i) {
        t.file("d" + std::to_string(i) + "/f", 1);
    }
    Window w;
    w.app.set_drive_var(QString::fromStdString(t.root()));
    w.app._start_scan();
    // Only asks the scan to stop. The status changes at once, but the worker still has to notice,
    // so the buttons keep their running state until the wait below ends.
    w.app._stop_scan();
    EXPECT_EQ(w.app.status->text(), "جاري الايقاف");
    EXPECT_EQ(status_colour(w.app), palette::amber);
    EXPECT_FALSE(w.app.scan_btn->isEnabled()) << "buttons change only when the scan ends";
    EXPECT_TRUE(w.app.stop_btn->isEnabled());

    ASSERT_TRUE(wait_for_end(w.app));
    EXPECT_EQ(w.app.status->text(), "تم الايقاف");
    EXPECT_EQ(status_colour(w.app), palette::amber);
    // A stopped scan leaves no partial result, though current_root keeps the folder that was being
    // scanned.
    EXPECT_FALSE(w.app.result.has_value());
    EXPECT_EQ(w.app.current_root, t.root());
}

TEST(ScanFlow, ProgressAndErrorMessagesFromTheQueue) {
    Window w;
    // No real scan was started, so the button is disabled by hand to stand for one in progress.
    // Without this the check that an error enables it again would pass with nothing having
    // happened.
    w.app.scan_btn->configure(Btn::State::disabled);
    // 5,242,880 is 5 × 1024 × 1024, shown as 5.0, and the count gets a thousands separator. The
    // path is not part of the status text.
    w.app.progress_q->post(dustora::scan::ScanProgress{"/x", 5242880, 1234});
    w.app._poll_queue();
    EXPECT_EQ(w.app.status->text(), "جاري الفحص: 1,234 ملف، 5.0 ميغابايت");
    EXPECT_EQ(status_colour(w.app), palette::blue);

    // An error is an end of the scan too: it gives the buttons back and shows the message in a
    // box, while the status line carries a fixed text.
    w.app.progress_q->post(dustora::scan::ScanError{"disk vanished"});
    w.app._poll_queue();
    EXPECT_EQ(w.app.status->text(), "خطأ اثناء الفحص");
    EXPECT_EQ(status_colour(w.app), palette::red);
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "error");
    EXPECT_EQ(w.ui->boxes[0].title, "خطأ");
    EXPECT_EQ(w.ui->boxes[0].text, "disk vanished");
    EXPECT_TRUE(w.app.scan_btn->isEnabled());
    EXPECT_FALSE(w.app.result.has_value());
}

// A drive walked instead of read from its table: the note shows until the
// walk's progress replaces it, and ends the summary.
TEST(ScanFlow, AWalkNoteShowsAndEndsTheSummary) {
    Window w;
    // Stands for a running scan, since the messages are posted by hand.
    w.app.scan_btn->configure(Btn::State::disabled);
    const std::string note = "فحص بالمرور على المجلدات: لم يعط النظام بيانات القرص";
    w.app.progress_q->post(dustora::scan::ScanProgress{"C:\\", 0, 0, note});
    w.app._poll_queue();
    EXPECT_EQ(w.app.status->text(), QString::fromStdString(note));
    EXPECT_EQ(status_colour(w.app), palette::amber);
    // This progress message carries no note, which must not erase the one received earlier. It and
    // the final result are taken by the single poll below, and the note still has to close the
    // summary.
    w.app.progress_q->post(dustora::scan::ScanProgress{"/x", 0, 3});
    ScanResult done;
    done.file_count = 3;
    w.app.progress_q->post(dustora::scan::ScanDone{done});
    w.app._poll_queue();
    EXPECT_TRUE(w.app.status->text().endsWith(QString::fromStdString("، " + note)))
        << w.app.status->text().toStdString();
}

TEST(ScanFlow, SummaryTopCategory) {
    Window w;
    ScanResult tie;
    tie.file_count = 2500;
    tie.total_bytes = 2048;
    // Both categories hold 1,024 bytes; on this tie the summary names the document category.
    tie.cat_bytes = {{"doc", 1024}, {"media", 1024}};
    w.app._on_scan_done(tie);
    EXPECT_EQ(w.app.status->text(),
              "اكتمل الفحص: 2,500 ملف بحجم 2.0 كيلوبايت، اكثرها مستند 1.0 كيلوبايت");

    // A result with nothing in it still gives a full sentence, with zero counts and no category
    // name after the last label.
    w.app._on_scan_done(ScanResult{});
    EXPECT_EQ(w.app.status->text(), "اكتمل الفحص: 0 ملف بحجم 0.0 بايت، اكثرها ");
}

// The summary adds the space on disk when it differs from the length by more
// than a tenth, the folders the scan could not read and those left in the cloud.
TEST(ScanFlow, SummaryNotesDiskSpaceAndWhatWasNotCounted) {
    using dustora::platform::ListingFailure;
    // 1,000 bytes is under 1,024, so it is shown in bytes and not as a kilobyte value.
    const QString sentence = "اكتمل الفحص: 1 ملف بحجم 1,000.0 بايت، اكثرها مستند 1,000.0 بايت";
    // The length is 1,000 in every case, so a tenth is 100 bytes. A disk size of 1,100 is exactly
    // at the limit and adds nothing; 1,101 is past it and shows as 1.1 kilobytes; 899 is 101 below
    // and is noted too. The last row fixes the order of the notes: disk, unreadable folders, cloud
    // folders.
    const struct {
        std::uint64_t disk;
        std::size_t unreadable;
        std::size_t cloud;
        QString notes;
    } cases[] = {
        {1000, 0, 0, ""},
        {1100, 0, 0, ""},
        {1101, 0, 0, "، على القرص 1.1 كيلوبايت"},
        {899, 0, 0, "، على القرص 899.0 بايت"},
        {1000, 2, 0, "، تعذر قراءة 2 مجلد"},
        {1000, 0, 1, "، و1 مجلد في السحابة لم يحسب"},
        {0, 1, 3, "، على القرص 0.0 بايت، تعذر قراءة 1 مجلد، و3 مجلد في السحابة لم يحسب"},
    };
    // One window serves all the cases, so a note left over from an earlier summary would make a
    // later comparison fail.
    Window w;
    for (const auto& c : cases) {
        ScanResult r;
        r.file_count = 1;
        r.total_bytes = 1000;
        r.cat_bytes = {{"doc", 1000}};
        r.total_disk_bytes = c.disk;
        // Filled in even when the size is 0, where the summary still gives the space on disk.
        // SummaryTopCategory leaves this map empty and gets no disk part.
        r.dir_disk_sizes = {{"/s", c.disk}};
        // Makes as many copies of one entry as the case asks for; the summary uses the number of
        // entries, not their paths.
        r.unreadable.assign(c.unreadable, {"/s/x", ListingFailure::denied});
        r.cloud_folders.assign(c.cloud, "/s/c");
        w.app._on_scan_done(r);
        EXPECT_EQ(w.app.status->text().toStdString(), (sentence + c.notes).toStdString());
    }
}

TEST(ScanFlow, ClosingTheWindowDuringAScanIsClean) {
    FixtureTree t;
    for (int i = 0; i < 2000; ++i) {
        // Spreads 2,000 files over 50 folders, 40 in each, to give the worker something to do when
        // the window goes.
        t.file("d" + std::to_string(i % 50) + "/f" + std::to_string(i), 1);
    }
    // Held by a pointer instead of the usual test window, so that the test can destroy it while
    // the scan runs.
    auto app = std::make_unique<App>(std::make_unique<FakeUi>(), ASSETS_DIR);
    app->set_drive_var(QString::fromStdString(t.root()));
    app->_start_scan();
    // Taken out first because the flag is read after the App is gone.
    const auto stop = app->stop_event;
    app.reset();
    EXPECT_TRUE(stop->load()) << "the worker is told to end with the window";
    // Keeps events running for a while with no window, so that a worker touching the destroyed App
    // late has a chance to show it within this test.
    QTest::qWait(300);
}

// A drive the program could read whole as an administrator: its walk note
// offers the fast scan; any other note does not.
TEST(ScanFlow, TheFastScanIsOfferedOnlyWhereAnAdministratorCouldReadTheDrive) {
    Window w;
    EXPECT_TRUE(w.app.fast_btn->isHidden());
    // The order matters: the first note shows the button, so the second also proves that a note
    // without the offer hides it again.
    for (const bool helps : {true, false}) {
        dustora::scan::ScanProgress note{"C:\\", 0, 0, "فحص بالمرور على المجلدات: سبب"};
        note.elevation_helps = helps;
        w.app.progress_q->post(note);
        w.app._poll_queue();
        EXPECT_EQ(w.app.fast_btn->isHidden(), !helps);
    }
}

// The fast scan's three ends through the seam: the prompt refused, the
// reader failed, the reader's result read back as the live scan.
TEST(ScanFlow, TheFastScanReadsTheDriveOrWalksItSayingWhy) {
    using dustora::platform::ElevatedEnd;
    using dustora::platform::ElevatedRun;
    FixtureTree t;
    t.file("a.bin", 1000);
    const std::string walk = "فحص بالمرور على المجلدات: ";
    // Each reader function plays the elevated process: it receives the command arguments and
    // returns how the run ended. A refused prompt may be tried again, so the offer stays; a reader
    // that ran and failed withdraws it.
    const struct {
        const char* name;
        std::function<ElevatedRun(const std::vector<std::string>&)> reader;
        std::string ends_with;  // empty: the reader's result is shown
        bool offered_again;
    } cases[] = {
        {"refused",
         [](const auto&) {
             return ElevatedRun{ElevatedEnd::refused, 0, {}};
         },
         walk + "لم تمنح صلاحية المسؤول", true},
        {"failed",
         [](const auto&) {
             return ElevatedRun{ElevatedEnd::exited, 1, {}};
         },
         walk + "لم يستطع القارئ بصلاحية المسؤول قراءة جدول ملفات القرص", false},
        {"succeeded",
         [&t](const std::vector<std::string>& arguments) {
             ScanResult read;
             // These numbers differ on purpose from the real folder, which has one file of 1,000
             // bytes, so the checks can tell the reader's result from a walk.
             read.dir_sizes = {{t.root(), 12345}};
             read.total_bytes = 12345;
             read.file_count = 7;
             // Argument 6 is the path where the app expects the result file.
             dustora::platform::NewPrivateFile out(arguments.at(6));
             const bool written = dustora::interchange::write_result_file(
                 read, [&out](std::string_view bytes) { return out.write(bytes); });
             // Exit code 0 needs both the write and the close to succeed. If the write fails,
             // close is not called here and the code is 1.
             return ElevatedRun{ElevatedEnd::exited, written && out.close() ? 0u : 1u, {}};
         },
         "", false},
    };
    for (const auto& c : cases) {
        Window w;
        w.ui->elevated = c.reader;
        // Makes the temporary folder count as the root of a drive, whose volume name must then
        // reach the reader as argument 2.
        w.app.volume_of_root = [](const std::string&) { return std::string("\\\\.\\X:"); };
        w.app.set_drive_var(QString::fromStdString(t.root()));
        w.app._start_fast_scan();
        ASSERT_TRUE(wait_for_end(w.app)) << c.name;
        ASSERT_EQ(w.ui->elevated_runs.size(), 1u) << c.name;
        const std::vector<std::string>& a = w.ui->elevated_runs[0];
        // Asserted before indexing, so a shorter argument list ends the test instead of reading
        // past its end.
        ASSERT_EQ(a.size(), 7u);
        EXPECT_EQ(a[2], "\\\\.\\X:");
        EXPECT_EQ(a[4], t.root());
        EXPECT_EQ(a[5], "--write");
        ASSERT_TRUE(w.app.result.has_value()) << c.name;
        const std::string status = w.app.status->text().toStdString();
        if (c.ends_with.empty()) {
            // 7 is the reader's count; a walk would have found one file.
            EXPECT_EQ(w.app.result->file_count, 7u);
            EXPECT_TRUE(status.starts_with("اكتمل الفحص: 7 ملف")) << status;
            EXPECT_EQ(status.find(walk), std::string::npos) << status;
        } else {
            // Walked as today, and the summary says why.
            EXPECT_EQ(w.app.result->total_bytes, 1000u) << c.name;
            EXPECT_TRUE(status.ends_with("، " + c.ends_with)) << status;
        }
        EXPECT_EQ(w.app.fast_btn->isHidden(), !c.offered_again) << c.name;
        // The live scan of the drive, not a saved one: deleting stays allowed.
        EXPECT_TRUE(w.app.del_btn->isEnabled()) << c.name;
        EXPECT_TRUE(w.ui->boxes.empty()) << c.name;
    }
}
