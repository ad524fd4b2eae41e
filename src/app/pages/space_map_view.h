#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/paths.h"
#include "scan/map_keys.h"
#include "scan/space_map.h"

class QTimer;
class QVariantAnimation;

namespace dustora::app {

class SpaceMapAccess;

// The picture of a space map: a tile for each folder and file, shaded as a
// cushion (or flat), folders framed with a header of their name and size,
// and labelled where there is room. It takes the focus and keeps it; the
// keys are those of scan::map_step (arrows to the nearest tile anywhere in
// the map, Enter in, Backspace out), Delete deletes; the wheel and
// Ctrl+plus or minus zoom in and out. The chosen tile has a frame, the tile
// under the pointer and its folders an outline; a screen reader finds the
// tiles as the map's children and hears each choice once, as the focus.
class SpaceMapView : public QWidget {
  public:
    struct Hooks {
        // The tiles for an area of this size; called again on each resize.
        std::function<std::vector<scan::MapTile>(squarify::Rect)> lay_out;
        // The user chose a tile, by a click or a key.
        std::function<void(const scan::MapTile&)> chosen;
        // A double-click, Enter, the wheel or Ctrl+plus on a folder's tile.
        std::function<void(const scan::MapTile&)> opened;
        // Backspace, the wheel or Ctrl+minus.
        std::function<void()> up;
        // Whether there is a folder above the one shown.
        std::function<bool()> can_go_up;
        // Delete.
        std::function<void()> remove;
        // Lines the tooltip of a tile adds below its path, size and share.
        std::function<QString(const scan::MapTile&)> describe;
        // The tiles were laid anew.
        std::function<void()> laid;
    };

    SpaceMapView(QWidget* parent, Hooks hooks, std::function<int(double)> lpx);
    ~SpaceMapView() override;

    // The height of a folder's header strip, which holds a line of its labels.
    static double header_height();
    // The fill of a file of a category (a key of the file types) and of the
    // rest of a folder's files.
    static QColor category_colour(std::string_view category);
    static QColor other_files_colour();
    // The grey of the used space the folders do not show, and its key
    // among the categories of the legend.
    static QColor unexplained_colour();
    static constexpr std::string_view unexplained_key = "unexplained";

    // Lays the tiles anew; the chosen tile stays chosen while it is still there.
    void relayout();
    // Lets go of the tiles, which name the result's texts, before the result
    // changes; the choice is kept for the next layout.
    void forget();
    const std::vector<scan::MapTile>& tiles() const { return tiles_; }
    // The chosen tile, if any.
    const scan::MapTile* chosen() const;
    // The tile under the pointer, if any.
    const scan::MapTile* hovered() const;
    // Chooses the tile of `path`, else of the innermost folder holding it;
    // none when the map does not show it. Not told back as a choice.
    void show_path(const std::string& path);
    // What hovering over a tile tells: its path, size, share and what the
    // page adds.
    QString tooltip_of(const scan::MapTile& tile) const;
    // Where the tip `tip` is shown for the pointer at `at` (on the screen),
    // so that it lies within the window.
    QPoint tip_anchor(QPoint at, const QString& tip) const;
    // What a screen reader hears of a tile: its name, size and share of its folder.
    QString spoken(const scan::MapTile& tile) const;
    SpaceMapAccess& access() const { return *access_; }
    // What the map says when it has no tile.
    void set_empty_text(const QString& text);
    // Cushion shading, or flat tiles.
    void set_cushions(bool on);
    // Whether zooming in and out moves the picture for a moment.
    void set_animated(bool on) { animated_ = on; }
    // How the tiles' paths are written: a saved scan keeps the form of
    // where it was made.
    void set_path_style(paths::Style style) { path_style_ = style; }
    // The files of one category (the rest of a folder's files: "") stand
    // out, the rest fade; none: all alike.
    void set_highlight(std::optional<std::string> category);
    // The bytes of each category's file tiles (the rest of a folder's files
    // under ""), in the order first met.
    std::vector<std::pair<std::string_view, std::uint64_t>> category_bytes() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void choose(std::optional<std::size_t> index, bool tell);
    // The arrows, Enter and Backspace.
    void step(scan::MapKey key);
    void hover(std::optional<std::size_t> index);
    // The folder just inside the one shown that holds the tile `index`.
    std::optional<std::size_t> zoom_target(std::optional<std::size_t> index) const;
    QString tile_name(const scan::MapTile& tile) const;
    // The widest a line of a tooltip may be, and the tip's own edge.
    int tip_width() const;
    int tip_frame() const;
    // Draws the tiles and their labels into `picture_`.
    void draw_picture();
    void draw_labels(QPainter& p) const;
    // Starts the move from the picture of `old_top` to the one shown now.
    void start_zoom(const std::vector<scan::MapTile>& old_tiles, QImage old_picture);

    Hooks hooks_;
    std::unique_ptr<SpaceMapAccess> access_;
    // While a choice is told, the page's answer (its selection elsewhere
    // coming back) does not choose again.
    bool telling_ = false;
    // The choice a screen reader last heard: the folder shown, the chosen
    // tile's path and its kind.
    std::optional<std::tuple<std::string, std::string, scan::MapTile::Kind>> heard_;
    std::function<int(double)> lpx_;
    // While the user drags the window's size, the tiles laid for the last
    // size are drawn stretched, and laid anew once the size settles.
    QTimer* settle_;
    QSize laid_size_;
    std::vector<scan::MapTile> tiles_;
    std::vector<std::string_view> categories_;  // of each tile; "" for all but files
    std::optional<std::size_t> chosen_;
    // The chosen tile's path, kept apart from the tiles that name it.
    std::optional<std::string> chosen_path_;
    scan::MapTile::Kind chosen_kind_ = scan::MapTile::Kind::folder;
    std::optional<std::size_t> hovered_;
    QString empty_text_;
    bool cushions_ = true;
    bool animated_ = true;
    paths::Style path_style_ = paths::native_style;
    std::optional<std::string> highlight_;
    // The tiles drawn once, with their labels; the frames of the chosen and
    // the hovered tiles go over it.
    QImage picture_;
    bool picture_stale_ = true;
    // A zoom in progress: the picture before it, moved from `zoom_from_` to
    // `zoom_to_` (in the widget's units) as the animation runs.
    QVariantAnimation* zoom_;
    QImage zoom_picture_;
    QRectF zoom_from_;
    QRectF zoom_to_;
    bool zoom_over_ = false;  // the old picture covers the new one (zooming out)
    int wheel_ = 0;           // wheel steps not yet acted on, in eighths of a degree
};

}  // namespace dustora::app
