// The release badge of the credits strip and the about dialog, with the
// release server answered by the fetch seam.
#include <gtest/gtest.h>

#include <QApplication>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "fake_ui.h"

using namespace dustora::app;
using dustora::testing::TestWindow;
using dustora::updater::HttpResponse;

namespace {

// Held as a std::string so that paths can be appended to it with +.
const std::string repo = dustora::REPO_URL;

// A fetch that ignores its arguments and gives the same reply at every call. It captures copies,
// so it can outlive the caller's strings.
dustora::updater::Fetch answer(int status, std::string body) {
    return [status, body](const std::string&, int) {
        return std::optional<HttpResponse>(HttpResponse{status, body});
    };
}

// Joins the texts into JSON without escaping, so neither argument may hold a quote or a backslash.
std::string release(const std::string& tag, const std::string& url) {
    return R"({"tag_name": ")" + tag + R"(", "html_url": ")" + url +
           R"(", "draft": false, "prerelease": false})";
}

// Searches all levels below the parent and takes the first exact match, hidden buttons included.
// Null means none, which the tests also use to show that a button is gone.
Btn* button_named(QWidget* parent, const QString& text) {
    for (Btn* b : parent->findChildren<Btn*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The same search for labels; the text must match whole, so "v9.2.0" does not find a longer line
// containing it.
QLabel* label_named(QWidget* parent, const QString& text) {
    for (QLabel* l : parent->findChildren<QLabel*>()) {
        if (l->text() == text)
            return l;
    }
    return nullptr;
}

QStringList label_texts(QWidget* parent) {
    QStringList texts;
    for (QLabel* l : parent->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

}  // namespace

// Runs the start-up check against many replies and looks at two separate decisions: whether a
// badge appears, and which page its button opens.
TEST(ReleaseBadge, OnlyANewerReleaseShowsItAndOnlySafePagesOpen) {
    struct Case {
        dustora::updater::Fetch fetch;
        const char* tag;     // the badge's tag; empty when no badge
        std::string opened;  // what its button opens
    };
    // Opened instead of the reply's own link when that link is not accepted; the badge is shown
    // all the same.
    const std::string fallback = repo + "/releases/latest";
    // The first five replies carry a newer version: a page of the repository opens as given, while
    // a foreign host, another scheme or an empty link gives the fallback. The rest show no badge:
    // the current version, a tag that is no version, an error status, a body that is not JSON, an
    // array in place of an object, and no reply at all. The 500 case has a valid release as its
    // body, so the status must count before the body.
    std::vector<Case> cases{
        {answer(200, release("v9.1.0", repo + "/releases/tag/v9.1.0")), "v9.1.0",
         repo + "/releases/tag/v9.1.0"},
        {answer(200, release("v9.0.0", "https://evil.example/x")), "v9.0.0", fallback},
        {answer(200, release("v9.0.0", "javascript:alert(1)")), "v9.0.0", fallback},
        {answer(200, release("v9.0.0", "file:///etc/passwd")), "v9.0.0", fallback},
        {answer(200, release("v9.0.0", "")), "v9.0.0", fallback},
        {answer(200, release(dustora::APP_VERSION, repo)), "", ""},
        {answer(200, release("nightly", repo)), "", ""},
        {answer(404, "{}"), "", ""},
        {answer(403, "{}"), "", ""},
        {answer(500, release("v9.0.0", repo)), "", ""},
        {answer(200, "<html>rate limited</html>"), "", ""},
        {answer(200, "[" + release("v9.0.0", repo) + "]"), "", ""},
        {[](const std::string&, int) { return std::optional<HttpResponse>(); }, "", ""},
    };
    // All windows live at once and share one wait: thirteen cases take 3.2 s instead of about 42
    // s.
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const Case& c : cases) {
        windows.push_back(std::make_unique<TestWindow>());
        // Set before the event loop next runs, so the delayed check finds this fetch and not the
        // default one.
        windows.back()->app.release_fetch = c.fetch;
    }
    // The check runs 2 s after start and is polled every 500 ms.
    QTest::qWait(3200);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        App& app = windows[i]->app;
        SCOPED_TRACE(i);
        EXPECT_TRUE(windows[i]->ui->boxes.empty()) << "the start-up check shows no box";
        if (std::string(cases[i].tag).empty()) {
            // These windows are not shown by the test, so isVisible() would be no guide;
            // isHidden() tells whether the box itself is kept hidden.
            EXPECT_TRUE(app.update_box->isHidden());
            continue;
        }
        ASSERT_FALSE(app.update_box->isHidden());
        Btn* badge = button_named(app.update_box, "يتوفر اصدار جديد");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->kind(), Btn::Kind::success);
        QLabel* tag = label_named(app.update_box, cases[i].tag);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(dustora::testing::text_colour(tag), "#8FE3AE");
        badge->click();
        // Comparing the whole list also proves that one click opens one page and that nothing was
        // opened before it.
        EXPECT_EQ(windows[i]->ui->links, (std::vector<std::string>{cases[i].opened}));
    }
}

