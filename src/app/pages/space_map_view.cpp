/*
 * Draws the laid tiles of a space map and turns clicks, keys and tooltips into choices and hook
 * calls. relayout() fetches the tiles from the lay_out hook for the current size, and painting,
 * hit tests and arrow moves read that one vector. The choice is an index into it, so a new layout
 * has to find the chosen tile again by path and kind. choose() refreshes the frame and the
 * accessible description, and tells the owner when the user chose. During a resize the old tiles
 * are painted scaled until a short timer runs out.
 */
#include "app/pages/space_map_view.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <limits>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

using scan::MapTile;

// A file's fill by its category; the rest of a folder's files in gray.
QColor fill_of(const MapTile& tile) {
    if (tile.kind == MapTile::Kind::other_files)
        return QColor(palette::gray);
    // Depth alternates the two fills, so a folder stands out from the one around it: depth 0 gets
    // the card colour, depth 1 the stripe, depth 2 the card again.
    if (tile.kind == MapTile::Kind::folder)
        return tile.depth % 2 == 0 ? QColor(palette::card) : QColor(palette::stripe);
    // Soft tints, so that a label stays legible on any of them.
    constexpr std::pair<std::string_view, const char*> fills[] = {
        {"media", "#9CC3F0"}, {"doc", "#A8DDB5"},    {"archive", "#F4C98B"},
        {"exec", "#C9B6EC"},  {"system", "#F2A7A0"}, {"junk", "#E7D58A"},
    };
    const std::string_view category = fileinfo::category_of(tile.path);
    for (const auto& [name, colour] : fills) {
        if (category == name)
            return QColor(colour);
    }
    return QColor("#C9D3DF");
}

// How long a size must stay before the tiles are laid for it.
constexpr int settle_time = 80;

QRectF rect_of(const squarify::Rect& r) {
    return QRectF(r.x, r.y, r.w, r.h);
}

}  // namespace

SpaceMapView::SpaceMapView(QWidget* parent, Hooks hooks, std::function<int(double)> lpx)
    : QWidget(parent), hooks_(std::move(hooks)), lpx_(std::move(lpx)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName("خريطة المساحة");
    setMinimumSize(lpx_(200), lpx_(150));
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(settle_time);
    QObject::connect(settle_, &QTimer::timeout, this, [this] { relayout(); });
}

// The pointer leads into tiles_, so it is good until the next relayout() replaces the vector;
// don't keep it across one.
const MapTile* SpaceMapView::chosen() const {
    return chosen_ ? &tiles_[*chosen_] : nullptr;
}

namespace {

QFont label_font() {
    return ui_font(9);
}

}  // namespace

// For a font height of 16 this gives ceil(18.4) + 2 = 21. paintEvent() takes the 2 off again to
// get the height of one text line, so the two must change together.
double SpaceMapView::header_height() {
    // A little above the font's line: Latin and digits in an Arabic name
    // come from fallback fonts that reach lower.
    return std::ceil(QFontMetricsF(label_font()).height() * 1.15) + 2;
}

void SpaceMapView::relayout() {
    // The old index says nothing about the new vector, so the path is copied before tiles_ is
    // replaced.
    const std::optional<std::string> kept =
        chosen_ ? std::optional(tiles_[*chosen_].path) : std::nullopt;
    // The tile for a folder's other files carries the folder's path, so the path alone could bring
    // back the wrong one of the two.
    const bool kept_other = chosen_ && tiles_[*chosen_].kind == MapTile::Kind::other_files;
    settle_->stop();
    laid_size_ = size();
    tiles_ = hooks_.lay_out(
        squarify::Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
    chosen_.reset();
    for (std::size_t i = 0; kept && i < tiles_.size(); ++i) {
        if (tiles_[i].path == *kept && (tiles_[i].kind == MapTile::Kind::other_files) == kept_other)
            chosen_ = i;
    }
    // Goes through choose() even when the tile is gone, so that the accessible description is
    // rewritten or emptied; false keeps the owner from hearing a layout as a user's choice.
    choose(chosen_, false);
    update();
}

void SpaceMapView::show_path(const std::string& path) {
    std::optional<std::size_t> found;
    std::size_t best = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const MapTile& tile = tiles_[i];
        if (tile.kind == MapTile::Kind::other_files)
            continue;
        const bool holds = tile.path == path || paths::native::inside(path, tile.path);
        // Of the tiles that hold the path, the one with the longest path is the innermost. For
        // /a/b/c.txt with tiles /a and /a/b, both hold it, and 4 characters beat 2. With no
        // holder, choose() gets nothing and the old choice is dropped.
        if (holds && tile.path.size() >= best) {
            found = i;
            best = tile.path.size();
        }
    }
    choose(found, false);
}

