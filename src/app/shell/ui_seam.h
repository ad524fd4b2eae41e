#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/worker_control.h"
#include "platform/elevated.h"

class QWidget;

namespace dustora::app {

// Everything of the window that waits on the user, starts another program
// or outlives the run: modal boxes, the folder chooser, the file manager and
// the user's remembered choices. Tests answer it without blocking and
// remember nothing beyond the test.
class UiSeam {
  public:
    virtual ~UiSeam() = default;
    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // The chosen folder, or nothing when the user cancels.
    virtual std::optional<QString> choose_folder(const QString& title, const QString& start) = 0;
    // The file to write, `suggested` offered first and `filter` naming its
    // kinds; nothing when the user cancels.
    // The file to read, starting in `start`; nothing when the user cancels.
    virtual std::optional<QString> choose_open_file(const QString& title, const QString& start,
                                                    const QString& filter) = 0;
    virtual std::optional<QString> choose_save_file(const QString& title, const QString& suggested,
                                                    const QString& filter) = 0;
    // Shows a path in the file manager; the failure's text, or nothing.
    virtual std::optional<std::string> open_location(const std::string& path) = 0;
    // Shows the Recycle Bin (the Trash) in the file manager; the failure's text.
    virtual std::optional<std::string> open_recycle_bin() = 0;
    // Opens a web or mailto address with the system's handler; the failure's text.
    virtual std::optional<std::string> open_link(const std::string& url) = 0;
    // A choice the user made in an earlier run, by its key; nothing when none
    // was kept.
    virtual std::optional<QString> remembered(const QString& key) = 0;
    virtual void remember(const QString& key, const QString& value) = 0;
    // Runs the program's own dustora-cli with `arguments` and an
    // administrator's rights, after the system's prompt, until it ends or
    // `stop` is set. Called on a worker, never on the window's thread.
    virtual platform::ElevatedRun run_elevated_reader(const std::vector<std::string>& arguments,
                                                      const StopFlag& stop) = 0;
};

// The real boxes, chooser and file manager, owned by the window `parent`.
class QtUiSeam : public UiSeam {
  public:
    explicit QtUiSeam(QWidget* parent) : parent_(parent) {}
    void info(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> choose_folder(const QString& title, const QString& start) override;
    std::optional<QString> choose_open_file(const QString& title, const QString& start,
                                            const QString& filter) override;
    std::optional<QString> choose_save_file(const QString& title, const QString& suggested,
                                            const QString& filter) override;
    std::optional<std::string> open_location(const std::string& path) override;
    std::optional<std::string> open_recycle_bin() override;
    std::optional<std::string> open_link(const std::string& url) override;
    // In the user's settings of the program (QSettings).
    std::optional<QString> remembered(const QString& key) override;
    void remember(const QString& key, const QString& value) override;
    // dustora-cli.exe beside the window's program: only Windows has the prompt.
    platform::ElevatedRun run_elevated_reader(const std::vector<std::string>& arguments,
                                              const StopFlag& stop) override;

  private:
    QWidget* parent_;
};

}  // namespace dustora::app
