#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QFont;
class QFontMetrics;
class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dustora::app {

// Row styles of the table and tree views: `big` and `mid` mark a folder's
// share of the whole.
enum class RowStyle { even, group, big, mid };
void style_row(QTreeWidgetItem* item, RowStyle style);
// What the mark of `big` or `mid` means, in words.
QString size_mark_words(RowStyle style);

// A strip (background `card`, inner padding 10 × 8) across the top of `parent`'s column.
QWidget* _toolbar(QWidget* parent);
// A hint label: `muted` text, FONT 10, on `card`; not placed.
QLabel* _hint(QWidget* parent, const QString& text);
// A tree or table view in the look of the theme, under `parent`'s toolbar,
// filling the rest of the page. Views are mirrored whole, as the window is:
// the columns stand from right to left as listed, the expand arrows at the
// right of the rows and the scroll bar at the left.
QTreeWidget* _scrolled(QWidget* parent);

// Cell alignments of the mirrored views. A column the left-to-right tables
// align left (names, paths, types) starts at its right edge, and one they
// align right (sizes) ends at its left edge; absolute, so that a cell drawn
// left to right (a path) keeps its place.
inline constexpr Qt::Alignment cell_start = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
inline constexpr Qt::Alignment cell_end = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
// Enter in `view` runs `on_enter` (when given), Delete runs `on_delete`.
void bind_list_keys(QTreeWidget* view, std::function<void()> on_enter,
                    std::function<void()> on_delete);

// The height of a row of the views, and the rows a view always has room for.
inline constexpr int list_row_height = 28;
inline constexpr int least_rows = 8;
// A page's heading line, with `side` and `above` pixels of room around its
// words (`above` also below them).
void set_page_heading(QLabel* heading, int side, int above);
// A dense page has thinner toolbars with tight buttons, thinner headings and
// thinner column headings in its views.
void set_dense_page(QWidget* page, bool dense);

// Sets each column's heading and its alignment, and keeps room for the
// headings and `least_rows` rows: the window gives way elsewhere first.
void set_columns(QTreeWidget* view, const QStringList& headings,
                 const std::vector<Qt::Alignment>& alignments);
// Keeps room in `view` for its headings and `rows` rows.
void keep_rows(QTreeWidget* view, int rows);
// The width a column would have, and the least it may shrink to.
struct ColumnWidth {
    int wanted;
    int least;
};
// Column `stretch` takes the width the others leave. Each other column has
// its `widths` entry (by column; the user may drag it wider or narrower); in
// a narrow view they shrink toward their least, so that every column stays
// in view and `stretch` keeps a share of it.
void fit_columns(QTreeWidget* view, int stretch, std::vector<ColumnWidth> widths);
// Column `column` of a view laid out by fit_columns wants `width` now (as
// when its cells change), and the columns are laid out again.
void refit_column(QTreeWidget* view, int column, ColumnWidth width);
// The width a column needs to show its heading in `heading_font` and every
// cell whole in `font`.
int content_width(const QTreeWidget* view, int column, const QFont& font,
                  const QFont& heading_font);
// The widest size a cell shows.
inline const QString widest_size = "1,023.9 MB";
// The width of a column that shows `widest` in `font`, with its padding.
int column_for(const QFont& font, const QString& widest);
// Sets a row's alignment column by column.
void align_row(QTreeWidgetItem* item, const std::vector<Qt::Alignment>& alignments);

// Path data of a row: the raw bytes of the path, so a name that is not
// valid UTF-8 still maps back to its file.
void set_row_path(QTreeWidgetItem* item, int column, const std::string& path);
std::string row_path(const QTreeWidgetItem* item, int column);

// A path for display: its bytes decoded, undecodable ones shown as U+FFFD.
QString display_path(const std::string& path);
// A path the user chose or typed, as the program's path text.
std::string path_bytes(const QString& text);

// A whole path for a left-to-right line: a left-to-right mark after each
// separator keeps the components in path order whatever their script, and
// each Arabic name is embedded right to left in its own place.
QString path_text(const std::string& path);
QString path_marks(QString text);
// `path` laid out as path_text does, in at most `width` pixels of `metrics`:
// names are left out from the middle ("/home/…/Films/a.mkv") so that the last
// name stays whole; only a name wider than `width` alone is elided itself.
QString elided_path(const QString& path, const QFontMetrics& metrics, int width);
// The plain text of what is drawn, for what screen readers hear and what a
// copy gives: without the direction marks and isolates that lay it out on
// screen (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), the word
// joiner and zero-width spaces (U+200B, U+2060, U+FEFF), and with each
// no-break space (U+00A0, U+2007, U+202F) a plain space.
QString without_marks(QString text);
// What a screen reader hears for a control with a label and a value, such
// as a drop-down: the label, then the value. Qt's AT-SPI bridge passes on no
// value of a drop-down or a field, only its name.
QString labelled_value(const QString& label, const QString& value);

// The direction a text reads in: that of its first letter with a direction,
// left to right when it has none.
Qt::LayoutDirection natural_direction(const QString& text);
// How the mirrored views draw a cell's plain text: a path embedded left to
// right with its marks, a text whose first letter reads left to right
// embedded left to right, anything else (Arabic, a share bar) as it is, so
// that it reads right to left and a share bar fills from the right.
QString cell_display(const QString& text, bool is_path);

// The widest a path line of a box may be. A box widens to hold a line it
// cannot break, up to the screen's width less 480 pixels (at most 1000)
// before it breaks the line anywhere; 600 fits on screens from 1080 wide.
inline constexpr int box_path_width = 600;
// A path on a line of its own in a box, perhaps followed by ": reason". The
// line reads right to left and stands at the right like the box's sentences;
// the path is embedded as one left-to-right run, shortened as the lists
// shorten paths to fit `box_path_width` in the boxes' font, with no place
// for the box to wrap it.
QString box_path(const std::string& path);

// A share as ten bar characters and a percentage: "###------- 30%".
QString share_bar(double pct);
// The share alone: "30%".
QString share_number(double pct);
// Shows a share in a cell: the bar is drawn, its number is what a screen
// reader hears.
void set_share_cell(QTreeWidgetItem* item, int column, double pct);

}  // namespace dustora::app
