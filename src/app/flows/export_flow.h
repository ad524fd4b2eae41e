#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/shell/shell.h"
#include "core/message_queue.h"
#include "interchange/tree_export.h"

class QWidget;

namespace dustora::app {

// The scanned folder saved to a file the user names, on a worker: in ncdu's
// format, which other disk-usage tools open ("حفظ الفحص…"), or as a CSV
// sheet ("حفظ كجدول…"). The folder is walked again as it is now, as the
// format holds every file and the result only the totals.
class ExportFlow {
  public:
    struct Hooks {
        // The root of the finished scan; nothing while none is shown.
        std::function<std::optional<std::string>()> root;
        // A save starts (true) or ended (false).
        std::function<void(bool)> saving;
    };

    // `context` is the window, which polling never outlives.
    ExportFlow(QWidget* context, Shell shell, Hooks hooks);

    void save(interchange::ExportFormat format);

  private:
    struct Saved {
        std::string file;
        std::uint64_t files = 0;
        std::uint64_t folders = 0;
    };
    struct Failed {
        std::string file;
    };
    using Message = std::variant<Saved, Failed>;

    void poll();

    QWidget* context_;
    Shell shell_;
    Hooks hooks_;
    std::shared_ptr<MessageQueue<Message>> queue_;
};

}  // namespace dustora::app