TEST(ReleaseBadge, ShownOnceRightOfLicense) {
    TestWindow w;
    w.app.resize(1280, 800);
    ASSERT_TRUE(w.show());
    // The first call wins: a later one is ignored even when, as here, its version is newer.
    w.app._show_update("v3.0.0", repo + "/releases/tag/v3.0.0");
    w.app._show_update("v4.0.0", repo + "/releases/tag/v4.0.0");
    // Lets the layout place the new badge before positions are read.
    QTest::qWait(50);
    EXPECT_NE(label_named(w.app.update_box, "v3.0.0"), nullptr);
    EXPECT_EQ(label_named(w.app.update_box, "v4.0.0"), nullptr);
    // Left edge in window coordinates, so that widgets with different parents can be compared.
    const auto x = [&](QWidget* widget) { return widget->mapTo(&w.app, QPoint(0, 0)).x(); };
    Btn* license = button_named(&w.app, "License");
    ASSERT_NE(license, nullptr);
    EXPECT_GT(x(w.app.update_box), x(license));
    // In the badge: the button at the left end, the tag right of it.
    EXPECT_LT(x(button_named(w.app.update_box, "يتوفر اصدار جديد")),
              x(label_named(w.app.update_box, "v3.0.0")));
}

TEST(AboutDialog, OneDialogItsRowsLinksPlacementAndEscape) {
    TestWindow w;
    w.app.resize(1280, 800);
    // With the window in the screen's corner, a dialog placed relative to it could end up at
    // negative coordinates; the checks of x and y below rule that out.
    w.app.move(0, 0);
    ASSERT_TRUE(w.show());
    w.app._show_license();
    QDialog* dialog = w.app._license_win;
    ASSERT_NE(dialog, nullptr);
    // A second request while the dialog is open must keep the same object, so the window still has
    // a single QDialog child.
    w.app._show_license();
    EXPECT_EQ(w.app._license_win, dialog);
    EXPECT_EQ(w.app.findChildren<QDialog*>().size(), 1);
    EXPECT_EQ(dialog->windowTitle(), "License");
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    // Equal minimum and maximum sizes leave the user no size to drag to.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";
    EXPECT_GE(dialog->x(), 0);
    EXPECT_GE(dialog->y(), 0);

    const QStringList texts = label_texts(dialog);
    // Rows are matched whole. In the development line U+2066 and U+2069 open and close a
    // left-to-right isolate around GitHub, which keeps the Latin word in place within
    // right-to-left text, so both marks belong to the expected string.
    for (const QString& want :
         {QString(APP_NAME), QString("v") + dustora::APP_VERSION,
          QString::fromUtf8(dustora::RIGHTS_HEADING), QString::fromUtf8(dustora::CREDIT_LINE),
          QString("الموقع"), QString("dustora-app.github.io"), QString("البريد"),
          QString::fromUtf8(dustora::CONTACT_EMAIL), QString("المصدر"),
          QString("github.com/dustora-app/dustora"), QString("الاصدار"),
          QString(dustora::APP_VERSION), QString("MIT License"),
          QString("تطوير البرنامج متاح للمستخدمين حصرا عبر ") + QChar(0x2066) + "GitHub" +
              QChar(0x2069),
          QString::fromUtf8(dustora::CLOSING_RIGHTS)}) {
        EXPECT_TRUE(texts.contains(want)) << want.toStdString();
    }
    // Pairs the text on show with what it opens: addresses appear without their scheme, and the
    // mail address gains mailto: when clicked.
    for (const auto& [shown, link] : std::vector<std::pair<QString, std::string>>{
             {"dustora-app.github.io", dustora::SITE_URL},
             {QString::fromUtf8(dustora::CONTACT_EMAIL),
              std::string("mailto:") + dustora::CONTACT_EMAIL},
             {"github.com/dustora-app/dustora", repo},
             {"MIT License", repo + "/blob/main/LICENSE"}}) {
        QLabel* label = label_named(dialog, shown);
        ASSERT_NE(label, nullptr) << shown.toStdString();
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(w.ui->links.back(), link);
    }
    // Finds the row without the leading "v". Four links were clicked above, so a count still at 4
    // means this click opened nothing.
    QTest::mouseClick(label_named(dialog, QString(dustora::APP_VERSION)), Qt::LeftButton);
    EXPECT_EQ(w.ui->links.size(), 4u) << "the version is no link";

    // Without a mouse: Tab reaches each link, and Enter, Return or Space opens it.
    w.ui->links.clear();
    label_named(dialog, "dustora-app.github.io")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> reached;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Return}) {
        // Asks the dialog for its focus widget, not the application, so the result does not depend
        // on which window is active.
        QWidget* focused = dialog->focusWidget();
        ASSERT_NE(qobject_cast<QLabel*>(focused), nullptr);
        QTest::keyClick(focused, key);
        reached.push_back(w.ui->links.back());
        // On to the next link; the update button stands between the rows and the licence.
        for (int step = 0; step < 3; ++step) {
            // Tabs until a label has the focus, three steps at most. From the source link that
            // takes two: the update button, then the licence.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            if (qobject_cast<QLabel*>(dialog->focusWidget()))
                break;
        }
    }
    // The order counts as well: Tab has to follow the rows from top to bottom.
    EXPECT_EQ(reached, (std::vector<std::string>{dustora::SITE_URL,
                                                 std::string("mailto:") + dustora::CONTACT_EMAIL,
                                                 repo, repo + "/blob/main/LICENSE"}));

    QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog is deleted through the event loop, not within the key press; _license_win turns
    // null once it is gone.
    QTest::qWait(50);
    EXPECT_TRUE(w.app._license_win.isNull());
    // After closing, a new dialog has to be made, and its own button must close it as Escape did.
    w.app._show_license();
    ASSERT_FALSE(w.app._license_win.isNull());
    button_named(w.app._license_win, "اغلاق")->click();
    QTest::qWait(50);
    EXPECT_TRUE(w.app._license_win.isNull());
}

