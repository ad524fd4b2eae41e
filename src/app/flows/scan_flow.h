#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/shell.h"
#include "scan/scan_engine.h"

class QWidget;

namespace dustora::app {

// The scan of the chosen drive or folder on a worker, its progress on the
// status line, and its result handed to the window.
class ScanFlow {
  public:
    // The scan's state, owned by the window.
    struct State {
        std::optional<scan::ScanResult>& result;
        std::optional<std::string>& root;
        std::shared_ptr<scan::StopFlag>& stop;
        std::shared_ptr<scan::ScanQueue>& queue;
    };
    struct Hooks {
        // The drive or folder chosen to scan, as typed or picked.
        std::function<QString()> target;
        // A scan starts (true) or ended (false): the actions it blocks.
        std::function<void(bool)> scanning;
        // A new scan begins: what showed the previous result goes.
        std::function<void()> cleared;
        // The result is in `State::result`.
        std::function<void()> result_ready;
        // Whether the drive just walked could be read whole by the reader
        // with an administrator's rights: the button that starts it shows.
        std::function<void(bool)> offer_elevation;
    };

    // `context` is the window, which polling never outlives.
    ScanFlow(QWidget* context, Shell shell, State state, Hooks hooks);

    // With `read_instead`, the engine tries it before the walk (the drive
    // read by the elevated reader).
    void start(std::function<bool(scan::ScanEngine&)> read_instead = {});
    void stop();
    void poll();
    // Ends a scan with `text` on the status line.
    void finish(const QString& text, Tone tone);
    void done(scan::ScanResult result);

  private:
    QWidget* context_;
    Shell shell_;
    State state_;
    Hooks hooks_;
    // Why this scan walks a drive it could have read whole, told at its end.
    QString walk_note_;
};

}  // namespace dustora::app
