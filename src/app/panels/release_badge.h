#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/shell/job_runner.h"
#include "updater/updater.h"

namespace dustora::app {

// The footer's notice of a newer release: its tag and a button to its page.
// Hidden until a release is found; the first one found stays.
class ReleaseBadge : public QWidget {
  public:
    // `open_link` opens the release's page; the check runs on `jobs`.
    ReleaseBadge(QWidget* parent, JobRunner& jobs,
                 std::function<void(const std::string&)> open_link);

    // Asks the server on a worker; a newer release shows the badge.
    void check(const updater::Fetch& fetch);
    void show_release(const std::string& tag, const std::string& url);

  private:
    JobRunner& jobs_;
    std::function<void(const std::string&)> open_link_;
};

}  // namespace dustora::app
