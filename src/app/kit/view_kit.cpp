#include "app/kit/view_kit.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/btn.h"
#include "app/kit/name_order.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_speech.h"
#include "app/kit/widget_kit.h"
#include "core/paths.h"

namespace dustora::app {

QString size_mark_words(RowStyle style) {
    return style == RowStyle::big ? "كبير جدا: 20% او اكثر من الحجم" : "كبير: 5% او اكثر من الحجم";
}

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
            // A share is told by the window's blue, which judges nothing (green,
            // amber and red say safe, review and keep), and by weight; the tab's
            // legend and, for a screen reader, the words say what it means.
            case RowStyle::big:
                item->setForeground(c, QColor(palette::blue));
                item->setFont(c, ui_font(10, true));
                item->setData(c, Qt::AccessibleDescriptionRole, size_mark_words(style));
                break;
            case RowStyle::mid:
                item->setForeground(c, QColor(palette::blue));
                item->setData(c, Qt::AccessibleDescriptionRole, size_mark_words(style));
                break;
        }
    }
}

namespace {

constexpr const char* toolbar_property = "dustora-toolbar";
constexpr const char* heading_property = "dustora-heading";
constexpr const char* padding_property = "dustora-heading-padding";
// Room above and below a toolbar's controls and a page's heading, and the
// room above and below the words of a view's column headings.
constexpr int toolbar_margin = 8;
constexpr int dense_margin = 2;
constexpr int heading_padding = 6;
constexpr int dense_heading_padding = 2;

void style_view(QTreeWidget* view, int heading) {
    view->setProperty(padding_property, heading);
    view->setStyleSheet(QString("QTreeView { background: %1; border: none; }"
                                "QTreeView::item { min-height: %5px; }"
                                "QHeaderView::section { background: %2; color: %3; border: none;"
                                " padding: %6px 6px; }"
                                "QHeaderView::section:hover { background: %4; }")
                            .arg(palette::card, palette::head, palette::text, palette::gray_h)
                            .arg(list_row_height)
                            .arg(heading));
}

}  // namespace

QWidget* _toolbar(QWidget* parent) {
    QWidget* bar = panel(parent, palette::card);
    bar->setProperty(toolbar_property, true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, toolbar_margin, 10, toolbar_margin);
    row->setSpacing(0);
    static_cast<QBoxLayout*>(parent->layout())->addWidget(bar);
    return bar;
}

QLabel* _hint(QWidget* parent, const QString& text) {
    return make_label(parent, text, ui_font(10), palette::muted, palette::card);
}

namespace {

// Embeds `text` as one left-to-right run in a right-to-left line. An
// embedding rather than an isolate: Qt's line layout honours embeddings.
QString left_to_right(const QString& text) {
    return QChar(0x202A) + text + QChar(0x202C);
}

bool has_right_to_left_letter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    });
}

bool has_strong_letter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL;
    });
}

}  // namespace

QString cell_display(const QString& text, bool is_path) {
    if (is_path)
        return left_to_right(path_marks(text));
    if (has_strong_letter(text) && natural_direction(text) == Qt::LeftToRight)
        return left_to_right(has_right_to_left_letter(text) ? name_run(text, Qt::LeftToRight)
                                                            : text);
    return text;
}

namespace {

// Lays each cell out in the view's direction and draws its text in the
// direction of the text itself, a cell that holds a path (it carries the
// path's bytes) left to right in path order. The items keep their plain
// texts, so keyboard search, screen readers and copying see the real names.
class CellTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A path too long for its cell loses names from its middle, never its
    // file name (Qt's own elision would cut the name at the cell's end).
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        if (index.data(Qt::UserRole).isValid()) {
            const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
            // The style keeps this margin at each side of the text.
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            cell.text = left_to_right(elided_path(index.data(Qt::DisplayRole).toString(),
                                                  cell.fontMetrics, text.width() - 2 * margin));
            cell.textElideMode = Qt::ElideNone;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = cell_display(option->text, index.data(Qt::UserRole).isValid());
    }
};

}  // namespace

namespace {

class ListKeys : public QObject {
  public:
    ListKeys(QObject* parent, std::function<void()> on_enter, std::function<void()> on_delete)
        : QObject(parent), on_enter_(std::move(on_enter)), on_delete_(std::move(on_delete)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && on_enter_) {
                on_enter_();
                return true;
            }
            if (key == Qt::Key_Delete) {
                on_delete_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> on_enter_;
    std::function<void()> on_delete_;
};

}  // namespace

void bind_list_keys(QTreeWidget* view, std::function<void()> on_enter,
                    std::function<void()> on_delete) {
    view->installEventFilter(new ListKeys(view, std::move(on_enter), std::move(on_delete)));
}

QTreeWidget* _scrolled(QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    view->setLayoutDirection(Qt::RightToLeft);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(ui_font(10));
    view->setUniformRowHeights(true);
    view->header()->setFont(ui_font(10, true));
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, QColor(palette::card));
    colours.setColor(QPalette::Text, QColor(palette::text));
    // Selected rows in the window's blue, apart from the pale blue of group rows.
    colours.setColor(QPalette::Highlight, QColor(palette::blue));
    colours.setColor(QPalette::HighlightedText, QColor(palette::white));
    view->setPalette(colours);
    style_view(view, heading_padding);
    view->setItemDelegate(new CellTextDelegate(view));
    speak_rows(view);
    static_cast<QBoxLayout*>(parent->layout())->addWidget(view, 1);
    return view;
}