TEST(AboutDialog, ManualCheckOutcomesReplaceEachOtherAndAddOneBadge) {
    TestWindow w;
    w.app._show_license();
    // This plain pointer stays valid because the dialog is open for the whole test.
    QDialog* dialog = w.app._license_win;
    Btn* check = button_named(dialog, "فحص التحديثات");
    ASSERT_NE(check, nullptr);
    // Runs one check to its end. The fetch is stored before the click that starts it. The disabled
    // state is read before events are served again, so even an instant answer cannot have reset
    // it, and the return to normal marks the result as received.
    const auto run = [&](dustora::updater::Fetch fetch) {
        w.app.release_fetch = std::move(fetch);
        check->click();
        EXPECT_EQ(check->state(), Btn::State::disabled);
        EXPECT_TRUE(QTest::qWaitFor([&] { return check->state() == Btn::State::normal; }, 5000));
    };
    run(answer(200, release("v9.2.0", repo + "/releases/tag/v9.2.0")));
    EXPECT_NE(label_named(dialog, "يتوفر اصدار جديد"), nullptr);
    EXPECT_NE(label_named(dialog, "v9.2.0"), nullptr);
    Btn* download = button_named(dialog, "تنزيل");
    ASSERT_NE(download, nullptr);
    // The result row was just added; its positions mean nothing until the layout has run.
    QTest::qWait(50);
    const QLabel* tag = label_named(dialog, "v9.2.0");
    // From the button's right edge to the tag's left edge: a button at x 40 that is 90 wide ends
    // at 130, so the tag must start at 140.
    const int gap = tag->mapTo(dialog, QPoint(0, 0)).x() -
                    (download->mapTo(dialog, QPoint(0, 0)).x() + download->width());
    EXPECT_EQ(gap, 10) << "the download button stands 10 px left of the tag";
    download->click();
    EXPECT_EQ(w.ui->links.back(), repo + "/releases/tag/v9.2.0");
    // A check made by hand feeds the badge of the main window too.
    EXPECT_NE(label_named(w.app.update_box, "v9.2.0"), nullptr);

    // The dialog follows the latest answer, while the badge keeps the first version it was given.
    run(answer(200, release("v9.3.0", "")));
    EXPECT_EQ(label_named(dialog, "v9.2.0"), nullptr) << "the result area was replaced";
    EXPECT_NE(label_named(w.app.update_box, "v9.2.0"), nullptr) << "still the first badge";
    EXPECT_EQ(label_named(w.app.update_box, "v9.3.0"), nullptr);

    const std::pair<dustora::updater::Fetch, QString> others[] = {
        {answer(200, release(dustora::APP_VERSION, repo)), "لديك احدث اصدار"},
        {answer(404, ""), "لا توجد اصدارات منشورة بعد"},
        {answer(500, ""), "تعذر الاتصال، تاكد من الانترنت"},
    };
    // Each outcome has to clear the one before it, so no download button is left from v9.3.0.
    for (const auto& [fetch, text] : others) {
        run(fetch);
        EXPECT_NE(label_named(dialog, text), nullptr) << text.toStdString();
        EXPECT_EQ(button_named(dialog, "تنزيل"), nullptr);
    }
    // Reads the result left by the last run, the 500 reply, so that entry must stay last in the
    // list.
    EXPECT_EQ(dustora::testing::text_colour(label_named(dialog, "تعذر الاتصال، تاكد من الانترنت")),
              "#C62828");
}

