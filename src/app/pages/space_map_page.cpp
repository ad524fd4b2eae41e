/*
 * Keeps one folder of the scan on show as a tile map and ties it to the toolbar's trail, the
 * switches and the legend. top_ names that folder, and open(), up() and the page's overrides
 * change it and then mostly call shown_changed(), which refreshes the toolbar and has the view lay
 * its tiles. The view asks back through its hooks for the tiles and, once they are laid, for
 * fill_legend(). The result, root and size kind are references to values owned elsewhere, so the
 * view must forget its tiles before the result changes under them.
 */
#include "app/pages/space_map_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/btn.h"
#include "app/kit/legend_bar.h"
#include "app/kit/palette.h"
#include "app/kit/trail_bar.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/file_categories.h"
#include "app/pages/space_map_view.h"
#include "app/pages/unexplained_rows.h"
#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "fileinfo/item_analysis.h"

namespace dustora::app {

namespace {

// Written by the toggled handlers and read back in the constructor. Only the stored word "off"
// turns a switch off; with other text it starts on.
const QString cushions_setting = "map/cushions";
const QString motion_setting = "map/zoom_motion";

// The state is set before the caller connects to toggled, so restoring a remembered setting does
// not store it again.
QCheckBox* switch_box(QWidget* parent, const QString& text, bool on) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(ui_font(10));
    box->setChecked(on);
    press_on_enter(box);
    return box;
}

// A share of a whole as a percentage with one decimal.
QString share_text(std::uint64_t part, std::uint64_t whole) {
    // An empty whole gives no text rather than a division by zero. Otherwise 1 of 8 gives "12.5%".
    if (whole == 0)
        return {};
    return QString::number(static_cast<double>(part) / static_cast<double>(whole) * 100, 'f', 1) +
           "%";
}

// The review verdict leaves the switch and shares the last return, so a value without a case of
// its own also reads as "review it".
const char* verdict_word(fileinfo::Verdict verdict) {
    switch (verdict) {
        case fileinfo::Verdict::safe:
            return "امن";
        case fileinfo::Verdict::unsafe:
            return "لا تحذفه";
        case fileinfo::Verdict::review:
            break;
    }
    return "راجعه";
}

}  // namespace

// result, root and kind are kept as references and must outlive the page. The widgets are made in
// layout order, and the first shown_changed() comes last because it reaches all of them, the
// legend included.
SpaceMapPage::SpaceMapPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                           std::function<void(const std::string&)> reveal,
                           std::function<Environment()> environment,
                           const std::optional<scan::ScanResult>& result,
                           const std::optional<std::string>& root, const scan::SizeKind& kind)
    : shell_(shell),
      environment_(std::move(environment)),
      result_(result),
      root_(root),
      kind_(kind) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    // The cast is unchecked: the bar must carry a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    up_btn_ = new Btn(
        bar, "اعلى", [this] { up(); }, {}, Btn::State::disabled);
    row->addWidget(up_btn_);
    trail_ = new TrailBar(bar, [this](std::size_t step) {
        // The way is worked out afresh at the press, from the root at step 0 down, so the step is
        // checked against its present length.
        const std::vector<std::string> way = way_down();
        if (step < way.size())
            open(way[step]);
    });
    place(row, trail_, {.left = 10, .right = 10});
    row->setStretchFactor(trail_, 1);
    const bool cushions = shell_.ui.remembered(cushions_setting) != "off";
    const bool motion = shell_.ui.remembered(motion_setting) != "off";
    cushions_box_ = switch_box(bar, "تظليل مجسم", cushions);
    motion_box_ = switch_box(bar, "تحريك التكبير", motion);
    place(row, cushions_box_, {.left = 10});
    place(row, motion_box_, {.left = 4});

    // The hooks are given by position, so their order must follow the members of
    // SpaceMapView::Hooks.
    SpaceMapView::Hooks view_hooks{
        [this](squarify::Rect area) {
            // With no tiles the view paints its empty text instead of a map.
            if (!result_ || !top_)
                return std::vector<scan::MapTile>{};
            // The scan root's map shows the space its folders do not.
            const std::uint64_t unexplained =
                top_ == root_ ? scan::known_unexplained_bytes(result_->unexplained) : 0;
            // The strip left for a folder's name has the height the view itself draws that name
            // in, so the two must come from the same function.
            return scan::map_space(*result_, kind_, *top_, area,
                                   {.edge = 2, .header = SpaceMapView::header_height()},
                                   unexplained);
        },
        [this, hooks, reveal = std::move(reveal)](const scan::MapTile& tile) {
            // The space outside the folders has a details entry but no item in the folder tree, so
            // its details are shown and reveal is skipped below.
            if (tile.kind == scan::MapTile::Kind::unexplained && result_)
                hooks.show_details(unexplained_key(result_->unexplained.size()));
            if (tile.kind == scan::MapTile::Kind::other_files ||
                tile.kind == scan::MapTile::Kind::unexplained)
                return;
            // The tile is a reference into the view's own list, so a copy of the path stays good
            // even if one of these calls has the tiles laid anew.
            const std::string path(tile.path);
            reveal(path);
            hooks.show_details(path);
        },
        [this](const scan::MapTile& tile) { open(std::string(tile.path)); },
        [this] { up(); },
        [this] { return top_ && root_ && *top_ != *root_; },
        hooks.remove,
        [this](const scan::MapTile& tile) { return describe(tile); },
        [this] { fill_legend(); },
    };
    view_ = new SpaceMapView(frame, std::move(view_hooks), shell.lpx);
    view_->set_cushions(cushions);
    view_->set_animated(motion);
    column->addWidget(view_, 1);
    add_rescan_action(frame, view_, hooks, [this] { return chosen_folder(); });
    legend_ = new LegendBar(frame, [this](std::optional<std::size_t> entry) {
        // The legend speaks in entry numbers and the view in category keys; legend_keys_ turns one
        // into the other. No entry, or a number past the end, clears the highlight.
        view_->set_highlight(entry && *entry < legend_keys_.size()
                                 ? std::optional(legend_keys_[*entry])
                                 : std::nullopt);
    });
    column->addWidget(legend_);
    // The view is the connection's context object, so the handler is dropped when the view is
    // destroyed.
    QObject::connect(cushions_box_, &QCheckBox::toggled, view_, [this](bool on) {
        view_->set_cushions(on);
        shell_.ui.remember(cushions_setting, on ? "on" : "off");
    });
    QObject::connect(motion_box_, &QCheckBox::toggled, view_, [this](bool on) {
        view_->set_animated(on);
        shell_.ui.remember(motion_setting, on ? "on" : "off");
    });
    // top_ is still empty here, so this lays an empty map and disables the up button until
    // show_result().
    shown_changed();
}

