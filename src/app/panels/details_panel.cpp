/*
 * Fills the side panel with either a short guide or the explanation of one item, only one of them
 * visible at a time. show_for explains an item on this device, show_saved one from a saved scan,
 * and show_part a piece of space the folders do not show. Each records what it shows in
 * state_.details_path, empties the text area and writes it anew through DetailsWriter, which takes
 * its fonts and colours from style_of. clear() drops the recorded path and brings the guide back.
 */
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include "app/kit/name_order.h"
#include "app/kit/number_circle.h"
#include "app/kit/palette.h"
#include "app/kit/plain_text_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/panels/details_panel.h"
#include "fileinfo/file_types.h"
#include "fileinfo/size_text.h"
#include "platform/system.h"

namespace dustora::app {

DetailsPanel::DetailsPanel(QWidget* parent, const Shell& shell, State state) : state_(state) {
    QFrame* frame = card(parent);
    frame_ = frame;
    frame->setFixedWidth(shell.lpx(330));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    QLabel* heading =
        make_label(frame, "تفاصيل العنصر", ui_font(11, true), palette::text, palette::head);
    heading->setAlignment(align_right);
    // Added to the sheet the label already has, since setStyleSheet replaces the whole sheet and
    // the colours in it would be lost. The tip in the guide is padded the same way.
    heading->setStyleSheet(heading->styleSheet() + "QLabel { padding: 8px 12px; }");
    column->addWidget(heading);

    // In a short window the guide scrolls instead of being cut off.
    auto* guide_scroll = new QScrollArea(frame);
    guide_scroll->setFrameShape(QFrame::NoFrame);
    // The guide follows the width of the scroll area, so with the horizontal bar off only its
    // height can call for scrolling.
    guide_scroll->setWidgetResizable(true);
    guide_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guide_scroll->setWidget(build_guide(guide_scroll, shell));
    // Tab reaches it, to scroll the guide with the arrow keys.
    guide_scroll->setAccessibleName("كيف تستخدم البرنامج");
    guide_ = guide_scroll;
    guide_->hide();
    // The guide and the details have the same stretch in one column; as one of them is hidden, the
    // other gets all the height.
    column->addWidget(guide_, 1);

    QTextEdit* details = new PlainTextView(frame);
    details_ = details;
    details->setReadOnly(true);
    details->setFont(ui_font(10));
    details->setFrameShape(QFrame::NoFrame);
    // Tab reaches the text for the keyboard and screen readers, while a click leaves the focus
    // where it was, for example in the list the item was chosen from.
    details->setFocusPolicy(Qt::TabFocus);
    details->setAccessibleName("تفاصيل العنصر");
    details->viewport()->setCursor(Qt::ArrowCursor);
    details->setStyleSheet(
        QString("QTextEdit { background: %1; color: %2; }").arg(palette::card, palette::text));
    details->hide();
    column->addWidget(details, 1);
    // Sets the opening state, guide shown and no path. It uses both guide_ and details_, so it
    // must follow the creation of both.
    clear();
}

// Builds the guide and returns it unplaced; the scroll area takes ownership of it in setWidget.
QWidget* DetailsPanel::build_guide(QWidget* panel_frame, const Shell& shell) {
    QWidget* box = panel(panel_frame, palette::card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    QLabel* title = make_label(box, "كيف تستخدم البرنامج", ui_font(13, true), palette::navy);
    title->setAlignment(align_right);
    column->addWidget(title);
    column->addSpacing(10);

    const char* steps[] = {
        "اختر القرص من الاعلى واضغط ابدأ الفحص",
        "تصفح المجلدات واكبر الملفات",
        "اضغط على اي عنصر لتعرف ما هو ولمن يتبع",
        "اللون الاخضر يعني امن للحذف، البرتقالي راجعه، الاحمر لا تحذفه",
        "حدد ما لا تحتاجه واضغط حذف المحدد",
    };
    int number = 0;
    for (const char* text : steps) {
        auto* row_widget = new QWidget(box);
        auto* row = new QHBoxLayout(row_widget);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(0);
        row->addWidget(
            new NumberCircle(row_widget, ++number, shell.lpx(22), QColor(palette::blue_t),
                             QColor(palette::blue), ui_font(9, true)),
            0, Qt::AlignTop);
        QLabel* label = make_label(row_widget, text, ui_font(10), palette::text, palette::card);
        // Wrapping needs a bounded width: the limit makes a long step break into lines instead of
        // widening the guide past the panel.
        label->setWordWrap(true);
        label->setMaximumWidth(shell.lpx(250));
        label->setAlignment(align_right);
        place(row, label, {.right = 8, .stretch = 1});
        column->addWidget(row_widget);
    }

    column->addSpacing(16);
    QLabel* tip = make_label(
        box,
        "زر تسريع الحاسوب ينظف الملفات المؤقتة وسلة المهملات، وزر تفريغ السلة يحرر مساحة ما "
        "حذفته سابقا",
        ui_font(10, true), palette::green, palette::green_t);
    tip->setWordWrap(true);
    tip->setMaximumWidth(shell.lpx(270));
    tip->setAlignment(align_right);
    tip->setStyleSheet(tip->styleSheet() + "QLabel { padding: 8px 10px; }");
    column->addWidget(tip);
    column->addStretch(1);
    return box;
}

// Neither the old text nor info_cache is emptied: the text stays in the hidden view until the next
// item replaces it, and cached items can be shown again without a new analysis.
void DetailsPanel::clear() {
    state_.details_path.reset();
    details_->hide();
    guide_->show();
}

namespace {

// A name as a heading: in its own direction, a mixed name's parts in order.
QString heading_run(const QString& name) {
    return name_run(name, natural_direction(name));
}

// The look of one paragraph. A null background means no fill behind it; above and below are the
// block's top and bottom margins.
struct TextStyle {
    QFont font;
    const char* foreground;
    const char* background;
    int above;
    int below;
};

// What a paragraph of the explanation is.
enum class Role { heading, sub, label, path, value, verdict };

// The verdict counts only for Role::verdict; other roles ignore it, so line() can give it a
// default. A review verdict leaves the inner switch for the amber style, and so would a value
// outside the enum, which therefore never turns green. Role::value leaves the outer switch for the
// plain style at the end.
TextStyle style_of(Role role, fileinfo::Verdict verdict) {
    switch (role) {
        case Role::heading:
            return {ui_font(13, true), palette::navy, nullptr, 0, 2};
        case Role::sub:
            return {ui_font(10, true), palette::blue, nullptr, 0, 0};
        case Role::label:
            return {ui_font(9, true), palette::muted, nullptr, 6, 0};
        // The window's own font: a monospace one draws Arabic letters apart
        // inside their words. The path's marks keep its names in order.
        case Role::path:
            return {ui_font(9), palette::muted, nullptr, 0, 0};
        case Role::verdict:
            switch (verdict) {
                case fileinfo::Verdict::safe:
                    return {ui_font(11, true), palette::green, palette::green_t, 8, 8};
                case fileinfo::Verdict::unsafe:
                    return {ui_font(11, true), palette::red, palette::red_t, 8, 8};
                case fileinfo::Verdict::review:
                    break;
            }
            return {ui_font(11, true), palette::amber, palette::amber_t, 8, 8};
        case Role::value:
            break;
    }
    return {ui_font(10), palette::text, nullptr, 0, 2};
}

// Writes the explanation paragraph by paragraph, each right-justified in
// right-to-left order and in one of the named styles.
class DetailsWriter {
  public:
    // The cursor starts at the beginning of the document, so the area must be cleared before a
    // writer is made for it, and each filling needs a new writer.
    explicit DetailsWriter(QTextEdit* area) : cursor_(area->document()) {}

    void line(const QString& text, Role role,
              fileinfo::Verdict verdict = fileinfo::Verdict::review) {
        const TextStyle s = style_of(role, verdict);
        QTextBlockFormat block;
        block.setLayoutDirection(Qt::RightToLeft);
        block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        block.setTopMargin(s.above);
        block.setBottomMargin(s.below);
        if (s.background)
            block.setBackground(QColor(s.background));
        QTextCharFormat chars;
        chars.setFont(s.font);
        chars.setForeground(QColor(s.foreground));
        // An empty document already has one block. The first line restyles that block; inserting
        // another would leave an empty paragraph above the heading.
        if (first_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(chars);
            first_ = false;
        } else {
            cursor_.insertBlock(block, chars);
        }
        cursor_.insertText(text, chars);
    }

    void blank() { line("", Role::value); }

    // A labelled row, written only when the value says something.
    void row(const QString& label, const QString& value) {
        // "-" counts as no value, like an empty text. Callers can thus pass each field without a
        // check, and no label is left standing without a value.
        if (value.isEmpty() || value == "-")
            return;
        line(label, Role::label);
        line(natural_run(value), Role::value);
    }

  private:
    QTextCursor cursor_;
    bool first_ = true;
};

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Explains an item from the scan result alone, without looking at the disk. The separator is
// passed in, as a saved path need not use the one of this device. With no result or an empty path
// the panel stays as it is.
void DetailsPanel::show_saved(const std::string& path, char separator) {
    if (path.empty() || !state_.result)
        return;
    const scan::ScanResult& result = *state_.result;
    state_.details_path = path;
    guide_->hide();
    details_->show();
    details_->setReadOnly(false);
    details_->clear();
    DetailsWriter out(details_);
    const std::size_t cut = path.find_last_of(separator);
    // For "/a/b.txt" with '/' the cut is 3 and the name "b.txt". A path that ends in the
    // separator, such as "/", would leave an empty name, so the whole path is the heading; the
    // same goes for a path without a separator.
    const std::string name =
        cut == std::string::npos || cut + 1 == path.size() ? path : path.substr(cut + 1);
    out.line(heading_run(display_path(name)), Role::heading);
    const auto size_text = [](std::uint64_t bytes) {
        return text_of(fileinfo::ar_size(static_cast<double>(bytes)));
    };
    // A path with an entry in dir_sizes is taken for a folder, and everything else for a file
    // whose kind is judged by its name.
    if (const auto total = result.dir_sizes.find(path); total != result.dir_sizes.end()) {
        out.line("مجلد", Role::sub);
        out.blank();
        out.row("حجم المجلد", size_text(total->second));
        if (const auto space = result.dir_disk_sizes.find(path))
            out.row("على القرص", size_text(*space));
    } else {
        out.line(text_of(std::string(fileinfo::_category_label(fileinfo::category_of(name)))),
                 Role::sub);
        out.blank();
        // A file's size is known here only if it is among the big files; for another file both
        // size rows are left out. big_disk_bytes is read at the same index, so the two lists must
        // stay in step, in order and in length.
        for (std::size_t i = 0; i < result.big_files.size(); ++i) {
            if (result.big_files[i].first != path)
                continue;
            out.row("الحجم", size_text(result.big_files[i].second));
            out.row("على القرص", size_text(result.big_disk_bytes[i]));
        }
    }
    out.line("المسار", Role::label);
    out.line(ltr_run(path_text(path)), Role::path);
    out.blank();
    out.row("ملاحظة", "عنصر من فحص محفوظ: يشرح باسمه وحجمه فقط، فقد لا يكون على هذا الجهاز.");
    details_->setReadOnly(true);
    // Writing leaves the view's position to chance for a long text; this puts it back at the
    // heading.
    details_->moveCursor(QTextCursor::Start);
}

// Explains an item on this device, analysing it the first time its path is asked for. The analysis
// runs within this call, so a slow one holds up the caller.
void DetailsPanel::show_for(const std::string& path) {
    if (path.empty())
        return;
    auto& cache = state_.info_cache;
    // A path already in the cache is not analysed again, so a file that changed keeps its old
    // details until its entry is removed. `info` refers into the cache, so the entry must not be
    // erased while the text is being written.
    auto cached = cache.find(path);
    if (cached == cache.end())
        cached =
            cache.emplace(path, fileinfo::analyze(path, platform::current_environment())).first;
    const fileinfo::ItemInfo& info = cached->second;
    state_.details_path = path;
    QTextEdit* details = details_;
    guide_->hide();
    details->show();
    details->setReadOnly(false);
    details->clear();
    // Set after the clear, because clearing a document also renews its root frame and with it the
    // margins.
    QTextFrameFormat margins = details->document()->rootFrame()->frameFormat();
    margins.setLeftMargin(12);
    margins.setRightMargin(12);
    margins.setTopMargin(10);
    margins.setBottomMargin(10);
    details->document()->rootFrame()->setFrameFormat(margins);

    DetailsWriter out(details);
    out.line(heading_run(display_path(info.name)), Role::heading);
    out.line(text_of(info.category_label), Role::sub);
    out.blank();
    const auto size_text = [](std::uint64_t bytes) {
        return text_of(fileinfo::ar_size(static_cast<double>(bytes)));
    };
    const bool on_disk = state_.size_kind == scan::SizeKind::on_disk;
    // A folder's sizes come from the scan's totals, not from the analysis, so without a result, or
    // for a folder the scan does not hold, there is no size row. The size on disk is added only
    // while the program counts sizes that way.
    if (info.is_dir) {
        if (const auto& result = state_.result) {
            if (const auto total = result->dir_sizes.find(path); total != result->dir_sizes.end())
                out.row("حجم المجلد", size_text(total->second));
            if (const auto space = result->dir_disk_sizes.find(path); on_disk && space)
                out.row("على القرص", size_text(*space));
        }
    } else {
        out.row("الحجم", size_text(info.size));
        // The size on disk is shown only for a file that the analysis found to exist.
        if (on_disk && info.exists)
            out.row("على القرص", size_text(info.disk_size));
    }
    // Many files lack some of these fields; row() leaves out the empty ones, so the list is as
    // long as what is known.
    out.row("النوع", text_of(info.type_desc));
    if (info.in_cloud)
        out.row("الحفظ", "ملف في السحابة، غير محفوظ بالكامل على هذا الجهاز");
    out.row("تابع لـ", text_of(info.owner));
    out.row("الناشر", text_of(info.publisher));
    out.row("المنتج", text_of(info.product));
    out.row("الوصف", text_of(info.description));
    out.row("الاصدار", text_of(info.version));
    out.row("اخر تعديل", text_of(info.modified));
    out.row("تاريخ الانشاء", text_of(info.created));
    out.line("المسار", Role::label);
    out.line(ltr_run(path_text(info.path)), Role::path);
    out.blank();
    if (!info.owner_note.empty()) {
        out.row("ملاحظة", text_of(info.owner_note));
        out.blank();
    }
    // The words come from safe_text and the colour from safe, two separate fields that have to
    // agree for the verdict to read right.
    out.line(text_of(info.safe_text), Role::verdict, info.safe);
    details->setReadOnly(true);
    details->moveCursor(QTextCursor::Start);
}

// Explains a part of the unexplained space, or the group's sum. details_path gets the row's key
// here instead of a path, so whoever reads it must first check for such a key and not treat it as
// a file.
void DetailsPanel::show_part(const scan::UnexplainedPart& part, const std::string& key) {
    state_.details_path = key;
    guide_->hide();
    details_->show();
    details_->setReadOnly(false);
    details_->clear();
    DetailsWriter out(details_);
    // An absent size is written as unknown, while a size of zero is a known one and is written as
    // a size.
    const auto size_text = [](const std::optional<std::uint64_t>& bytes) {
        return bytes ? text_of(fileinfo::ar_size(static_cast<double>(*bytes)))
                     : QString("غير معروف");
    };
    out.line(heading_run(text_of(part.name)), Role::heading);
    out.line("مساحة لا تظهر في المجلدات", Role::sub);
    out.blank();
    out.row("الحجم", size_text(part.bytes));
    out.row("السبب", text_of(part.reason));
    if (!part.in_difference)
        out.row("ملاحظة", "محسوب في أحجام المجلدات، ويذكر هنا لما يمكن فعله به.");
    // Without a remedy its rows are all left out, the note that the program does not carry it out
    // itself included. The space it frees is written only when known, so that row never says
    // unknown.
    if (!part.remedy.empty()) {
        out.row("ما يمكن فعله", text_of(part.remedy));
        if (part.frees)
            out.row("يحرر", size_text(part.frees));
        out.row("يحتاج مدير النظام", part.needs_administrator ? "نعم" : "لا");
        out.row("تنبيه", "لا ينفذ البرنامج هذا بنفسه.");
    }
    details_->setReadOnly(true);
    details_->moveCursor(QTextCursor::Start);
}

}  // namespace dustora::app
