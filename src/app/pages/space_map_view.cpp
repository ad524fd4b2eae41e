#include "app/pages/space_map_view.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

#include "app/kit/elided_name.h"
#include "app/kit/name_order.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/pages/space_map_access.h"
#include "app/shell/size_texts.h"
#include "core/cushion.h"
#include "core/paths.h"
#include "fileinfo/file_types.h"

namespace dustora::app {

namespace {

using scan::MapTile;

// How long a size must stay before the tiles are laid for it.
constexpr int settle_time = 80;
// How long a zoom moves the picture.
constexpr int zoom_time = 140;

QRectF rect_of(const squarify::Rect& r) {
    return QRectF(r.x, r.y, r.w, r.h);
}

// A folder's fill, alternating by depth so that neighbours stand apart.
QColor folder_colour(int depth) {
    return depth % 2 == 0 ? QColor("#E9EEF5") : QColor("#DCE4EE");
}

// A colour faded towards white, for tiles outside a highlighted category.
QColor faded(const QColor& colour) {
    return QColor::fromRgbF(colour.redF() * 0.3f + 0.7f, colour.greenF() * 0.3f + 0.7f,
                            colour.blueF() * 0.3f + 0.7f);
}

std::uint32_t rgb_of(const QColor& colour) {
    return colour.rgb() & 0xFFFFFFu;
}

void fill(const cushion::Pixels& image, const QRectF& r, std::uint32_t rgb) {
    const int left = std::max(0, static_cast<int>(std::lround(r.left() * image.scale)));
    const int top = std::max(0, static_cast<int>(std::lround(r.top() * image.scale)));
    const int right = std::min(image.width, static_cast<int>(std::lround(r.right() * image.scale)));
    const int bottom =
        std::min(image.height, static_cast<int>(std::lround(r.bottom() * image.scale)));
    for (int row = top; row < bottom; ++row)
        std::fill(image.data + row * image.stride + left, image.data + row * image.stride + right,
                  0xFF000000u | rgb);
}

QFont label_font() {
    return ui_font(9);
}

// The outline of a rectangle `width` wide, as the region a repaint needs.
QRegion band(const QRectF& r, int width) {
    const QRect outer = r.toAlignedRect().adjusted(-1, -1, 1, 1);
    return QRegion(outer).subtracted(
        QRegion(outer.adjusted(width + 1, width + 1, -width - 1, -width - 1)));
}

}  // namespace

QColor SpaceMapView::category_colour(std::string_view category) {
    // Mid tones, so that the cushions' light and shade both show; red and
    // green keep the meaning they have elsewhere: keep and safe to delete.
    constexpr std::pair<std::string_view, const char*> fills[] = {
        {"media", "#6E9FD8"}, {"doc", "#5FB3B3"},    {"archive", "#B08BD0"},
        {"exec", "#D38FB8"},  {"system", "#D9776F"}, {"junk", "#7DB86A"},
    };
    for (const auto& [name, colour] : fills) {
        if (category == name)
            return QColor(colour);
    }
    return QColor("#C8B68E");
}

QColor SpaceMapView::other_files_colour() {
    return QColor("#B7C0CC");
}

QColor SpaceMapView::unexplained_colour() {
    return QColor("#8A8D91");
}

SpaceMapView::SpaceMapView(QWidget* parent, Hooks hooks, std::function<int(double)> lpx)
    : QWidget(parent),
      hooks_(std::move(hooks)),
      access_(std::make_unique<SpaceMapAccess>(this)),
      lpx_(std::move(lpx)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName("خريطة المساحة");
    setMinimumSize(lpx_(200), lpx_(150));
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(settle_time);
    QObject::connect(settle_, &QTimer::timeout, this, [this] { relayout(); });
    zoom_ = new QVariantAnimation(this);
    zoom_->setDuration(zoom_time);
    zoom_->setStartValue(0.0);
    zoom_->setEndValue(1.0);
    zoom_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(zoom_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    QObject::connect(zoom_, &QVariantAnimation::finished, this, [this] {
        zoom_picture_ = QImage();
        update();
    });
}

SpaceMapView::~SpaceMapView() = default;

// The pointer leads into tiles_, so it is good until the next relayout() replaces the vector;
// don't keep it across one.
const MapTile* SpaceMapView::chosen() const {
    return chosen_ ? &tiles_[*chosen_] : nullptr;
}

const MapTile* SpaceMapView::hovered() const {
    return hovered_ ? &tiles_[*hovered_] : nullptr;
}

// For a font height of 16 this gives ceil(18.4) + 2 = 21. paintEvent() takes the 2 off again to
// get the height of one text line, so the two must change together.
double SpaceMapView::header_height() {
    // A little above the font's line: Latin and digits in an Arabic name
    // come from fallback fonts that reach lower.
    return std::ceil(QFontMetricsF(label_font()).height() * 1.15) + 2;
}

void SpaceMapView::relayout() {
    settle_->stop();
    laid_size_ = size();
    access_->forget();
    std::vector<MapTile> old_tiles = std::move(tiles_);
    QImage old_picture = picture_;
    tiles_ = hooks_.lay_out(
        squarify::Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
    categories_.assign(tiles_.size(), {});
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i].kind == MapTile::Kind::file)
            categories_[i] = fileinfo::category_of(tiles_[i].path);
        else if (tiles_[i].kind == MapTile::Kind::unexplained)
            categories_[i] = unexplained_key;
    }
    // The chosen tile stays chosen while it is still there.
    chosen_.reset();
    hovered_.reset();
    for (std::size_t i = 0; chosen_path_ && i < tiles_.size(); ++i) {
        if (tiles_[i].path == *chosen_path_ && tiles_[i].kind == chosen_kind_)
            chosen_ = i;
    }
    picture_stale_ = true;
    start_zoom(old_tiles, std::move(old_picture));
    choose(chosen_, false);
    update();
    if (hooks_.laid)
        hooks_.laid();
}

