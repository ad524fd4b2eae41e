#include "app/panels/filter_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/kit/btn.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/file_categories.h"

namespace dustora::app {

FilterBar::FilterBar(QWidget* parent, std::function<void()> changed,
                     std::function<void()> show_stats)
    : QWidget(parent), changed_(std::move(changed)) {
    setLayoutDirection(Qt::RightToLeft);
    // A card, as the tab below it: its labels are drawn for one.
    setObjectName("filter_bar");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("#filter_bar { background: %1; }").arg(palette::card));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 8, 2);
    column->setSpacing(2);
    // Two rows, so that the bar never widens a small window: what to look
    // for, then the bounds of size and age.
    const auto new_row = [this, column] {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        column->addWidget(row);
        return row;
    };
    QWidget* first = new_row();
    auto* first_line = static_cast<QHBoxLayout*>(first->layout());
    place(first_line, make_label(first, "تصفية", ui_font(11, true), palette::text, palette::card),
          {.left = 8});
    // The fields say what they are in their hint and to a screen reader,
    // so that the bar fits a narrow window.
    name_ = field(first, "الاسم", "الاسم: نص او *.mp4", 90, false);
    category_ = new LabelledCombo(first, "الفئة");
    category_->addItem("كل الفئات");
    for (const auto& [label, key] : file_categories())
        category_->addItem(label, QString::fromStdString(key));
    place(first_line, category_, {.left = 6});
    // The bounds of size and age on a second row, shown on demand, so that
    // the bar takes one row of the lists' room.
    bounds_ = new QCheckBox("المزيد", first);
    bounds_->setAccessibleName("الحجم والعمر وحالة الاحرف");
    place(first_line, bounds_, {.left = 6});
    auto* stats = new Btn(first, "احصاءات", std::move(show_stats), {.padx = 8, .pady = 3});
    place(first_line, stats, {.left = 6});
    clear_ = new Btn(first, "مسح", [this] { clear(); }, {.padx = 8, .pady = 3});
    clear_->setAccessibleName("مسح التصفية");
    place(first_line, clear_);
    first_line->addStretch(1);
    QWidget* second = new_row();
    auto* second_line = static_cast<QHBoxLayout*>(second->layout());
    case_ = new QCheckBox("مطابقة حالة الاحرف", second);
    case_->setChecked(!filter::FileFilter::default_fold_case());
    place(second_line, case_, {.left = 8});
    min_ = field(second, "الحجم من", "10 MB", 50);
    max_ = field(second, "الى", "", 50);
    older_ = field(second, "اقدم من", "2y", 60);
    newer_ = field(second, "احدث من", "2024-01-31", 60);
    second_line->addStretch(1);
    second->hide();
    connect(bounds_, &QCheckBox::toggled, second, &QWidget::setVisible);
    state_ = make_label(this, "", ui_font(10), palette::muted, palette::card);
    state_->setAlignment(align_right);
    state_->setWordWrap(true);
    state_->hide();
    column->addWidget(state_);

    for (QLineEdit* edit : {name_, min_, max_, older_, newer_})
        connect(edit, &QLineEdit::textEdited, this, [this] { changed_(); });
    connect(category_, &QComboBox::activated, this, [this] { changed_(); });
    connect(case_, &QCheckBox::toggled, this, [this] { changed_(); });
}

QLineEdit* FilterBar::field(QWidget* row, const QString& label, const QString& hint, int width,
                            bool labelled) {
    auto* line = static_cast<QHBoxLayout*>(row->layout());
    if (labelled) {
        place(line, make_label(row, label + ":", ui_font(10), palette::text, palette::card),
              {.left = 4});
    }
    auto* edit = new QLineEdit(row);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    edit->setMinimumWidth(width);
    // Sizes, dates and patterns read left to right inside the right-to-left row.
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(line, edit, {.left = 10});
    return edit;
}

std::optional<filter::FileFilter> FilterBar::filter(std::int64_t now,
                                                    filter::FilterProblem& problem) const {
    problem = filter::FilterProblem::none;
    filter::FileFilter wanted;
    wanted.name = path_bytes(name_->text());
    wanted.fold_case = !case_->isChecked();
    for (const auto& [edit, bound] :
         {std::pair{min_, &wanted.min_bytes}, std::pair{max_, &wanted.max_bytes}}) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        *bound = filter::parse_size(text.toStdString());
        if (!*bound) {
            problem = filter::FilterProblem::bad_size;
            return std::nullopt;
        }
    }
    for (const auto& [edit, bound] :
         {std::pair{older_, &wanted.older_than}, std::pair{newer_, &wanted.newer_than}}) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        *bound = filter::parse_time(text.toStdString(), now, problem);
        if (!*bound)
            return std::nullopt;
    }
    wanted.category = category_->currentData().toString().toStdString();
    return wanted;
}

void FilterBar::set(const Fields& fields) {
    name_->setText(fields.name);
    min_->setText(fields.min);
    // Bounds set from elsewhere are shown.
    if (!(fields.min + fields.max + fields.older + fields.newer).isEmpty())
        bounds_->setChecked(true);
    max_->setText(fields.max);
    older_->setText(fields.older);
    newer_->setText(fields.newer);
    const int at = category_->findData(QString::fromStdString(fields.category));
    category_->setCurrentIndex(at < 0 ? 0 : at);
    {
        // One change for the whole set, told below.
        const QSignalBlocker quiet(case_);
        case_->setChecked(!fields.fold_case.value_or(filter::FileFilter::default_fold_case()));
    }
    changed_();
}

void FilterBar::clear() {
    set({});
}

void FilterBar::show_state(const QString& text, bool problem) {
    state_->setText(text);
    // No line for nothing to say: the tabs keep the room.
    state_->setVisible(!text.isEmpty());
    set_card_label_colour(state_, problem ? palette::red : palette::muted);
}

}  // namespace dustora::app
