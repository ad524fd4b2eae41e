#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "platform/drives.h"

namespace dustora::app {

// The fill state of a drive: its text, colour and tint.
struct FillState {
    QString text;
    const char* colour;
    const char* tint;
};

// used / total × 100, and 0 for a volume of total 0.
double fill_percentage(std::uint64_t total, std::uint64_t used);
FillState fill_state(double percentage);

// The fill bar of a drive card: the state colour over `percentage` of the
// width, from the right edge, redrawn at every size.
class FillBar : public QWidget {
  public:
    FillBar(QWidget* parent, double percentage, const char* colour, int height);
    double percentage() const { return percentage_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double percentage_;
    QColor colour_;
};

// The row of drive cards under the steps bar: each drive's letter, fill
// state, bar and free space, up to four in a row.
class DrivePanel : public QWidget {
  public:
    DrivePanel(QWidget* parent, const Shell& shell);

    // Replaces the cards with one per drive.
    void show_drives(const std::vector<platform::Drive>& drives);
    // After a scan of the drive's root: the card of `root` tells the used
    // space its folders do not show, until the program ends.
    void show_unexplained(const std::string& root, std::uint64_t bytes);
    QWidget* card_for(const std::string& root, const std::string& letter, std::uint64_t total,
                      std::uint64_t used, std::uint64_t free);
    // Whether each card stands on one line (in a short window), or on three.
    void set_slim(bool slim);
    bool slim() const { return slim_; }

  private:
    bool slim_ = false;
    std::function<int(double)> lpx_;
    std::vector<platform::Drive> drives_;
    std::map<std::string, std::uint64_t> unexplained_;
};

}  // namespace dustora::app
