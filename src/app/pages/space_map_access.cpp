/*
 * Lets screen readers explore the tiles of a space map, which are drawn and not widgets.
 * MapAccessible stands for the widget and leads to tile 0; from there each TileAccessible finds
 * its parent and children by tile index. SpaceMapAccess makes these objects when first asked for,
 * registers them with Qt and keeps the table of children. An index is good for one layout only, so
 * forget() has to be called when the tiles change.
 */
#include "app/pages/space_map_access.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "app/kit/own_accessible.h"
#include "app/kit/view_kit.h"
#include "app/pages/space_map_view.h"

namespace dustora::app {

namespace {

using scan::MapTile;

// The deepest tile under a point of the screen.
std::optional<std::size_t> tile_under(const SpaceMapView* view, int x, int y) {
    // Screen readers ask in screen coordinates, while the tiles are laid out in the view's own.
    const QPoint at = view->mapFromGlobal(QPoint(x, y));
    return scan::tile_at(view->tiles(), at.x(), at.y());
}

// Keeps an index and not a pointer to its tile, so each answer is read from the view's present
// tiles.
class TileAccessible : public QAccessibleInterface {
  public:
    TileAccessible(SpaceMapView* view, SpaceMapAccess* access, std::size_t index)
        : view_(view), access_(access), index_(index) {}

    // A layout with fewer tiles can leave the index past the end; the name and the rectangle are
    // then empty.
    bool isValid() const override { return index_ < view_->tiles().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_->window()->windowHandle(); }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The child of this tile on the way down to the tile under the point.
        for (auto i = tile_under(view_, x, y); i; i = parent_of(*i)) {
            // With tile 7 inside 3 and 3 inside 0, a point over 7 asked of tile 0 steps from 7 to
            // 3 and returns 3. A point outside this tile, or on it but on none of its children,
            // ends in null.
            if (parent_of(*i) == index_)
                return access_->tile(*i);
        }
        return nullptr;
    }

    QAccessibleInterface* parent() const override {
        // A tile without a parent answers with the widget's interface, which joins the tiles to
        // the rest of the window.
        const auto up = parent_of(index_);
        return up ? access_->tile(*up) : QAccessible::queryAccessibleInterface(view_);
    }

    QAccessibleInterface* child(int index) const override {
        const auto kids = access_->children(index_);
        return index >= 0 && static_cast<std::size_t>(index) < kids.size()
                   ? access_->tile(kids[static_cast<std::size_t>(index)])
                   : nullptr;
    }

    int childCount() const override { return static_cast<int>(access_->children(index_).size()); }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto kids = access_->children(index_);
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // Comparing pointers works because tile() returns the same object for an index until
            // drop().
            if (access_->tile(kids[i]) == child)
                return static_cast<int>(i);
        }
        return -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return without_marks(view_->spoken(view_->tiles()[index_]));
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const squarify::Rect r = view_->tiles()[index_].rect;
        // Rounds outwards, so a tile from 10.4 to 15.6 covers 10 to 16, then cuts off what lies
        // beyond the view.
        const QRect local = QRectF(r.x, r.y, r.w, r.h).toAlignedRect().intersected(view_->rect());
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        // chosen() points into the view's own tiles, so comparing addresses tells whether this is
        // the one.
        const bool chosen = isValid() && view_->chosen() == &view_->tiles()[index_];
        s.selected = chosen;
        s.focused = chosen && view_->hasFocus();
        s.invisible = !view_->isVisible();
        s.expandable = isValid() && view_->tiles()[index_].kind == MapTile::Kind::folder;
        return s;
    }

  private:
    std::optional<std::size_t> parent_of(std::size_t i) const {
        // Turns the NO_PARENT mark into an empty optional, which ends the walks upwards.
        const std::uint32_t up = view_->tiles()[i].parent;
        return up == MapTile::NO_PARENT ? std::nullopt : std::optional<std::size_t>(up);
    }

    SpaceMapView* view_;
    SpaceMapAccess* access_;
    std::size_t index_;
};

// The map holds one child, the folder it shows, and hands the focus to the
// chosen tile.
class MapAccessible : public QAccessibleWidget {
  public:
    explicit MapAccessible(SpaceMapView* view) : QAccessibleWidget(view, QAccessible::List) {}

