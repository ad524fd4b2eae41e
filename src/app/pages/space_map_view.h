#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scan/space_map.h"

class QTimer;

namespace dustora::app {

// The picture of a space map: a tile for each folder and file, labelled
// where there is room. It takes the focus; the arrows move to the nearest
// tile of the same folder in their direction, Enter opens a folder,
// Backspace goes up and Delete deletes. The chosen tile has a frame, and a screen reader hears its
// name, size and share of its folder as the map's description.
class SpaceMapView : public QWidget {
  public:
    struct Hooks {
        // The tiles for an area of this size; called again on each resize.
        std::function<std::vector<scan::MapTile>(squarify::Rect)> lay_out;
        // The user chose a tile, by a click or a key.
        std::function<void(const scan::MapTile&)> chosen;
        // A double-click or Enter on a folder's tile.
        std::function<void(const scan::MapTile&)> opened;
        // Backspace.
        std::function<void()> up;
        // Delete.
        std::function<void()> remove;
    };

    SpaceMapView(QWidget* parent, Hooks hooks, std::function<int(double)> lpx);

    // The height of a folder's header strip, which holds a line of its labels.
    static double header_height();

    // Lays the tiles anew; the chosen tile stays chosen while it is still there.
    void relayout();
    const std::vector<scan::MapTile>& tiles() const { return tiles_; }
    // The chosen tile, if any.
    const scan::MapTile* chosen() const;
    // Chooses the tile of `path`, else of the innermost folder holding it;
    // none when the map does not show it. Not told back as a choice.
    void show_path(const std::string& path);
    // What the map says when it has no tile.
    void set_empty_text(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void choose(std::optional<std::size_t> index, bool tell);
    // The nearest tile of the same folder whose centre lies in the
    // direction (dx, dy) from the chosen one's.
    std::optional<std::size_t> neighbour(int dx, int dy) const;
    QString tile_name(const scan::MapTile& tile) const;
    QString tile_text(const scan::MapTile& tile) const;

    Hooks hooks_;
    std::function<int(double)> lpx_;
    // While the user drags the window's size, the tiles laid for the last
    // size are drawn stretched, and laid anew once the size settles.
    QTimer* settle_;
    QSize laid_size_;
    std::vector<scan::MapTile> tiles_;
    std::optional<std::size_t> chosen_;
    QString empty_text_;
};

}  // namespace dustora::app