void SpaceMapView::set_empty_text(const QString& text) {
    empty_text_ = text;
    update();
}

// `index` must be in range for the current tiles_. The hook runs last, so it already finds the new
// choice through chosen().
void SpaceMapView::choose(std::optional<std::size_t> index, bool tell) {
    chosen_ = index;
    // The description is what a screen reader says of the map now.
    setAccessibleDescription(chosen_ ? tile_text(tiles_[*chosen_]) : QString());
    update();
    if (tell && chosen_ && hooks_.chosen)
        hooks_.chosen(tiles_[*chosen_]);
}

QString SpaceMapView::tile_name(const MapTile& tile) const {
    if (tile.kind == MapTile::Kind::other_files)
        return "ملفات اخرى";
    return display_path(paths::display_name(paths::native_style, tile.path));
}

QString SpaceMapView::tile_text(const MapTile& tile) const {
    QString text = tile_name(tile) + "، " + ar_size_text(tile.bytes);
    // A tile without a parent has no share to tell, and a parent of 0 bytes would divide by zero.
    // 250 bytes in a folder of 1000 read as 25%.
    if (tile.parent != MapTile::NO_PARENT && tiles_[tile.parent].bytes > 0) {
        const double share =
            static_cast<double>(tile.bytes) / static_cast<double>(tiles_[tile.parent].bytes) * 100;
        text += "، " + QString::number(static_cast<long long>(std::lround(share))) + "% من المجلد";
    }
    return text;
}