paths::Style SpaceMapPage::path_style() const {
    return result_ ? result_->style : paths::native_style;
}

std::vector<std::string> SpaceMapPage::way_down() const {
    std::vector<std::string> way;
    if (!top_ || !root_)
        return way;
    const paths::Style style = path_style();
    // Walks up from the shown folder and turns the list round afterwards. With root R and R/x/y
    // shown it collects R/x/y, R/x, R. The second test ends the walk at a path outside the root,
    // which would otherwise never meet it.
    for (std::string at = *top_;; at = paths::parent(style, at)) {
        way.push_back(at);
        if (at == *root_ || !paths::inside(style, at, *root_))
            break;
    }
    std::reverse(way.begin(), way.end());
    return way;
}

void SpaceMapPage::open(const std::string& path) {
    // Opening the folder already shown lays nothing anew.
    if (top_ == path)
        return;
    top_ = path;
    shown_changed();
}

void SpaceMapPage::up() {
    if (!top_ || !root_ || *top_ == *root_)
        return;
    const std::string was = *top_;
    top_ = paths::parent(path_style(), *top_);
    shown_changed();
    // The folder just left is chosen in the map above it. This must follow shown_changed(), since
    // the view looks for the path among the tiles now laid.
    view_->show_path(was);
}

void SpaceMapPage::shown_changed() {
    const bool above = top_ && root_ && *top_ != *root_;
    // "اعلى" pressed up to the top leaves the focus in the map, not on the
    // next control of the window.
    if (!above && up_btn_->hasFocus())
        view_->setFocus(Qt::OtherFocusReason);
    up_btn_->configure(above ? Btn::State::normal : Btn::State::disabled);
    std::vector<QString> names;
    const std::vector<std::string> way = way_down();
    for (std::size_t i = 0; i < way.size(); ++i)
        names.push_back(i == 0 ? display_path(way[i])
                               : display_path(paths::display_name(path_style(), way[i])));
    trail_->set_steps(names);
    // Set before relayout(), which compares old and new paths in this style to decide whether the
    // picture zooms in or out.
    view_->set_path_style(path_style());
    view_->set_empty_text(!result_ ? "افحص قرصا او مجلدا لترى خريطة مساحته"
                                   : "لا توجد ملفات لرسمها في هذا المجلد");
    view_->relayout();
}

QString SpaceMapPage::describe(const scan::MapTile& tile) const {
    QStringList lines;
    // The view's tooltip already gives the share of the folder shown; the share of the whole scan
    // is added only when that is a different folder.
    if (result_ && root_ && top_ != root_) {
        if (const auto whole = scan::folder_total(*result_, kind_, *root_))
            lines << share_text(tile.bytes, *whole) + " من المجلد المفحوص";
    }
    // These tiles stand for no single item, so they get neither a type nor a verdict.
    if (tile.kind == scan::MapTile::Kind::other_files ||
        tile.kind == scan::MapTile::Kind::unexplained)
        return lines.join("\n");
    const std::string_view category = tile.kind == scan::MapTile::Kind::folder
                                          ? std::string_view("folder")
                                          : fileinfo::category_of(tile.path);
    lines << (tile.kind == scan::MapTile::Kind::folder
                  ? QString("مجلد")
                  : QString::fromUtf8(fileinfo::_category_label(category)));
    // Asked for at each tooltip, so the verdict follows the environment of that moment; without a
    // callback a default one is used.
    const Environment env = environment_ ? environment_() : Environment{};
    lines << QString("الحكم: ") +
                 verdict_word(fileinfo::safety_verdict(tile.path, category, env).first);
    return lines.join("\n");
}

