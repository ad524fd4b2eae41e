#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/job_runner.h"
#include "updater/updater.h"

namespace dustora::app {

class AnnouncedLabel;
class Btn;

// The program's about box: name and version, rights, addresses as links,
// a release check on demand, and the licence.
class AboutDialog : public QDialog {
  public:
    struct Hooks {
        // Opens a web or mail address.
        std::function<void(const std::string&)> open_link;
        // How the release check reaches the server, read when it starts.
        std::function<updater::Fetch()> fetch;
        // A newer release was found: the window's badge shows it.
        std::function<void(const std::string& tag, const std::string& url)> show_update;
    };

    // The release check runs on `jobs`.
    AboutDialog(QWidget* parent, const std::optional<QPixmap>& logo, JobRunner& jobs, Hooks hooks);

  private:
    // Checks for a release and shows the outcome beside the button.
    void check_for_update(Btn* button, AnnouncedLabel* result);

    JobRunner& jobs_;
    Hooks hooks_;
};

}  // namespace dustora::app
