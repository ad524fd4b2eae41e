#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dustora::app {

// Row styles of the table and tree views.
enum class RowStyle { even, group, big, mid };
void style_row(QTreeWidgetItem* item, RowStyle style);

// A strip (background `card`, inner padding 10 × 8) across the top of `parent`'s column.
QWidget* _toolbar(QWidget* parent);
// A hint label: `muted` text, FONT 10, on `card`; not placed.
QLabel* _hint(QWidget* parent, const QString& text);
// A tree or table view in the look of the theme, under `parent`'s toolbar,
// filling the rest of the page. Views keep a left-to-right layout: columns
// read from left to right as listed and the scroll bar stands at the right.
QTreeWidget* _scrolled(QWidget* parent);

// Cell alignments of the left-to-right views, absolute so that a cell of
// Arabic text is not mirrored.
inline constexpr Qt::Alignment cell_left = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
inline constexpr Qt::Alignment cell_right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
// Sets each column's heading and its alignment.
void set_columns(QTreeWidget* view, const QStringList& headings,
                 const std::vector<Qt::Alignment>& alignments);
// Sets a row's alignment column by column.
void align_row(QTreeWidgetItem* item, const std::vector<Qt::Alignment>& alignments);

// Path data of a row: the raw bytes of the path, so a name that is not
// valid UTF-8 still maps back to its file.
void set_row_path(QTreeWidgetItem* item, int column, const std::string& path);
std::string row_path(const QTreeWidgetItem* item, int column);

// A path for display: its bytes decoded, undecodable ones shown as U+FFFD.
QString display_path(const std::string& path);

// A whole path for a left-to-right cell: a left-to-right mark after each
// separator keeps the components in path order whatever their script, each
// Arabic name reading right to left in its own place.
QString path_text(const std::string& path);

// The same path set in a line of Arabic text (a box): embedded as one
// left-to-right run, so the line's direction does not reorder it.
QString isolated_path(const std::string& path);

// A size for a table cell (Latin units), and for a sentence (Arabic units).
QString size_cell(std::uint64_t bytes);
QString ar_size_text(std::uint64_t bytes);

}  // namespace dustora::app