TEST(AboutDialog, ClosingItDuringACheckLeavesNoTrace) {
    TestWindow w;
    // Shared ownership keeps the flag alive for the fetch even if the test function ends first.
    auto released = std::make_shared<std::atomic<bool>>(false);
    // Blocks until released. It has to run off the window's thread, or the click below would not
    // return.
    w.app.release_fetch = [released](const std::string&, int) {
        while (!released->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A version new enough to show a badge, so a late answer that still got through would be
        // seen.
        return std::optional<HttpResponse>(HttpResponse{200, release("v9.9.9", repo)});
    };
    w.app._show_license();
    button_named(w.app._license_win, "فحص التحديثات")->click();
    w.app._license_win->close();
    QTest::qWait(50);
    ASSERT_TRUE(w.app._license_win.isNull());
    // Released after the dialog is known to be gone, so the answer surely arrives too late for it.
    released->store(true);
    // Long enough for the fetch to wake from its 10 ms sleep and answer. Together with the 50 ms
    // above it stays well below 2 s, so the start-up check, which would use the same fetch and
    // show the badge, has not begun.
    QTest::qWait(600);
    EXPECT_TRUE(w.app.update_box->isHidden());
}

TEST(ReleaseBadge, TheWindowGoesWhileItsStartUpCheckWaits) {
    // The check starts by itself after 2 s; its answer comes after the
    // window is gone and goes nowhere (the sanitizer build sees any use of
    // the window after that).
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto released = std::make_shared<std::atomic<bool>>(false);
    // Held by pointer so that the window can be destroyed in the middle of the test.
    auto window = std::make_unique<TestWindow>();
    window->app.release_fetch = [started, released](const std::string&, int) {
        started->store(true);
        while (!released->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::optional<HttpResponse>(HttpResponse{200, release("v9.9.9", repo)});
    };
    // Waits until the fetch is really running; destroying the window earlier would test a check
    // that had not begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->load(); }, 5000));
    // The fetch is still blocked here and is released on the next line, so a destructor that
    // waited for it would hang.
    window.reset();
    released->store(true);
    // Serves events after the release, so anything the old check still posts is delivered while
    // the test can notice it.
    QTest::qWait(700);
    // A new window is untouched by the old one's answer.
    TestWindow next;
    EXPECT_TRUE(next.app.update_box->isHidden());
}