void SpaceMapView::forget() {
    access_->forget();
    tiles_.clear();
    categories_.clear();
    chosen_.reset();
    hovered_.reset();
    zoom_->stop();
    zoom_picture_ = QImage();
}

void SpaceMapView::start_zoom(const std::vector<MapTile>& old_tiles, QImage old_picture) {
    zoom_->stop();
    zoom_picture_ = QImage();
    if (!animated_ || !isVisible() || old_tiles.empty() || tiles_.empty() || old_picture.isNull() ||
        old_tiles.front().path == tiles_.front().path || old_picture.size() != picture_.size())
        return;
    // The tile of `path` in `tiles`, else the innermost folder holding it.
    const auto holding = [this](const std::vector<MapTile>& tiles,
                                std::string_view path) -> std::optional<QRectF> {
        std::optional<QRectF> found;
        std::size_t best = 0;
        for (const MapTile& tile : tiles) {
            if (tile.kind != MapTile::Kind::folder)
                continue;
            if ((tile.path == path || paths::inside(path_style_, path, tile.path)) &&
                tile.path.size() >= best) {
                found = rect_of(tile.rect);
                best = tile.path.size();
            }
        }
        return found;
    };
    const QRectF whole = rect();
    if (const auto in = holding(old_tiles, tiles_.front().path);
        in && paths::inside(path_style_, tiles_.front().path, old_tiles.front().path)) {
        // Zooming in: the opened tile of the old picture grows to the whole.
        zoom_from_ = *in;
        zoom_to_ = whole;
        zoom_over_ = false;
    } else if (const auto out = holding(tiles_, old_tiles.front().path)) {
        // Zooming out: the old picture shrinks into its place in the new one.
        zoom_from_ = whole;
        zoom_to_ = *out;
        zoom_over_ = true;
    } else {
        return;
    }
    zoom_picture_ = std::move(old_picture);
    zoom_->start();
}

void SpaceMapView::show_path(const std::string& path) {
    if (telling_)
        return;
    std::optional<std::size_t> found;
    std::size_t best = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const MapTile& tile = tiles_[i];
        if (tile.kind == MapTile::Kind::other_files || tile.kind == MapTile::Kind::unexplained)
            continue;
        const bool holds = tile.path == path || paths::inside(path_style_, path, tile.path);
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

void SpaceMapView::set_cushions(bool on) {
    if (cushions_ == on)
        return;
    cushions_ = on;
    picture_stale_ = true;
    update();
}

void SpaceMapView::set_highlight(std::optional<std::string> category) {
    if (highlight_ == category)
        return;
    highlight_ = std::move(category);
    picture_stale_ = true;
    update();
}

std::vector<std::pair<std::string_view, std::uint64_t>> SpaceMapView::category_bytes() const {
    std::vector<std::pair<std::string_view, std::uint64_t>> bytes;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i].kind == MapTile::Kind::folder)
            continue;
        const std::string_view key = categories_[i];
        auto at = std::find_if(bytes.begin(), bytes.end(),
                               [key](const auto& entry) { return entry.first == key; });
        if (at == bytes.end())
            bytes.emplace_back(key, tiles_[i].bytes);
        else
            at->second += tiles_[i].bytes;
    }
    return bytes;
}

