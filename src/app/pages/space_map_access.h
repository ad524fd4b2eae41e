#pragma once

#include <QAccessible>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dustora::app {

class SpaceMapView;

// What a screen reader finds in a space map: the map holds the folder it
// shows, and each folder the tiles laid in it, each a list item with its
// name, size and share, and its place on the screen; the chosen tile has
// the focus. The tiles' interfaces are made when asked for and let go with
// the layout that laid them.
class SpaceMapAccess {
  public:
    explicit SpaceMapAccess(SpaceMapView* view);
    ~SpaceMapAccess();
    SpaceMapAccess(const SpaceMapAccess&) = delete;
    SpaceMapAccess& operator=(const SpaceMapAccess&) = delete;

    // The tiles are laid anew or let go.
    void forget();
    // The interface of the tile `index`, the same one while its layout holds.
    QAccessibleInterface* tile(std::size_t index);
    // The tiles laid directly inside the tile `index`.
    std::span<const std::uint32_t> children(std::size_t index);
    // Tells a screen reader that the tile `index` now has the focus.
    void focus(std::size_t index);
    // What the focus told last, and how many times it was told.
    const QString& heard() const { return heard_; }
    std::size_t told() const { return told_; }

  private:
    // Deletes the tiles' interfaces; whether there were any.
    bool drop();

    SpaceMapView* view_;
    std::vector<QAccessible::Id> ids_;  // 0 for a tile not asked for yet
    // Each tile's children, from first_[i] to first_[i + 1] of kids_.
    std::vector<std::uint32_t> first_;
    std::vector<std::uint32_t> kids_;
    QString heard_;
    std::size_t told_ = 0;
};

}  // namespace dustora::app
