/*
 * Shows one folder of the result as a map of tiles and moves through the tree below the scanned
 * root. top_ is the folder shown, root_ the upper limit; opening, going up, a new result and
 * clearing change top_ and then call shown_changed, which updates the button, the path and the map
 * together. The view gets its tiles through a hook that reads the current result, kind and top_,
 * so no tiles are kept here.
 */
#include "app/pages/space_map_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/btn.h"
#include "app/kit/elided_label.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/space_map_view.h"
#include "core/paths.h"

namespace dustora::app {

SpaceMapPage::SpaceMapPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                           std::function<void(const std::string&)> reveal,
                           const std::optional<scan::ScanResult>& result,
                           const std::optional<std::string>& root, const scan::SizeKind& kind)
    : result_(result), root_(root), kind_(kind) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    up_btn_ = new Btn(
        bar, "اعلى", [this] { up(); }, {}, Btn::State::disabled);
    row->addWidget(up_btn_);
    where_ = new ElidedLabel(bar);
    where_->setFont(ui_font(10));
    where_->setAlignment(align_right);
    where_->setAccessibleName("المجلد المعروض");
    place(row, where_, {.left = 10, .right = 10});
    row->setStretchFactor(where_, 1);

    SpaceMapView::Hooks view_hooks{
        [this](squarify::Rect area) {
            if (!result_ || !top_)
                return std::vector<scan::MapTile>{};
            return scan::map_space(*result_, kind_, *top_, area,
                                   {.edge = 2, .header = SpaceMapView::header_height()});
        },
        [hooks, reveal = std::move(reveal)](const scan::MapTile& tile) {
            // An other_files tile yields no path, here as in details_path, so choosing it calls
            // neither reveal nor show_details.
            if (tile.kind == scan::MapTile::Kind::other_files)
                return;
            reveal(tile.path);
            hooks.show_details(tile.path);
        },
        [this](const scan::MapTile& tile) { open(tile.path); },
        [this] { up(); },
        hooks.remove,
    };
    view_ = new SpaceMapView(frame, std::move(view_hooks), shell.lpx);
    column->addWidget(view_, 1);
    // Comes last because it uses the button, the path label and the view made above.
    shown_changed();
}

void SpaceMapPage::open(const std::string& path) {
    if (top_ == path)
        return;
    top_ = path;
    shown_changed();
}

// Stops at the scanned root. From C:\Data\Photos it shows C:\Data and then marks Photos, so the
// user sees where they came from; the old path is kept because top_ is overwritten.
void SpaceMapPage::up() {
    if (!top_ || !root_ || *top_ == *root_)
        return;
    const std::string was = *top_;
    top_ = paths::native::parent(*top_);
    shown_changed();
    view_->show_path(was);
}

void SpaceMapPage::shown_changed() {
    up_btn_->configure(top_ && root_ && *top_ != *root_ ? Btn::State::normal
                                                        : Btn::State::disabled);
    where_->setText(top_ ? ltr_run(display_path(*top_)) : QString());
    view_->set_empty_text(!result_ ? "افحص قرصا او مجلدا لترى خريطة مساحته"
                                   : "لا توجد ملفات لرسمها في هذا المجلد");
    view_->relayout();
}

void SpaceMapPage::show_selected(const std::string& path) {
    view_->show_path(path);
}

std::vector<RowItem> SpaceMapPage::selected_items() const {
    if (const auto path = details_path())
        return {{RowItem::Kind::path, *path}};
    return {};
}

std::optional<std::string> SpaceMapPage::details_path() const {
    const scan::MapTile* tile = view_->chosen();
    if (!tile || tile->kind == scan::MapTile::Kind::other_files)
        return std::nullopt;
    return tile->path;
}

// A removed folder cannot stay on show, so the map returns to the root. Nothing is redrawn here;
// sizes_changed does that.
void SpaceMapPage::prune(const scan::RemovedPaths& removed) {
    // The result's totals are lowered next; the map is drawn from them then.
    if (top_ && removed.gone(*top_))
        top_ = root_;
}

void SpaceMapPage::clear() {
    // Without top_ the tile hook returns nothing, even while result_ still holds a value.
    top_.reset();
    shown_changed();
}

void SpaceMapPage::show_result() {
    top_ = root_;
    shown_changed();
}

void SpaceMapPage::sizes_changed() {
    shown_changed();
}

}  // namespace dustora::app
