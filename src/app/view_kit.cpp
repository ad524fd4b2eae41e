/*
 * Supplies the shared look of the table pages and the conversions between raw paths, row data and
 * display text. A page calls _toolbar() and then _scrolled() on the same parent, since both append
 * to its box layout and the order of calls is the order on screen. Rows keep the raw path bytes,
 * while the display functions give text that is only for reading.
 */
#include "app/view_kit.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/palette.h"
#include "app/ui_font.h"
#include "app/widget_kit.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

// Each style touches only its own properties, so calls combine: even followed by big gives a
// striped row in red. The item counts only columns that hold data, so its texts must be set first.
void style_row(QTreeWidgetItem* item, RowStyle style) {
    for (int c = 0; c < item->columnCount(); ++c) {
        switch (style) {
            case RowStyle::even:
                item->setBackground(c, QColor(palette::stripe));
                break;
            case RowStyle::group:
                item->setBackground(c, QColor(palette::blue_t));
                item->setFont(c, ui_font(10, true));
                break;
            case RowStyle::big:
                item->setForeground(c, QColor(palette::red));
                break;
            case RowStyle::mid:
                item->setForeground(c, QColor(palette::amber));
                break;
        }
    }
}

QWidget* _toolbar(QWidget* parent) {
    QWidget* bar = panel(parent, palette::card);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    // The parent must already have a box layout; the cast does not check it.
    static_cast<QBoxLayout*>(parent->layout())->addWidget(bar);
    return bar;
}

QLabel* _hint(QWidget* parent, const QString& text) {
    return make_label(parent, text, ui_font(10), palette::muted, palette::card);
}

QTreeWidget* _scrolled(QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    view->setLayoutDirection(Qt::LeftToRight);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(ui_font(10));
    // Lets the view measure one row and use that height for all, which keeps long lists fast but
    // requires rows of equal height.
    view->setUniformRowHeights(true);
    view->header()->setFont(ui_font(10, true));
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, QColor(palette::card));
    colours.setColor(QPalette::Text, QColor(palette::text));
    // A selected row gets a tinted background and keeps the normal text colour.
    colours.setColor(QPalette::Highlight, QColor(palette::blue_t));
    colours.setColor(QPalette::HighlightedText, QColor(palette::text));
    view->setPalette(colours);
    view->setStyleSheet(QString("QTreeView { background: %1; border: none; }"
                                "QTreeView::item { min-height: 28px; }"
                                "QHeaderView::section { background: %2; color: %3; border: none;"
                                " padding: 6px; }"
                                "QHeaderView::section:hover { background: %4; }")
                            .arg(palette::card, palette::head, palette::text, palette::gray_h));
    // The stretch of 1 gives the view the height that the toolbar, added without stretch, leaves
    // over.
    static_cast<QBoxLayout*>(parent->layout())->addWidget(view, 1);
    return view;
}

// Aligns only the headings; each row needs its own align_row() call with the same list.
void set_columns(QTreeWidget* view, const QStringList& headings,
                 const std::vector<Qt::Alignment>& alignments) {
    view->setHeaderLabels(headings);
    align_row(view->headerItem(), alignments);
}

// A list shorter than the row leaves the remaining columns at their default alignment.
void align_row(QTreeWidgetItem* item, const std::vector<Qt::Alignment>& alignments) {
    for (std::size_t c = 0; c < alignments.size(); ++c) {
        item->setTextAlignment(static_cast<int>(c), alignments[c]);
    }
}

// Stored under UserRole, apart from the cell's visible text, and must be read back with the same
// column.
void set_row_path(QTreeWidgetItem* item, int column, const std::string& path) {
    item->setData(column, Qt::UserRole, QByteArray::fromStdString(path));
}

// Gives an empty string when no path was stored in that column.
std::string row_path(const QTreeWidgetItem* item, int column) {
    return item->data(column, Qt::UserRole).toByteArray().toStdString();
}

QString display_path(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// "/home/a" becomes "/", mark, "home", "/", mark, "a". The marks are real characters in the
// result, so it no longer names the file and must not be used to open it.
QString path_text(const std::string& path) {
    QString text = display_path(path);
    text.replace('/', QString("/") + QChar(0x200E));
    text.replace('\\', QString("\\") + QChar(0x200E));
    return text;
}

// U+202A opens the embedding and U+202C closes it; without the closing mark the left-to-right
// direction would run on into the rest of the paragraph.
QString isolated_path(const std::string& path) {
    // An embedding rather than an isolate: Qt's line layout honours embeddings.
    return QChar(0x202A) + path_text(path) + QChar(0x202C);
}

// The double holds byte counts exactly up to 2^53; larger ones are rounded before formatting.
QString size_cell(std::uint64_t bytes) {
    return QString::fromStdString(fileinfo::human_size(static_cast<double>(bytes)));
}

QString ar_size_text(std::uint64_t bytes) {
    return QString::fromStdString(fileinfo::ar_size(static_cast<double>(bytes)));
}

}  // namespace dustora::app
