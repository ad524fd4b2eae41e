#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/shell.h"
#include "cleaner/cleaning_jobs.h"
#include "core/environment.h"

class QWidget;

namespace dustora::app {

// The header's two cleanings: the speed-up (temporary files and the Recycle
// Bin, measured, confirmed, then cleared) and the emptying of the bin alone.
class CleaningFlow {
  public:
    struct Hooks {
        std::function<Environment()> environment;
        // The speed-up runs (true) or ended (false): the actions it blocks.
        std::function<void(bool)> speeding_up;
        // The bin is being emptied (true), or no longer (false).
        std::function<void(bool)> emptying_bin;
        // What the bin holds may have changed.
        std::function<void()> bin_changed;
        std::function<void()> refresh_drives;
    };

    // `context` is the window, which polling never outlives; `queue` is the
    // speed-up's queue, owned by the window.
    CleaningFlow(QWidget* context, Shell shell, std::shared_ptr<cleaner::BoostQueue>& queue,
                 Hooks hooks);

    void speed_up();
    void poll_speed_up();
    void clear(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
               std::uint64_t rb_items);
    void end_speed_up();
    void speed_up_done(const cleaner::BoostCleared& cleared);
    void empty_bin();

  private:
    void schedule_poll();

    QWidget* context_;
    Shell shell_;
    std::shared_ptr<cleaner::BoostQueue>& queue_;
    Hooks hooks_;
};

}  // namespace dustora::app