void SpaceMapView::paintEvent(QPaintEvent*) {
    // Catches a size that no timer is waiting for. laid_size_ starts as an invalid QSize, which
    // equals no real size, so an unlaid map gets its tiles here.
    if (size() != laid_size_ && !settle_->isActive())
        relayout();
    QPainter p(this);
    // Labels are paragraphs of the window's direction, as in the lists.
    p.setLayoutDirection(layoutDirection());
    p.fillRect(rect(), QColor(palette::card));
    if (tiles_.empty()) {
        p.setPen(QColor(palette::muted));
        p.setFont(ui_font(10));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, empty_text_);
        return;
    }
    // Tiles laid 400 wide and shown at 500 are drawn 1.25 times as wide, labels included. The
    // emptiness test keeps a zero laid size out of the division.
    if (size() != laid_size_ && !laid_size_.isEmpty()) {
        p.scale(static_cast<double>(width()) / laid_size_.width(),
                static_cast<double>(height()) / laid_size_.height());
    }
    const QFont font = label_font();
    const QFontMetrics metrics(font);
    p.setFont(font);
    const double line = header_height() - 2;
    // Tiles are painted in vector order, so a folder has to come before what it holds, or its fill
    // would cover them.
    for (const MapTile& tile : tiles_) {
        const QRectF r = rect_of(tile.rect);
        p.fillRect(r, fill_of(tile));
        p.setPen(
            QPen(QColor(tile.kind == MapTile::Kind::folder ? palette::muted : palette::line), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        // A label where it fits: the name, and the size below it when there
        // is room; folders label their header strip.
        const QRectF room = r.adjusted(3, 1, -3, -1);
        if (room.width() < lpx_(36) || room.height() < line)
            continue;
        // A name may mix scripts whose fallback fonts reach below the line
        // the map's font gives, so a label is cut at its tile, not its line.
        p.save();
        p.setClipRect(r);
        p.setPen(QColor(palette::text));
        const QString name = natural_run(
            metrics.elidedText(tile_name(tile), Qt::ElideMiddle, static_cast<int>(room.width())));
        p.drawText(QRectF(room.x(), room.y(), room.width(), line),
                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip, name);
        // A folder's space below the strip belongs to its tiles, so its size is left to the
        // tooltip.
        if (tile.kind != MapTile::Kind::folder && room.height() >= 2 * line) {
            p.setPen(QColor(palette::muted));
            p.drawText(QRectF(room.x(), room.y() + line, room.width(), line),
                       Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip,
                       ltr_run(size_cell(tile.bytes)));
        }
        p.restore();
    }
    // The chosen tile is framed; with the focus here and no tile chosen
    // yet, the folder shown is, so the focus is never out of sight.
    const MapTile* framed = chosen() ? chosen() : hasFocus() ? &tiles_.front() : nullptr;
    if (framed) {
        p.setPen(QPen(QColor(hasFocus() ? palette::blue : palette::muted), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect_of(framed->rect).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

// start() restarts a running timer, so the 80 ms count from the latest resize event. A hidden map
// has no drag to smooth and is laid at once.
void SpaceMapView::resizeEvent(QResizeEvent*) {
    if (isVisible())
        settle_->start();
    else
        relayout();
}

void SpaceMapView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (const auto hit = scan::tile_at(tiles_, event->position().x(), event->position().y()))
        choose(hit, true);
}

void SpaceMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The innermost folder under the pointer opens, a file's folder for a file.
    auto hit = scan::tile_at(tiles_, event->position().x(), event->position().y());
    // Climbs by parent index: a file's tile leads to its folder, and a tile with no parent ends
    // the climb with nothing to open.
    while (hit && tiles_[*hit].kind != MapTile::Kind::folder)
        hit = tiles_[*hit].parent == MapTile::NO_PARENT ? std::nullopt
                                                        : std::optional(tiles_[*hit].parent);
    if (hit && hooks_.opened)
        hooks_.opened(tiles_[*hit]);
}

void SpaceMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dx = event->key() == Qt::Key_Left    ? -1
                           : event->key() == Qt::Key_Right ? 1
                                                           : 0;
            const int dy = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
            // With nothing chosen, or the folder shown, the first key
            // chooses the largest tile in it.
            const auto next =
                chosen_ && *chosen_ != 0
                    ? neighbour(dx, dy)
                    : (tiles_.size() > 1 ? std::optional<std::size_t>(1) : std::nullopt);
            if (next)
                choose(next, true);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const MapTile* tile = chosen();
                tile && tile->kind == MapTile::Kind::folder && hooks_.opened)
                hooks_.opened(*tile);
            return;
        case Qt::Key_Backspace:
            if (hooks_.up)
                hooks_.up();
            return;
        case Qt::Key_Delete:
            if (hooks_.remove)
                hooks_.remove();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Needs a chosen tile. Each candidate costs its distance along the arrow plus twice its offset to
// the side, so straight ahead beats near but askew: 100 along and 10 aside cost 120, 60 along and
// 50 aside cost 160.
std::optional<std::size_t> SpaceMapView::neighbour(int dx, int dy) const {
    const squarify::Rect& from = tiles_[*chosen_].rect;
    const double cx = from.x + from.w / 2;
    const double cy = from.y + from.h / 2;
    std::optional<std::size_t> best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const squarify::Rect& r = tiles_[i].rect;
        // Only the tiles beside it in its folder: Enter goes into a folder.
        if (i == *chosen_ || tiles_[i].parent != tiles_[*chosen_].parent)
            continue;
        const double ox = r.x + r.w / 2 - cx;
        const double oy = r.y + r.h / 2 - cy;
        // Multiplying by the direction makes ahead positive: for Left, an offset of -40 becomes
        // 40. Tiles level with the centre or behind it are dropped.
        const double along = dx != 0 ? ox * dx : oy * dy;
        const double across = dx != 0 ? std::abs(oy) : std::abs(ox);
        if (along <= 0)
            continue;
        const double cost = along + 2 * across;
        if (cost < best_cost) {
            best_cost = cost;
            best = i;
        }
    }
    return best;
}

bool SpaceMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto hit = scan::tile_at(tiles_, help->pos().x(), help->pos().y());
        // Without this the tip of the last tile could linger where there is none.
        if (!hit) {
            QToolTip::hideText();
            return true;
        }
        const MapTile& tile = tiles_[*hit];
        QString tip = display_path(tile.path) + "\n" + ar_size_text(tile.bytes);
        if (tile.kind == MapTile::Kind::other_files)
            tip = "ملفات اخرى في " + tip +
                  "\nالفحص يحفظ الملفات الكبيرة وحدها، وهذه بقية ملفات المجلد";
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace dustora::app