void SpaceMapView::choose(std::optional<std::size_t> index, bool tell) {
    chosen_ = index;
    chosen_path_ = chosen_ ? std::optional(std::string(tiles_[*chosen_].path)) : std::nullopt;
    chosen_kind_ = chosen_ ? tiles_[*chosen_].kind : MapTile::Kind::folder;
    update();
    // A screen reader hears a new choice once, as the focus moving to it;
    // laying the same tile of the same folder shown anew is no new choice.
    if (chosen_ && hasFocus()) {
        auto now = std::tuple(std::string(tiles_.front().path), *chosen_path_, chosen_kind_);
        if (heard_ != now) {
            heard_ = std::move(now);
            access_->focus(*chosen_);
        }
    }
    if (tell && chosen_ && hooks_.chosen) {
        telling_ = true;
        hooks_.chosen(tiles_[*chosen_]);
        telling_ = false;
    }
}

void SpaceMapView::hover(std::optional<std::size_t> index) {
    if (index == hovered_)
        return;
    // Only the outlines that change are drawn again: those of the tiles
    // leaving the chain from the hovered tile up, and of those joining it.
    const auto chain = [this](std::optional<std::size_t> i) {
        std::vector<std::size_t> up;
        for (; i; i = tiles_[*i].parent == MapTile::NO_PARENT ? std::nullopt
                                                              : std::optional(tiles_[*i].parent))
            up.push_back(*i);
        return up;
    };
    const std::vector<std::size_t> before = chain(hovered_);
    const std::vector<std::size_t> after = chain(index);
    QRegion changed;
    for (const std::size_t i : before) {
        if (std::find(after.begin(), after.end(), i) == after.end() || i == before.front())
            changed += band(rect_of(tiles_[i].rect), 3);
    }
    for (const std::size_t i : after) {
        if (std::find(before.begin(), before.end(), i) == before.end() || i == after.front())
            changed += band(rect_of(tiles_[i].rect), 3);
    }
    hovered_ = index;
    update(changed);
}

QString SpaceMapView::tile_name(const MapTile& tile) const {
    if (tile.kind == MapTile::Kind::other_files)
        return "ملفات اخرى";
    if (tile.kind == MapTile::Kind::unexplained)
        return "مساحة لا تظهر في المجلدات";
    return display_path(paths::display_name(path_style_, tile.path));
}

QString SpaceMapView::spoken(const MapTile& tile) const {
    QString text = tile_name(tile) + "، " + ar_size_text(tile.bytes);
    if (tile.parent != MapTile::NO_PARENT && tiles_[tile.parent].bytes > 0) {
        const double share =
            static_cast<double>(tile.bytes) / static_cast<double>(tiles_[tile.parent].bytes) * 100;
        text += "، " + QString::number(static_cast<long long>(std::lround(share))) + "% من المجلد";
    }
    return text;
}

QString SpaceMapView::tooltip_of(const MapTile& tile) const {
    // The path in path order, shortened in its folders' part to the window's
    // width, so that no line of the tip runs past the window.
    const QString path = ltr_run(elided_path(display_path(std::string(tile.path)),
                                             QFontMetrics(QToolTip::font()), tip_width()));
    QString tip = path + "\n" + ar_size_text(tile.bytes);
    if (tile.kind == MapTile::Kind::other_files)
        tip = "ملفات اخرى في " + tip;
    if (tile.kind == MapTile::Kind::unexplained)
        tip = "مساحة لا تظهر في المجلدات\n" + ar_size_text(tile.bytes);
    if (!tiles_.empty() && &tile != &tiles_.front() && tiles_.front().bytes > 0) {
        const double share =
            static_cast<double>(tile.bytes) / static_cast<double>(tiles_.front().bytes) * 100;
        tip += "\n" + QString::number(share, 'f', 1) + "% من المجلد المعروض";
    }
    if (hooks_.describe) {
        if (const QString more = hooks_.describe(tile); !more.isEmpty())
            tip += "\n" + more;
    }
    if (tile.kind == MapTile::Kind::other_files)
        tip += "\nالفحص يحفظ الملفات الكبيرة وحدها، وهذه بقية ملفات المجلد";
    if (tile.kind == MapTile::Kind::unexplained)
        tip += "\nمستخدم على القرص ولا تظهره المجلدات؛ أجزاؤه في آخر شجرة المجلدات";
    return tip;
}

