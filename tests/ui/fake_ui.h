#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "app/app.h"
#include "app/kit/view_kit.h"
#include "app/shell/size_texts.h"
#include "app/shell/ui_seam.h"

namespace dustora::testing {

// Answers the window's boxes, chooser and file manager without blocking, and
// records what was asked.
class FakeUi : public app::UiSeam {
  public:
    struct Box {
        QString kind;
        QString title;
        QString text;
    };

    void info(const QString& title, const QString& text) override {
        boxes.push_back({"info", title, text});
    }
    void warning(const QString& title, const QString& text) override {
        boxes.push_back({"warning", title, text});
    }
    void error(const QString& title, const QString& text) override {
        boxes.push_back({"error", title, text});
    }
    bool ask_yes_no(const QString& title, const QString& text) override {
        boxes.push_back({"yes_no", title, text});
        if (on_question)
            on_question(title);
        if (answers.empty())
            return answer_yes;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> choose_folder(const QString& title, const QString& start) override {
        boxes.push_back({"chooser", title, start});
        return chosen_folder;
    }
    std::optional<QString> choose_open_file(const QString& title, const QString& start,
                                            const QString&) override {
        boxes.push_back({"open_chooser", title, start});
        return chosen_file;
    }
    std::optional<QString> choose_save_file(const QString& title, const QString& suggested,
                                            const QString&) override {
        boxes.push_back({"save_chooser", title, suggested});
        return chosen_file;
    }
    std::optional<std::string> open_location(const std::string& path) override {
        opened.push_back(path);
        return open_failure;
    }
    std::optional<std::string> open_recycle_bin() override {
        opened.push_back("<recycle bin>");
        return open_failure;
    }
    std::optional<std::string> open_link(const std::string& url) override {
        links.push_back(url);
        return std::nullopt;
    }
    std::optional<QString> remembered(const QString& key) override {
        const auto found = settings.find(key);
        return found != settings.end() ? std::optional(found->second) : std::nullopt;
    }
    void remember(const QString& key, const QString& value) override { settings[key] = value; }
    // Called on the scan's worker; the test reads what it saw once the scan ended.
    platform::ElevatedRun run_elevated_reader(const std::vector<std::string>& arguments,
                                              const StopFlag&) override {
        elevated_runs.push_back(arguments);
        return elevated(arguments);
    }

    std::vector<Box> boxes;
    std::vector<std::string> opened;
    std::vector<std::string> links;
    bool answer_yes = false;
    std::deque<bool> answers;  // taken first, one per question; then answer_yes
    // Runs while a question waits for its answer, as the user may act meanwhile.
    std::function<void(const QString& title)> on_question;
    std::optional<QString> chosen_folder;
    std::optional<QString> chosen_file;  // what the open and save choosers answer
    std::optional<std::string> open_failure;
    std::map<QString, QString> settings;  // what the window remembers
    // The elevated reader's stand-in: the user refuses the prompt unless a test says otherwise.
    std::function<platform::ElevatedRun(const std::vector<std::string>&)> elevated =
        [](const std::vector<std::string>&) {
            return platform::ElevatedRun{platform::ElevatedEnd::refused, 0, {}};
        };
    std::vector<std::vector<std::string>> elevated_runs;
};

// A box's text, line by line.
inline QStringList lines(const QString& text) {
    return text.split('\n');
}

// A text as a reader takes it in: without the direction marks that lay it
// out, and with plain spaces for the no-break ones that keep a path whole.
inline QString plain(const QString& text) {
    return app::without_marks(text);
}

// A view's rows as a reader takes them in, one per line from top to bottom:
// each row's cells joined by " | ", two spaces of indent per level; only
// expanded rows show their children. UTF-8, so that a failed comparison
// prints it as text.
inline std::string rows_text(const QTreeWidget* view) {
    QStringList out;
    const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* row,
                                                                     int depth) {
        QStringList cells;
        for (int c = 0; c < row->columnCount(); ++c)
            cells << plain(row->text(c)).trimmed();
        out << QString(2 * depth, ' ') + cells.join(" | ");
        if (row->isExpanded()) {
            for (int i = 0; i < row->childCount(); ++i)
                add(row->child(i), depth + 1);
        }
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        add(view->topLevelItem(i), 0);
    return out.join('\n').toStdString();
}

// The colour a label's text is drawn in, as #RRGGBB in capitals.
inline QString text_colour(QLabel* label) {
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText).name().toUpper();
}

// A main window whose boxes, chooser and file manager are answered by a FakeUi.
struct TestWindow {
    // `has_recycle` fixes the deletion mode (tests never touch the user's
    // own Recycle Bin: they hand in their own environment to delete).
    // `settings` holds what earlier runs remembered.
    explicit TestWindow(bool has_recycle = true, std::map<QString, QString> settings = {})
        : ui(with_settings(std::move(settings))),
          app(std::unique_ptr<app::UiSeam>(ui), ASSETS_DIR, has_recycle) {
        // No test reaches the network: the start-up check finds no answer.
        app.release_fetch = [](const std::string&, int) {
            return std::optional<updater::HttpResponse>();
        };
        // Nor keeps its scans in the user's history.
        app.history_file = [folder = history_folder.path()] {
            return QDir::toNativeSeparators(folder + "/history.sqlite").toStdString();
        };
        // And the elevated reader writes into the test's own folder.
        app.elevated_folder = [folder = history_folder.path()] {
            return QDir::toNativeSeparators(folder + "/elevated").toStdString();
        };
    }

    QTemporaryDir history_folder;
    FakeUi* ui;
    app::App app;

    // Deletes the selection as the delete button does, and waits until the
    // deletion ended and was reported.
    void delete_selected() {
        app._delete_selected();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !app.deleting(); }, 20000));
    }

    // Shows the window and waits until it is drawn.
    bool show() {
        app.show();
        return QTest::qWaitForWindowExposed(&app);
    }

  private:
    static FakeUi* with_settings(std::map<QString, QString> settings) {
        auto* ui = new FakeUi;
        ui->settings = std::move(settings);
        // The disk's changes are followed only where a test asks: elsewhere
        // a test's own changes would be scanned again under it.
        ui->settings.try_emplace("tree/follow_changes", "off");
        return ui;
    }
};

}  // namespace dustora::testing