// Runs as the view's last hook at the end of each relayout(). Entries and keys are pushed in
// pairs, so that an entry's number finds its key.
void SpaceMapPage::fill_legend() {
    const std::vector<std::pair<std::string_view, std::uint64_t>> bytes = view_->category_bytes();
    // The first tile is the folder shown, so the legend's shares are of that folder and not of the
    // whole scan.
    const std::uint64_t whole = view_->tiles().empty() ? 0 : view_->tiles().front().bytes;
    const auto bytes_of = [&bytes](std::string_view key) -> std::optional<std::uint64_t> {
        for (const auto& [category, count] : bytes) {
            if (category == key)
                return count;
        }
        return std::nullopt;
    };
    std::vector<LegendBar::Entry> entries;
    std::vector<std::string> keys;
    // The order comes from file_categories(), not from size, and a category with no tile in the
    // map gets no entry.
    for (const auto& [label, key] : file_categories()) {
        if (const auto count = bytes_of(key)) {
            entries.push_back(
                {SpaceMapView::category_colour(key), label, share_text(*count, whole)});
            keys.push_back(key);
        }
    }
    if (const auto count = bytes_of("")) {
        entries.push_back(
            {SpaceMapView::other_files_colour(), "ملفات اخرى", share_text(*count, whole)});
        keys.emplace_back();
    }
    if (const auto count = bytes_of(SpaceMapView::unexplained_key)) {
        entries.push_back({SpaceMapView::unexplained_colour(), "مساحة لا تظهر في المجلدات",
                           share_text(*count, whole)});
        keys.emplace_back(SpaceMapView::unexplained_key);
    }
    // The highlighted category stays highlighted while the map still shows it.
    const std::optional<std::string> was =
        legend_->picked() && *legend_->picked() < legend_keys_.size()
            ? std::optional(legend_keys_[*legend_->picked()])
            : std::nullopt;
    // Replaced only after the old pick was turned into its key, because the pick is a number into
    // the old list.
    legend_keys_ = std::move(keys);
    legend_->set_entries(entries);
    const bool still =
        was && std::find(legend_keys_.begin(), legend_keys_.end(), *was) != legend_keys_.end();
    // This only marks the picture for redrawing and lays nothing, so it cannot lead back into this
    // method.
    if (!still)
        view_->set_highlight(std::nullopt);
}

void SpaceMapPage::show_selected(const std::string& path) {
    // The view ignores this while it is reporting its own choice, so a reveal that comes back as a
    // selection does not move the chosen tile.
    view_->show_path(path);
}

std::vector<RowItem> SpaceMapPage::selected_items() const {
    if (const auto path = details_path())
        return {{RowItem::Kind::path, *path}};
    return {};
}

std::optional<std::string> SpaceMapPage::details_path() const {
    const scan::MapTile* tile = view_->chosen();
    if (!tile || tile->kind == scan::MapTile::Kind::other_files ||
        tile->kind == scan::MapTile::Kind::unexplained)
        return std::nullopt;
    return std::string(tile->path);
}

void SpaceMapPage::prune(const scan::RemovedPaths& removed) {
    // The result's totals are lowered next; the map is drawn from them then,
    // and holds none of its texts meanwhile.
    view_->forget();
    // Falls back to the root itself, not to the nearest folder left as result_spliced() does.
    // Nothing is laid here.
    if (top_ && removed.gone(*top_))
        top_ = root_;
}

void SpaceMapPage::clear() {
    view_->forget();
    top_.reset();
    shown_changed();
}

void SpaceMapPage::show_result() {
    // A result new from the one the tiles named.
    view_->forget();
    // With the old tiles already forgotten, the relayout has nothing to zoom from, so no motion is
    // played between two results.
    top_ = root_;
    shown_changed();
}

void SpaceMapPage::sizes_changed() {
    shown_changed();
}

void SpaceMapPage::result_changing() {
    // Forgetting drops the tiles but keeps the chosen path, by which the relayout in
    // result_spliced() finds the choice again.
    view_->forget();
}

void SpaceMapPage::result_spliced() {
    // Climbs until a folder still has a size in the result, and stops at the root even if that has
    // none. With R/x/y and R/x gone, R is shown.
    while (result_ && top_ && top_ != root_ && !result_->dir_sizes.contains(*top_))
        top_ = paths::native::parent(*top_);
    shown_changed();
}

std::optional<std::string> SpaceMapPage::chosen_folder() const {
    const scan::MapTile* tile = view_->chosen();
    if (tile && tile->kind == scan::MapTile::Kind::folder)
        return std::string(tile->path);
    if (tile && tile->kind == scan::MapTile::Kind::file)
        return paths::native::parent(tile->path);
    // Reached with no choice or with a tile that is neither folder nor file; empty before a scan.
    return top_;
}

}  // namespace dustora::app