    int childCount() const override { return map()->tiles().empty() ? 0 : 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1 ? map()->access().tile(0) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return childCount() == 1 && child == map()->access().tile(0) ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // Answers with the map's direct child only; the tile deeper down is found by asking that
        // child in turn.
        return tile_under(map(), x, y) ? child(0) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const MapTile* chosen = map()->chosen();
        if (!chosen || !map()->hasFocus())
            return nullptr;
        // The distance from the start of the vector is the tile's index.
        return map()->access().tile(static_cast<std::size_t>(chosen - map()->tiles().data()));
    }

  private:
    SpaceMapView* map() const { return static_cast<SpaceMapView*>(widget()); }
};

}  // namespace

SpaceMapAccess::SpaceMapAccess(SpaceMapView* view) : view_(view) {
    own_accessible<SpaceMapView, MapAccessible>(view);
}

SpaceMapAccess::~SpaceMapAccess() {
    // The map is going: no word of it to a screen reader now.
    drop();
}

// Deletes the registered objects and tells whether there were any, which forget() uses to stay
// silent if no tile was ever asked for. An id of 0 marks a tile without an object.
bool SpaceMapAccess::drop() {
    const bool made = std::any_of(ids_.begin(), ids_.end(), [](auto id) { return id != 0; });
    for (const QAccessible::Id id : ids_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
    ids_.clear();
    // Must be emptied even if the next layout has as many tiles: children() notices a change only
    // by the count and would go on using the old table.
    first_.clear();
    kids_.clear();
    return made;
}

void SpaceMapAccess::forget() {
    // A screen reader that explored the old tiles asks for the new ones.
    if (drop()) {
        QAccessibleEvent event(view_, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// Makes the object at the first request and returns the same one afterwards. Once registered it
// belongs to Qt's cache, until drop() has it deleted.
QAccessibleInterface* SpaceMapAccess::tile(std::size_t index) {
    const std::vector<MapTile>& tiles = view_->tiles();
    if (index >= tiles.size())
        return nullptr;
    ids_.resize(tiles.size(), 0);
    if (ids_[index] == 0)
        ids_[index] =
            QAccessible::registerAccessibleInterface(new TileAccessible(view_, this, index));
    return QAccessible::accessibleInterface(ids_[index]);
}

// The span points into `kids_`, so it is good only until the table is dropped or rebuilt.
std::span<const std::uint32_t> SpaceMapAccess::children(std::size_t index) {
    const std::vector<MapTile>& tiles = view_->tiles();
    // One entry more than there are tiles, so that the last tile also has an end to its range.
    if (first_.size() != tiles.size() + 1) {
        // Counted once per layout: parents come before their children.
        first_.assign(tiles.size() + 1, 0);
        // Four tiles with the parents none, 0, 0, 1 give the counts 0 2 1 0 0, and summed up 0 2 3
        // 3 3. `kids_` becomes 1 2 3: tile 0 owns the places 0 and 1, tile 1 the place 2, and the
        // others none.
        for (const MapTile& t : tiles) {
            if (t.parent != MapTile::NO_PARENT)
                ++first_[t.parent + 1];
        }
        for (std::size_t i = 1; i < first_.size(); ++i)
            first_[i] += first_[i - 1];
        kids_.assign(first_.back(), 0);
        // A copy that moves on as places are filled, so `first_` keeps the starts. Going through
        // the tiles in order leaves each tile's children in rising order.
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].parent != MapTile::NO_PARENT)
                kids_[next[tiles[i].parent]++] = static_cast<std::uint32_t>(i);
        }
    }
    if (index >= tiles.size())
        return {};
    return std::span(kids_).subspan(first_[index], first_[index + 1] - first_[index]);
}

// An index outside the layout tells nothing; otherwise the name is kept in `heard_` and `told_`
// counts the event.
void SpaceMapAccess::focus(std::size_t index) {
    if (QAccessibleInterface* iface = tile(index)) {
        heard_ = iface->text(QAccessible::Name);
        ++told_;
        QAccessibleEvent event(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace dustora::app