void set_columns(QTreeWidget* view, const QStringList& headings,
                 const std::vector<Qt::Alignment>& alignments) {
    view->setHeaderLabels(headings);
    align_row(view->headerItem(), alignments);
    keep_rows(view, least_rows);
}

void keep_rows(QTreeWidget* view, int rows) {
    view->setMinimumHeight(view->header()->sizeHint().height() + rows * list_row_height +
                           2 * view->frameWidth());
}

void set_page_heading(QLabel* heading, int side, int above) {
    heading->setProperty(heading_property, QPoint(side, above));
    heading->setContentsMargins(side, above, side, above);
}

void set_dense_page(QWidget* page, bool dense) {
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (child->property(toolbar_property).toBool()) {
            const int margin = dense ? dense_margin : toolbar_margin;
            child->layout()->setContentsMargins(10, margin, 10, margin);
            // Btn has no meta-object of its own: findChildren<Btn*> would
            // take in every push button.
            for (QPushButton* button : child->findChildren<QPushButton*>()) {
                if (auto* btn = dynamic_cast<Btn*>(button))
                    btn->set_tight(dense);
            }
        }
        if (const QVariant heading = child->property(heading_property); heading.isValid()) {
            const QPoint roomy = heading.toPoint();
            const int above = dense ? dense_margin : roomy.y();
            child->setContentsMargins(roomy.x(), above, roomy.x(), above);
        }
    }
    // The rows keep their height: a row of Arabic words needs all of it.
    for (QTreeWidget* view : page->findChildren<QTreeWidget*>()) {
        const int padding = dense ? dense_heading_padding : heading_padding;
        if (view->property(padding_property).toInt() != padding)
            style_view(view, padding);
    }
}

namespace {

// The share of a narrow view the stretching column keeps.
constexpr double stretch_share = 0.3;

// Lays out a view's columns whenever its viewport changes width.
class ColumnFitter : public QObject {
  public:
    ColumnFitter(QTreeWidget* view, int stretch, std::vector<ColumnWidth> widths)
        : QObject(view), view_(view), stretch_(stretch), widths_(std::move(widths)) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(stretch, QHeaderView::Stretch);
        view->viewport()->installEventFilter(this);
        // A column the user drags keeps its new width as the one it wants.
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (!fitting_ && column != stretch_ && column < static_cast<int>(widths_.size()))
                widths_[column].wanted = width;
        });
        fit();
    }

    void want(int column, ColumnWidth width) {
        if (column == stretch_ || column >= static_cast<int>(widths_.size()))
            return;
        widths_[column] = width;
        fit();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        const int room = view_->viewport()->width();
        const int others = room - static_cast<int>(room * stretch_share);
        int wanted = 0;
        int spare = 0;
        for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
            if (c == stretch_)
                continue;
            wanted += widths_[c].wanted;
            spare += std::max(0, widths_[c].wanted - widths_[c].least);
        }
        const double shrink = wanted <= others || spare == 0
                                  ? 0.0
                                  : std::min(1.0, static_cast<double>(wanted - others) / spare);
        fitting_ = true;
        for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
            if (c == stretch_)
                continue;
            const ColumnWidth& w = widths_[c];
            const int given = w.wanted - static_cast<int>(std::max(0, w.wanted - w.least) * shrink);
            view_->setColumnWidth(c, given);
        }
        fitting_ = false;
    }

    QTreeWidget* view_;
    int stretch_;
    std::vector<ColumnWidth> widths_;
    bool fitting_ = false;
};

}  // namespace

void fit_columns(QTreeWidget* view, int stretch, std::vector<ColumnWidth> widths) {
    new ColumnFitter(view, stretch, std::move(widths));
}

void refit_column(QTreeWidget* view, int column, ColumnWidth width) {
    for (QObject* child : view->children()) {
        if (auto* fitter = dynamic_cast<ColumnFitter*>(child))
            fitter->want(column, width);
    }
}

int content_width(const QTreeWidget* view, int column, const QFont& font,
                  const QFont& heading_font) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(view->topLevelItem(i)->text(column)));
    constexpr int padding = 20;  // as column_for's
    return std::max(widest + padding, column_for(heading_font, view->headerItem()->text(column)));
}

int column_for(const QFont& font, const QString& widest) {
    // The header's padding (6 at each side) and the cell's margins.
    constexpr int padding = 20;
    return QFontMetrics(font).horizontalAdvance(widest) + padding;
}

void align_row(QTreeWidgetItem* item, const std::vector<Qt::Alignment>& alignments) {
    for (std::size_t c = 0; c < alignments.size(); ++c) {
        item->setTextAlignment(static_cast<int>(c), alignments[c]);
    }
}