int SpaceMapView::tip_frame() const {
    // Qt's tip label: its frame and a margin of a few pixels.
    return style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this) + 4;
}

int SpaceMapView::tip_width() const {
    return std::max(lpx_(120), window()->width() - 2 * tip_frame() - lpx_(8));
}

QPoint SpaceMapView::tip_anchor(QPoint at, const QString& tip) const {
    // A tip stands a little right of and below the pointer, and moves left
    // only at the screen's edge; the window's edge may come first, and a
    // system may cut the tip there.
    const int wide = QFontMetrics(QToolTip::font())
                         .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, tip)
                         .width() +
                     2 * tip_frame();
    const QRect within(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    constexpr int beside = 2;  // how far right of the pointer Qt puts a tip
    if (at.x() + beside + wide > within.right())
        at.setX(within.right() - beside - wide);
    if (at.x() + beside < within.left())
        at.setX(within.left() - beside);
    return at;
}

void SpaceMapView::draw_picture() {
    picture_stale_ = false;
    const qreal scale = devicePixelRatioF();
    picture_ = QImage((QSizeF(size()) * scale).toSize(), QImage::Format_RGB32);
    picture_.setDevicePixelRatio(scale);
    picture_.fill(QColor(palette::card));
    if (tiles_.empty())
        return;
    // A tile that holds no other is drawn whole: a file, the rest of a
    // folder's files, or a folder too small to open.
    std::vector<char> holds(tiles_.size(), 0);
    for (const MapTile& tile : tiles_) {
        if (tile.parent != MapTile::NO_PARENT)
            holds[tile.parent] = 1;
    }
    const cushion::Pixels pixels{reinterpret_cast<std::uint32_t*>(picture_.bits()),
                                 picture_.width(), picture_.height(), picture_.bytesPerLine() / 4,
                                 scale};
    std::vector<cushion::Surface> surfaces(tiles_.size());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const MapTile& tile = tiles_[i];
        const cushion::Surface around =
            tile.parent == MapTile::NO_PARENT ? cushion::Surface{} : surfaces[tile.parent];
        surfaces[i] = cushion::add_ridges(around, tile.rect, tile.depth);
        QColor colour = tile.kind == MapTile::Kind::file          ? category_colour(categories_[i])
                        : tile.kind == MapTile::Kind::other_files ? other_files_colour()
                        : tile.kind == MapTile::Kind::unexplained ? unexplained_colour()
                                                                  : folder_colour(tile.depth);
        const bool outside =
            highlight_ && (tile.kind == MapTile::Kind::folder || categories_[i] != *highlight_);
        if (outside && !holds[i])
            colour = faded(colour);
        // Faded tiles stay flat, so that the highlighted ones stand out.
        if (holds[i] || !cushions_ || outside)
            fill(pixels, rect_of(tile.rect), rgb_of(colour));
        else
            cushion::shade(surfaces[i], tile.rect, rgb_of(colour), pixels);
    }
    QPainter p(&picture_);
    p.setLayoutDirection(layoutDirection());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const MapTile& tile = tiles_[i];
        // Folders are framed; flat tiles need a line between them, cushions
        // are told apart by their shade.
        if (tile.kind == MapTile::Kind::folder || !cushions_) {
            p.setPen(
                QPen(QColor(tile.kind == MapTile::Kind::folder ? "#8C99AA" : palette::line), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect_of(tile.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    draw_labels(p);
}

void SpaceMapView::draw_labels(QPainter& p) const {
    p.setFont(label_font());
    // Measured on the picture itself, as it draws: the screen's measure of
    // the same font may differ from the picture's, and a size measured short
    // would lose its first digit at the tile's edge.
    const QFontMetricsF metrics(p.font(), p.device());
    const auto width_of = [&metrics](const QString& text) {
        return std::ceil(metrics.horizontalAdvance(text));
    };
    const double line = header_height() - 2;
    const auto draw = [&p, line](const QRectF& room, double y, const QString& text) {
        p.drawText(QRectF(room.x(), y, room.width(), line),
                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip, text);
    };
    // A name as wide as `room` allows, shortened so that names alike differ.
    const auto name_within = [&width_of](const QString& name, double room) {
        const Qt::LayoutDirection direction = natural_direction(name);
        return name_run(elided_name(name,
                                    [&](const QString& text) {
                                        return width_of(name_run(text, direction)) <= room;
                                    }),
                        direction);
    };
    for (const MapTile& tile : tiles_) {
        const QRectF r = rect_of(tile.rect);
        const QRectF room = r.adjusted(3, 1, -3, -1);
        if (room.width() < lpx_(36) || room.height() < line)
            continue;
        // A name may mix scripts whose fallback fonts reach below the line
        // the map's font gives, so a label is cut at its tile, not its line.
        p.save();
        p.setClipRect(r);
        // A size is shown whole or not at all.
        const QString size = ltr_run(size_cell(tile.bytes));
        const double size_width = width_of(size);
        if (tile.kind == MapTile::Kind::folder) {
            // The header: the name from the right, the size at the left end
            // while both fit.
            const double gap = lpx_(8);
            const bool with_size = room.width() >= size_width + gap + lpx_(40);
            const double name_width = room.width() - (with_size ? size_width + gap : 0);
            p.setPen(QColor(palette::text));
            draw(QRectF(room.right() - name_width, room.y(), name_width, room.height()), room.y(),
                 name_within(tile_name(tile), name_width));
            if (with_size) {
                p.setPen(QColor(palette::muted));
                p.drawText(QRectF(room.x(), room.y(), size_width, line),
                           Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip,
                           size);
            }
        } else {
            const QString name = name_within(tile_name(tile), room.width());
            const bool with_size = room.height() >= 2 * line && room.width() >= size_width;
            if (cushions_) {
                // A light backing keeps a label legible where a cushion darkens.
                const double wide = std::min(
                    room.width() + 4, std::max(width_of(name), with_size ? size_width : 0.0) + 6.0);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 165));
                p.drawRoundedRect(
                    QRectF(room.right() + 3 - wide, room.y(), wide, line * (with_size ? 2 : 1) + 1),
                    3, 3);
            }
            p.setPen(QColor(palette::text));
            draw(room, room.y(), name);
            if (with_size) {
                p.setPen(QColor("#2E3A48"));
                draw(room, room.y() + line, size);
            }
        }
        p.restore();
    }
}

void SpaceMapView::paintEvent(QPaintEvent* event) {
    if (size() != laid_size_ && !settle_->isActive())
        relayout();
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    if (tiles_.empty()) {
        p.fillRect(rect(), QColor(palette::card));
        p.setPen(QColor(palette::muted));
        p.setFont(ui_font(10));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, empty_text_);
        return;
    }
    if (size() != laid_size_ && !laid_size_.isEmpty()) {
        // Dragging the size: the last picture, stretched.
        p.drawImage(rect(), picture_);
        return;
    }
    if (picture_stale_ || picture_.devicePixelRatio() != devicePixelRatioF())
        draw_picture();
    if (!zoom_picture_.isNull()) {
        const double t = zoom_->currentValue().toDouble();
        const QRectF at(zoom_from_.x() + (zoom_to_.x() - zoom_from_.x()) * t,
                        zoom_from_.y() + (zoom_to_.y() - zoom_from_.y()) * t,
                        zoom_from_.width() + (zoom_to_.width() - zoom_from_.width()) * t,
                        zoom_from_.height() + (zoom_to_.height() - zoom_from_.height()) * t);
        const QRectF whole = rect();
        if (zoom_over_) {
            // Out: the new picture, and the old one shrinking into its place.
            p.drawImage(QPointF(0, 0), picture_);
            p.setOpacity(1 - 0.6 * t);
            p.drawImage(at, zoom_picture_);
        } else {
            // In: the old picture, its opened tile growing to the whole.
            const double sx = at.width() / zoom_from_.width();
            const double sy = at.height() / zoom_from_.height();
            p.drawImage(QRectF(at.x() - zoom_from_.x() * sx, at.y() - zoom_from_.y() * sy,
                               whole.width() * sx, whole.height() * sy),
                        zoom_picture_);
        }
        return;
    }
    // Only what changed is copied from the picture: a hover repaints the
    // outlines it moved, not the whole map.
    const qreal scale = picture_.devicePixelRatio();
    for (const QRect& r : event->region())
        p.drawImage(r, picture_,
                    QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
    // The tile under the pointer, and the folders holding it, are outlined:
    // light inside dark, so the outline shows on any fill.
    p.setBrush(Qt::NoBrush);
    for (std::optional<std::size_t> i = hovered_; i; i = tiles_[*i].parent == MapTile::NO_PARENT
                                                             ? std::nullopt
                                                             : std::optional(tiles_[*i].parent)) {
        const QRectF r = rect_of(tiles_[*i].rect);
        const bool own = i == hovered_;
        p.setPen(QPen(QColor(palette::navy), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(QColor(255, 255, 255, own ? 255 : 170), own ? 2 : 1));
        p.drawRect(own ? r.adjusted(2, 2, -2, -2) : r.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    // The chosen tile is framed; with the focus here and no tile chosen
    // yet, the folder shown is, so the focus is never out of sight.
    const MapTile* framed = chosen() ? chosen() : hasFocus() ? &tiles_.front() : nullptr;
    if (framed) {
        p.setPen(QPen(QColor(hasFocus() ? palette::blue : palette::muted), 3));
        p.drawRect(rect_of(framed->rect).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void SpaceMapView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Coming back to the map, a screen reader hears where the user was.
    if (chosen_)
        access_->focus(*chosen_);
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

void SpaceMapView::mouseMoveEvent(QMouseEvent* event) {
    hover(scan::tile_at(tiles_, event->position().x(), event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void SpaceMapView::leaveEvent(QEvent* event) {
    hover(std::nullopt);
    QWidget::leaveEvent(event);
}

std::optional<std::size_t> SpaceMapView::zoom_target(std::optional<std::size_t> index) const {
    while (index && tiles_[*index].depth > 1)
        index = tiles_[*index].parent;
    if (index && tiles_[*index].depth == 1 && tiles_[*index].kind == MapTile::Kind::folder)
        return index;
    return std::nullopt;
}

void SpaceMapView::wheelEvent(QWheelEvent* event) {
    // A notch (120 eighths of a degree) a step: in towards the folder under
    // the pointer, out to the folder above.
    wheel_ += event->angleDelta().y();
    event->accept();
    if (std::abs(wheel_) < 120)
        return;
    const bool in = wheel_ > 0;
    wheel_ = 0;
    if (!in) {
        if (hooks_.up)
            hooks_.up();
        return;
    }
    const auto target =
        zoom_target(scan::tile_at(tiles_, event->position().x(), event->position().y()));
    if (target && hooks_.opened)
        hooks_.opened(tiles_[*target]);
}

void SpaceMapView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                if (const auto target = zoom_target(chosen_); target && hooks_.opened)
                    hooks_.opened(tiles_[*target]);
                return;
            case Qt::Key_Minus:
                if (hooks_.up)
                    hooks_.up();
                return;
            default:
                break;
        }
    }
    switch (event->key()) {
        case Qt::Key_Left:
            return step(scan::MapKey::left);
        case Qt::Key_Right:
            return step(scan::MapKey::right);
        case Qt::Key_Up:
            return step(scan::MapKey::up);
        case Qt::Key_Down:
            return step(scan::MapKey::down);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return step(scan::MapKey::enter);
        case Qt::Key_Backspace:
            return step(scan::MapKey::back);
        case Qt::Key_Delete:
            if (hooks_.remove)
                hooks_.remove();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void SpaceMapView::step(scan::MapKey key) {
    const bool at_top = !hooks_.can_go_up || !hooks_.can_go_up();
    const scan::MapStep next = scan::map_step(tiles_, chosen_, key, at_top);
    switch (next.kind) {
        case scan::MapStep::Kind::stay:
            return;
        case scan::MapStep::Kind::choose:
            return choose(next.tile, true);
        case scan::MapStep::Kind::open:
            if (hooks_.opened)
                hooks_.opened(tiles_[next.tile]);
            return;
        case scan::MapStep::Kind::out:
            if (hooks_.up)
                hooks_.up();
            return;
    }
}

bool SpaceMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto hit = scan::tile_at(tiles_, help->pos().x(), help->pos().y());
        if (!hit) {
            QToolTip::hideText();
            return true;
        }
        const QString tip = tooltip_of(tiles_[*hit]);
        QToolTip::showText(tip_anchor(help->globalPos(), tip), tip, this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace dustora::app
