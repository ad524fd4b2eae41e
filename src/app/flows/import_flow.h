#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/shell/shell.h"
#include "core/message_queue.h"
#include "interchange/ncdu_import.h"

class QWidget;

namespace dustora::app {

// A scan saved elsewhere ("فتح فحص محفوظ…"): ncdu's or gdu's export, or this
// program's own, read on a worker into a result the window shows as it
// shows a scan's. Nothing of it is shown until the whole file was read.
class ImportFlow {
  public:
    struct Hooks {
        // Reading starts (true) or ended (false).
        std::function<void(bool)> opening;
        // The whole file was read, from `file`.
        std::function<void(interchange::ImportedScan, const std::string& file)> loaded;
    };

    // `context` is the window, which polling never outlives.
    ImportFlow(QWidget* context, Shell shell, Hooks hooks);

    void open();
    // Why a file could not be read, as a sentence.
    static QString failure_text(interchange::ImportFailure failure);

  private:
    struct Read {
        interchange::ImportedScan scan;
        std::string file;
    };
    struct Refused {
        interchange::ImportFailure why;
        std::string file;
    };
    using Message = std::variant<Read, Refused>;

    void poll();

    QWidget* context_;
    Shell shell_;
    Hooks hooks_;
    std::shared_ptr<MessageQueue<Message>> queue_;
};

}  // namespace dustora::app