void set_row_path(QTreeWidgetItem* item, int column, const std::string& path) {
    item->setData(column, Qt::UserRole, QByteArray::fromStdString(path));
}

std::string row_path(const QTreeWidgetItem* item, int column) {
    return item->data(column, Qt::UserRole).toByteArray().toStdString();
}

QString display_path(const std::string& path) {
    // The program's paths are UTF-8 on Windows (the system's own names as
    // text), and the file system's bytes on POSIX.
    if (paths::native_style == paths::Style::windows)
        return QString::fromUtf8(path);
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string path_bytes(const QString& text) {
    if (paths::native_style == paths::Style::windows)
        return text.toUtf8().toStdString();
    return QFile::encodeName(text).toStdString();
}

QString path_text(const std::string& path) {
    return path_marks(display_path(path));
}

QString without_marks(QString text) {
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x061C || u == 0x200B || u == 0x200E || u == 0x200F ||
               (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2069) || u == 0xFEFF;
    });
    for (QChar& c : text) {
        if (c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F))
            c = ' ';
    }
    return text;
}

QString labelled_value(const QString& label, const QString& value) {
    const QString plain = without_marks(value);
    return plain.isEmpty() ? label : label + "، " + plain;
}

namespace {

bool is_separator(QChar c) {
    return c == '/' || c == '\\';
}

// A path's names, each with the separator that follows it; the last has none.
QStringList path_parts(const QString& path) {
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (is_separator(path[i])) {
            parts << path.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    parts << path.mid(start);
    return parts;
}

}  // namespace

QString path_marks(QString text) {
    // Each name that reads right to left is embedded as such ("التقرير 1.pdf"
    // keeps ".pdf" at its left end), and a left-to-right mark after each
    // separator keeps the names in path order.
    QString out;
    for (const QString& part : path_parts(text)) {
        const bool separated = !part.isEmpty() && is_separator(part.back());
        const QString name = separated ? part.chopped(1) : part;
        if (natural_direction(name) == Qt::RightToLeft) {
            out += QChar(0x202B) + name + QChar(0x202C);
        } else if (has_right_to_left_letter(name)) {
            // A mixed name ("setup-برنامج-1.2.3.exe"): its right-to-left
            // words isolated, so the digits after them stay after them.
            out += name_run(name, Qt::LeftToRight);
        } else {
            out += name;
        }
        if (separated)
            out += part.back() + QString(QChar(0x200E));
    }
    return out;
}

QString elided_path(const QString& path, const QFontMetrics& metrics, int width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const QString whole = path_marks(path);
    if (fits(whole))
        return whole;
    QStringList parts = path_parts(path);
    const QString name = parts.takeLast();
    const QString separator = parts.isEmpty() ? QString("/") : QString(parts.back().back());
    const QString ellipsis = QString(QChar(0x2026)) + separator;
    // The head is the root, with the first name below "/" ("/home/", "C:\\").
    const qsizetype head_size =
        std::min<qsizetype>(parts.size(), parts.value(0).size() == 1 ? 2 : 1);
    const QString head = parts.mid(0, head_size).join(QString());
    // As many names before the last as fit, after the head and then without it.
    for (const QString& lead : {head, QString()}) {
        for (qsizetype kept = parts.size() - head_size - 1; kept >= 0; --kept) {
            const QString tail = parts.mid(parts.size() - kept).join(QString()) + name;
            const QString text = path_marks(lead + ellipsis + tail);
            if (fits(text))
                return text;
        }
    }
    const QString short_name = path_marks(name);
    if (fits(short_name))
        return short_name;
    return path_marks(metrics.elidedText(name, Qt::ElideMiddle, width));
}

Qt::LayoutDirection natural_direction(const QString& text) {
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return Qt::RightToLeft;
        if (d == QChar::DirL)
            return Qt::LeftToRight;
    }
    return Qt::LeftToRight;
}

QString box_path(const std::string& path) {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    QString shown = elided_path(display_path(path), metrics, box_path_width);
    // No line break at a space or after a separator: the path stays one line.
    shown.replace(' ', QChar(0x00A0));
    for (const QChar separator : {QChar('/'), QChar('\\')})
        shown.replace(separator, QString(separator) + QChar(0x2060));
    // An embedding rather than an isolate: Qt's line layout honours embeddings.
    return QChar(0x200F) + (QChar(0x202A) + shown + QChar(0x202C));
}

QString share_number(double pct) {
    return QString::number(static_cast<long long>(std::nearbyint(pct))) + "%";
}

QString share_bar(double pct) {
    const int filled = std::clamp(static_cast<int>(std::nearbyint(pct / 10)), 0, 10);
    return QString(filled, '#') + QString(10 - filled, '-') + " " + share_number(pct);
}

void set_share_cell(QTreeWidgetItem* item, int column, double pct) {
    item->setText(column, share_bar(pct));
    item->setData(column, Qt::AccessibleTextRole, share_number(pct));
}

}  // namespace dustora::app
