#include "app/app.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/flows/cleaning_flow.h"
#include "app/flows/delete_flow.h"
#include "app/flows/export_flow.h"
#include "app/flows/filter_flow.h"
#include "app/flows/follow_flow.h"
#include "app/flows/history_flow.h"
#include "app/flows/import_flow.h"
#include "app/flows/rescan_flow.h"
#include "app/flows/scan_flow.h"
#include "app/kit/btn.h"
#include "app/kit/geometry.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/number_circle.h"
#include "app/kit/palette.h"
#include "app/kit/path_field.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/changes_page.h"
#include "app/pages/duplicates_page.h"
#include "app/pages/folder_tree_page.h"
#include "app/pages/junk_page.h"
#include "app/pages/largest_files_page.h"
#include "app/pages/size_kind_choice.h"
#include "app/pages/space_map_page.h"
#include "app/pages/stats_page.h"
#include "app/pages/unexplained_rows.h"
#include "app/panels/about_dialog.h"
#include "app/panels/details_panel.h"
#include "app/panels/drive_panel.h"
#include "app/panels/filter_bar.h"
#include "app/panels/release_badge.h"
#include "core/paths.h"
#include "platform/files.h"
#include "platform/recycle_bin.h"
#include "platform/system.h"

namespace dustora::app {

namespace {

// The release check waits for the window to settle first.
constexpr int startup_check_ms = 2000;

// The gap each side of a divider of the steps bar, and in a narrow window.
constexpr int divider_gap = 16;
constexpr int narrow_divider_gap = 4;

}  // namespace

// The path starts at the program's own folder, not the working directory, so the artwork is found
// wherever the program is started from. An empty name gives the assets folder itself, which is the
// constructor's default.
QString resource(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath("assets/" + name);
}

// The deletion mode is settled here once, because HAS_RECYCLE is const and the captions built
// below depend on it. value_or evaluates its argument in any case, so the system is asked even
// when the caller passes a mode.
App::App(std::unique_ptr<UiSeam> ui, const QString& assets_dir, std::optional<bool> has_recycle)
    : HAS_RECYCLE(has_recycle.value_or(platform::has_recycle_bin(platform::current_environment()))),
      stop_event(std::make_shared<scan::StopFlag>(false)),
      progress_q(std::make_shared<scan::ScanQueue>()),
      dup_stop(std::make_shared<duplicates::StopFlag>(false)),
      dup_q(std::make_shared<duplicates::DupQueue>()),
      ui_(ui ? std::move(ui) : std::make_unique<QtUiSeam>(this)) {
    setLayoutDirection(Qt::RightToLeft);
    // Read before the widgets exist, because _build_details_panel hands the value on to the
    // details panel.
    size_kind = remembered_size_kind(*ui_);
    const QScreen* screen = QGuiApplication::primaryScreen();
    device_ratio_ = screen->devicePixelRatio();
    // Logical DPI times the device pixel ratio gives the density in real screen pixels: 96 at a
    // ratio of 1.5 counts as 144. place_window, load_artwork and the widgets all use the scale, so
    // it has to be set before them.
    scale = scale_for_dpi(screen->logicalDotsPerInch() * device_ratio_);
    setWindowTitle(APP_NAME);
    place_window();
    setStyleSheet(QString("QMainWindow { background: %1; }").arg(palette::bg));
    // Must come before _build_widgets: the header shows a logo only if _logo is already filled.
    load_artwork(assets_dir);
    _build_style();

    auto* central = panel(this, palette::bg);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    // Creates the buttons, the tabs and the drive field that bind_keys, _refresh_drives and the
    // focus call below dereference without a null check.
    _build_widgets(column);
    build_flows();
    bind_keys();
    _refresh_drives();
    // The first thing to do is to choose what to scan; never a destructive action.
    drive_combo->setFocus(Qt::OtherFocusReason);
    if (!HAS_RECYCLE) {
        // The box waits for the event loop, so it cannot block the constructor. With the window as
        // context, the timer is dropped if the window is destroyed first.
        QTimer::singleShot(500, this, [this] {
            // The hint names the folder that holds the Trash: XDG_DATA_HOME
            // when it is set to a full path, else ~/.local/share.
            const std::string data_home = environment_source().get("XDG_DATA_HOME").value_or("");
            const QString holder =
                data_home.starts_with('/') ? display_path(data_home) : QString("~/.local/share");
            // The character U+200E before the folder is the left-to-right mark; it keeps the
            // path's leading slash or tilde in place inside the Arabic text.
            ui_->warning("تنبيه",
                         "سلة المهملات غير متاحة لهذا المستخدم.\n"
                         "الحذف سيكون نهائيا.\n"
                         "للتفعيل: اجعل HOME مجلد منزلك، ومجلد " +
                             QString(QChar(0x200E)) + holder + " ملكك.");
        });
    }
}

// Every running job is stopped by the runner's own end.
App::~App() = default;

void App::bind_keys() {
    // Focus moves from right to left, as the window reads: the header's bin
    // action before the speed-up at its left, and the bottom bar from the
    // opening of a saved scan at its right to the delete button at its left.
    setTabOrder(bin_btn, boost_btn);
    setTabOrder(open_saved_btn, save_scan_btn);
    setTabOrder(save_scan_btn, save_sheet_btn);
    setTabOrder(save_sheet_btn, open_btn);
    setTabOrder(open_btn, del_btn);
    // Ctrl+Tab goes to the next tab, as in every tabbed window; the tabs
    // stand from right to left, so "next" is the one at the left.
    const auto bind = [this](QKeySequence keys, int step) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step] { nb->step(step); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
}

int App::px(double n) const {
    return scaled_px(n, scale);
}

// Qt scales every geometry by the device pixel ratio itself, so a px(n)
// size in screen pixels is px(n) / ratio in the widgets' own units.
int App::lpx(double n) const {
    // For example, if px(n) is 36 screen pixels and the ratio is 1.5, the widget gets 24 units.
    // Use this for sizes handed to widgets; the raw px(n) would be enlarged a second time by Qt.
    return static_cast<int>(std::lround(px(n) / device_ratio_));
}

void App::place_window() {
    // Qt reports the screen in its own units, while the plan is made in screen pixels. At a ratio
    // of 1.5, a width of 1280 goes in as 1920, and a planned width of 1500 comes back as 1000 for
    // resize.
    const QSize screen = QGuiApplication::primaryScreen()->size() * device_ratio_;
    const WindowPlan plan = plan_window(scale, screen.width(), screen.height());
    const auto logical = [this](int n) { return static_cast<int>(std::lround(n / device_ratio_)); };
    resize(logical(plan.width), logical(plan.height));
    setMinimumSize(logical(plan.min_width), logical(plan.min_height));
    if (plan.maximised) {
        // Adds the flag to the current state, so other state flags stay as they are.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void App::load_artwork(const QString& assets_dir) {
    const QString icon_path = QDir(assets_dir).filePath("icon.ico");
    const QIcon icon(icon_path);
    // A QIcon made from a file name does not report a file it cannot read, so the sizes are
    // checked as well. Without a usable icon the default one stays.
    if (QFile::exists(icon_path) && !icon.availableSizes().isEmpty()) {
        QApplication::setWindowIcon(icon);
        setWindowIcon(icon);
    }
    const int size = logo_size_for_scale(scale);
    QPixmap logo(QDir(assets_dir).filePath(QString("logo_%1.png").arg(size)));
    // A missing or unreadable logo leaves _logo empty, and the header is then built without it.
    if (!logo.isNull()) {
        // Drawn pixel for pixel: `size` screen pixels whatever Qt's own scaling.
        logo.setDevicePixelRatio(device_ratio_);
        _logo = logo;
    }
}

void App::_build_style() {
    // create() returns null if the style is not available; the platform's own style then stays.
    // QApplication takes ownership of the style it is given.
    if (QStyle* flat = QStyleFactory::create("Fusion")) {
        QApplication::setStyle(flat);
    }
    // The whole program's font, not the window's only: under the window's
    // style sheet, widgets without a font of their own take the application's
    // (on Windows the system dialog font, which may lack Arabic).
    QApplication::setFont(ui_font(10));
}

QString App::_bar(double pct) {
    return share_bar(pct);
}

void App::_build_widgets(QVBoxLayout* column) {
    column->addWidget(_build_header());

    steps_holder_ = new QWidget(this);
    auto* steps_box = new QVBoxLayout(steps_holder_);
    steps_box->setContentsMargins(14, 12, 14, 0);
    steps_box->addWidget(_build_steps());
    column->addWidget(steps_holder_);

    drive_panel_ = new DrivePanel(this, shell());
    drives_frame = drive_panel_;
    drives_holder_ = new QWidget(this);
    auto* drives_box = new QVBoxLayout(drives_holder_);
    drives_box->setContentsMargins(14, 10, 14, 4);
    drives_box->addWidget(drives_frame);
    column->addWidget(drives_holder_);

    column->addWidget(_build_main_area(), 1);
    column->addWidget(_build_bottom());
    column->addWidget(_build_credits());
    nb->select(0);
}

QWidget* App::_build_header() {
    QWidget* header = panel(this, palette::navy);
    header_ = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(0);
    if (_logo) {
        logo_ = new QLabel(header);
        logo_->setPixmap(*_logo);
        place(row, logo_, {.left = 12});
    }
    auto* titles = new QWidget(header);
    auto* title_box = new QVBoxLayout(titles);
    title_box->setContentsMargins(0, 0, 0, 0);
    title_box->setSpacing(0);
    QLabel* name = make_label(titles, APP_NAME, ui_font(16, true), palette::white);
    QLabel* tagline = make_label(titles, "اعرف ما الذي يستهلك مساحة جهازك ونظفه بامان", ui_font(10),
                                 palette::navy_sub);
    name->setAlignment(align_right);
    tagline->setAlignment(align_right);
    title_box->addWidget(name);
    title_box->addWidget(tagline);
    header_words_.push_back(tagline);
    row->addWidget(titles);
    row->addStretch(1);

    // Placed from the left: the first added here stands leftmost.
    QWidget* boost = _header_action(header, "تسريع الحاسوب", "يمسح الملفات المؤقتة",
                                    Btn::Kind::success, [this] { _speed_up(); });
    QWidget* bin = _header_action(header, "تفريغ سلة المهملات", "يحرر مساحة الملفات المحذوفة",
                                  Btn::Kind::navy, [this] { _clean_recycle_bin(); });
    boost_btn = boost->findChild<Btn*>();
    bin_btn = bin->findChild<Btn*>();
    place(row, bin, {.right = 14});
    place(row, boost, {.right = 14});
    return header;
}

void App::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fit_to_height();
}

void App::fold_step_words() {
    if (steps_line_width_ == 0)
        steps_line_width_ = steps_bar_->minimumSizeHint().width();
    const QMargins around = steps_holder_->layout()->contentsMargins();
    const bool narrow =
        centralWidget()->width() - around.left() - around.right() < steps_line_width_;
    for (QWidget* line : step_dividers_) {
        const int gap = narrow ? narrow_divider_gap : divider_gap;
        line->layout()->setContentsMargins(gap, 0, gap, 0);
    }
    for (Btn* button : steps_bar_->findChildren<Btn*>())
        button->set_tight(narrow);
    for (QLabel* words : step_words_) {
        if (words->wordWrap() == narrow)
            continue;
        words->setWordWrap(false);
        const int one_line = words->sizeHint().width();
        if (!narrow) {
            words->setMinimumWidth(one_line);
            continue;
        }
        // On two lines at most: half the words' width and half the widest
        // word, as the word across the middle then fits on one side.
        const QFontMetrics metrics = words->fontMetrics();
        const int around = one_line - metrics.horizontalAdvance(words->text());
        int widest = 0;
        for (const QString& word : words->text().split(' '))
            widest = std::max(widest, metrics.horizontalAdvance(word) + 1);
        const int two_lines = metrics.horizontalAdvance(words->text()) / 2 + widest / 2 + 1;
        words->setWordWrap(true);
        words->setMinimumWidth(std::min(one_line, std::max(widest, two_lines) + around));
    }
}

void App::fit_to_height() {
    // Until the window is built, there is nothing to fit.
    if (nb == nullptr || nb->current < 0)
        return;
    fold_step_words();
    const QList<QTreeWidget*> lists = nb->body->findChildren<QTreeWidget*>();
    int rows = least_rows;
    const auto fits = [&](Fold fold) {
        apply_fold(fold);
        // A fold may change the rows' height.
        for (QTreeWidget* list : lists)
            keep_rows(list, rows);
        settle_layouts(centralWidget());
        lay_out_now(centralWidget(), centralWidget()->size());
        return centralWidget()->layout()->minimumSize().height() <= centralWidget()->height() &&
               pages_hold_their_lists();
    };
    const Fold fold = least_fold(fits);
    // A screen too short for every list's rows even with all folded: the
    // lists give way too rather than run under the bottom bar.
    while (!fits(fold) && rows > 1)
        --rows;
}

bool App::pages_hold_their_lists() {
    const QSize area = nb->frames[static_cast<std::size_t>(nb->current)]->size();
    for (QWidget* frame : nb->frames) {
        // A hidden page is laid out only when shown: here it is laid out as
        // the shown one is, to see where its lists would end.
        if (frame->isHidden())
            lay_out_now(frame, area);
        for (QTreeWidget* list : frame->findChildren<QTreeWidget*>()) {
            if (!list->isVisibleTo(frame))
                continue;
            const QRect place(list->mapTo(frame, QPoint(0, 0)), list->size());
            if (list->height() < list->minimumHeight() || place.bottom() >= area.height())
                return false;
        }
    }
    return true;
}

void App::apply_fold(Fold fold) {
    if (fold == fold_)
        return;
    fold_ = fold;
    const bool slim_header = fold >= Fold::slim_header;
    const bool bare = fold >= Fold::bare;
    for (QWidget* words : header_words_)
        words->setVisible(!slim_header);
    // Room above and below the bars' contents: roomy, slim, bare.
    const int room = bare ? 1 : slim_header ? 4 : 12;
    header_->layout()->setContentsMargins(18, room, 18, room);
    steps_holder_->layout()->setContentsMargins(14, bare ? 2 : slim_header ? 4 : 12, 14, 0);
    steps_bar_->layout()->setContentsMargins(12,
                                             bare          ? 2
                                             : slim_header ? 4
                                                           : 10,
                                             12,
                                             bare          ? 2
                                             : slim_header ? 4
                                                           : 10);
    bottom_bar_->layout()->setContentsMargins(14,
                                              bare          ? 2
                                              : slim_header ? 4
                                                            : 8,
                                              14,
                                              bare          ? 2
                                              : slim_header ? 4
                                                            : 8);
    credits_->layout()->setContentsMargins(14, slim_header ? 2 : 6, 14, slim_header ? 2 : 6);
    for (QWidget* bar : {header_, bottom_bar_, credits_}) {
        for (Btn* button : bar->findChildren<Btn*>())
            button->set_tight(slim_header);
    }
    drive_panel_->set_slim(fold >= Fold::slim_drives);
    drives_holder_->setVisible(fold < Fold::no_drives);
    const bool dense = fold >= Fold::dense;
    nb->set_slim(dense);
    const int around_pages = bare ? 0 : dense ? 2 : 6;
    main_area_->layout()->setContentsMargins(14, around_pages, 14, around_pages);
    for (QWidget* frame : nb->frames)
        set_dense_page(frame, dense);
    for (QLabel* words : step_words_)
        words->setVisible(!bare);
    if (logo_ != nullptr)
        logo_->setVisible(!bare);
    // Bare, the credits leave their own strip for the header's line, on
    // the right of its actions, and Tab reaches them after those actions.
    QWidget* license = credits_->findChild<QPushButton*>();
    auto* header_row = static_cast<QBoxLayout*>(header_->layout());
    if (bare) {
        header_row->insertWidget(header_row->indexOf(bin_btn->parentWidget()), credits_);
        setTabOrder(boost_btn, license);
    } else if (credits_->parentWidget() == header_) {
        static_cast<QBoxLayout*>(centralWidget()->layout())->addWidget(credits_);
        // Back in their strip, after the bottom bar's last stop.
        setTabOrder(del_btn, license);
    }
    credits_->show();
}

QWidget* App::_header_action(QWidget* parent, const QString& text, const QString& caption,
                             Btn::Kind kind, std::function<void()> command) {
    QWidget* box = panel(parent, palette::navy);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* button =
        new Btn(box, text, std::move(command), {.kind = kind, .size = 12, .padx = 24, .pady = 9});
    // Where the caption folds away, the pointer still finds it.
    button->setToolTip(caption);
    column->addWidget(button);
    QLabel* under = make_label(box, caption, ui_font(9), palette::navy_sub);
    under->setAlignment(Qt::AlignCenter);
    under->setContentsMargins(0, 4, 0, 0);
    column->addWidget(under);
    header_words_.push_back(under);
    return box;
}

QWidget* App::_step_badge(QWidget* parent, int number, const QString& text) {
    QWidget* badge = panel(parent, palette::card);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new NumberCircle(badge, number, lpx(24), QColor(palette::blue),
                                    QColor(palette::white), ui_font(10, true)));
    QLabel* label = make_label(badge, text, ui_font(10, true), palette::text);
    // Where the words fold away, the pointer still finds them.
    badge->setToolTip(text);
    // A step's words never shrink: at the narrowest the drive field gives
    // way, and in a window narrower still they fold onto a second line.
    label->setMinimumWidth(label->sizeHint().width());
    step_words_.push_back(label);
    place(row, label, {.left = 6, .right = 8});
    return badge;
}

namespace {

// A one-pixel line between two steps, with its gaps each side.
QWidget* divider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(divider_gap, 0, divider_gap, 0);
    auto* line = new QFrame(holder);
    line->setFixedWidth(1);
    line->setStyleSheet(QString("QFrame { background: %1; border: none; }").arg(palette::line));
    row->addWidget(line);
    return holder;
}

}  // namespace

QWidget* App::_build_steps() {
    QFrame* bar = card(this);
    steps_bar_ = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);

    row->addWidget(_step_badge(bar, 1, "اختر القرص"));
    drive_combo = new LabelledCombo(bar, "القرص او المجلد");
    // Editable only so that a picked folder can stand in it; typing is off.
    drive_combo->setEditable(true);
    drive_field = new PathField(drive_combo);
    drive_combo->setLineEdit(drive_field);
    // The field takes the drop-down's focus: a screen reader hears its name.
    drive_field->setAccessibleName(drive_combo->accessibleName());
    // The combo box writes a chosen drive's root into the field itself.
    connect(drive_combo, &QComboBox::textActivated, drive_field, &PathField::set_path);
    drive_combo->setMinimumContentsLength(16);
    drive_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Sixteen characters wide, down to eight when the window is at its narrowest.
    drive_combo->setMinimumWidth(drive_combo->sizeHint().width() / 2);
    // Drive roots and folders are paths: they read left to right.
    drive_combo->setLayoutDirection(Qt::LeftToRight);
    place(row, drive_combo, {.right = 6});
    place(row, new Btn(bar, "او مجلد محدد", [this] { _pick_folder(); }), {.right = 4});
    step_dividers_.push_back(divider(bar));
    row->addWidget(step_dividers_.back());

    row->addWidget(_step_badge(bar, 2, "افحص"));
    scan_btn = new Btn(bar, "ابدأ الفحص", [this] { _start_scan(); },
                       {.kind = Btn::Kind::primary, .padx = 20});
    place(row, scan_btn, {.right = 6});
    stop_btn = new Btn(
        bar, "ايقاف", [this] { _stop_scan(); }, {}, Btn::State::disabled);
    row->addWidget(stop_btn);
    fast_btn = new Btn(bar, "افحص بسرعة (يحتاج صلاحية المسؤول)", [this] { _start_fast_scan(); });
    place(row, fast_btn, {.left = 6});
    fast_btn->setVisible(false);
    // Pressed, it disables itself as the scan starts: the stop button takes the focus.
    fast_btn->hand_focus_to(stop_btn);
    // Each of the two hands the focus to the other as it disables itself.
    scan_btn->hand_focus_to(stop_btn);
    stop_btn->hand_focus_to(scan_btn);
    step_dividers_.push_back(divider(bar));
    row->addWidget(step_dividers_.back());

    row->addWidget(_step_badge(bar, 3, "راجع النتائج واحذف ما لا تحتاجه"));
    row->addStretch(1);
    row->addWidget(new Btn(bar, "تحديث الاقراص", [this] { _refresh_drives(); }));
    return bar;
}

QWidget* App::_build_bottom() {
    QFrame* bar = card(this);
    bottom_bar_ = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(0);

    status = new StatusLine(bar);
    status->setFont(ui_font(10));
    status->setAlignment(align_right);
    // Long texts must not widen the window.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    place(row, status, {.left = 12, .stretch = 1});
    _set_status("جاهز، اختر القرص واضغط ابدأ الفحص", Tone::muted);

    progress = new QProgressBar(bar);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setAccessibleName("جاري العمل");
    progress->setFixedWidth(180);
    progress->setFixedHeight(lpx(10));
    progress->setStyleSheet(QString("QProgressBar { background: %1; border: none; } "
                                    "QProgressBar::chunk { background: %2; }")
                                .arg(palette::gray, palette::green));
    progress->hide();
    // Directly after the status line: immediately left of its text.
    row->addWidget(progress);

    const QString mode = HAS_RECYCLE ? "سلة المهملات" : "حذف نهائي";
    del_btn = new Btn(bar, "حذف المحدد (" + mode + ")", [this] { _delete_selected(); },
                      {.kind = Btn::Kind::danger});
    open_btn = new Btn(bar, "فتح الموقع", [this] { _open_selected(); });
    // Saving needs a finished scan; the scan flow enables them.
    save_scan_btn = new Btn(
        bar, "حفظ الفحص…", [this] { export_flow_->save(interchange::ExportFormat::ncdu); }, {},
        Btn::State::disabled);
    save_sheet_btn = new Btn(
        bar, "حفظ كجدول…", [this] { export_flow_->save(interchange::ExportFormat::csv); }, {},
        Btn::State::disabled);
    open_saved_btn = new Btn(bar, "فتح فحص محفوظ…", [this] { _open_saved_scan(); });
    // Placed from the left: del_btn leftmost, open_btn right of it, then the
    // sheet's save and the scan's, and rightmost, read first, the opening of
    // a saved scan.
    place(row, open_saved_btn, {.left = 8});
    place(row, save_scan_btn, {.left = 8});
    place(row, save_sheet_btn, {.left = 8});
    place(row, open_btn, {.left = 8, .right = 8});
    row->addWidget(del_btn);
    return bar;
}

QWidget* App::_build_credits() {
    QWidget* strip = panel(this, palette::navy);
    credits_ = strip;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(0);
    row->addWidget(make_label(strip, QString("v") + APP_VERSION, ui_font(9), palette::navy_sub));
    place(row, make_label(strip, APP_NAME, ui_font(10, true), palette::white), {.right = 8});
    row->addStretch(1);
    release_badge_ =
        new ReleaseBadge(strip, jobs_, [this](const std::string& url) { open_link(url); });
    update_box = release_badge_;
    place(row, update_box, {.left = 12, .right = 12});
    row->addWidget(new Btn(strip, "License", [this] { _show_license(); },
                           {.kind = Btn::Kind::navy, .size = 9, .padx = 16, .pady = 3}));
    QTimer::singleShot(startup_check_ms, this, [this] { _check_updates(); });
    return strip;
}

QWidget* App::_build_main_area() {
    QWidget* area = panel(this, palette::bg);
    main_area_ = area;
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(0);
    // Made in reading order, which the Tab key follows: the filter above
    // the tabs, the tabs and their pages, then the details panel at their left.
    auto* views = new QWidget(area);
    auto* views_column = new QVBoxLayout(views);
    views_column->setContentsMargins(0, 0, 0, 0);
    views_column->setSpacing(2);
    filter_bar = new FilterBar(
        views, [this] { filter_changed(); }, [this] { show_stats(); });
    views_column->addWidget(filter_bar);
    nb = new TabView(views, [this] {
        _clear_details();
        filter_tab_changed();
    });
    views_column->addWidget(nb, 1);
    _build_tree_tab();
    _build_files_tab();
    _build_dup_tab();
    _build_junk_tab();
    build_map_tab();
    build_changes_tab();
    build_stats_panel();
    QWidget* details_panel = _build_details_panel(area);
    row->addWidget(views, 1);
    row->addSpacing(10);
    row->addWidget(details_panel);
    return area;
}

void App::_set_status(const QString& text, Tone tone) {
    status->show_status(text, tone);
}

void App::_set_status(const QString& text, const QString& tone) {
    _set_status(text, tone_named(tone));
}

void App::_busy(bool on) {
    // Qt animates an indeterminate bar by itself while it is shown.
    progress->setVisible(on);
}

QString App::drive_var() const {
    return drive_field->path();
}

void App::set_drive_var(const QString& text) {
    drive_field->set_path(text);
}

void App::_pick_folder() {
    // It opens where the user was: the folder last scanned, else the home folder.
    const QString start = current_root && platform::is_directory(*current_root)
                              ? display_path(*current_root)
                              : QDir::homePath();
    // A cancelled chooser returns no value and leaves the field as it was. A chosen folder is
    // normalised before it is shown, and it is only put in the field; no scan starts here.
    if (const auto folder = ui_->choose_folder("اختر مجلدا للفحص", start)) {
        const std::string chosen = path_bytes(*folder);
        set_drive_var(display_path(paths::native::normalise(chosen)));
    }
}

void App::_open_selected() {
    if (saved_from) {
        ui_->info("معلومة", SAVED_SCAN_ACTIONS_OFF);
        return;
    }
    const std::vector<std::string> paths = _selected_paths();
    if (paths.empty()) {
        ui_->info("معلومة", "اختر عنصرا اولا.");
        return;
    }
    if (paths.front() == RECYCLE_BIN_ITEM) {
        if (const auto failure = ui_->open_recycle_bin())
            ui_->error("خطأ", "تعذر فتح سلة المهملات:\n" + QString::fromStdString(*failure));
        return;
    }
    open_in_explorer(paths.front());
}

void App::open_in_explorer(const std::string& path) {
    // The seam returns an error text on failure and no value on success, so the box appears only
    // when something went wrong.
    if (const auto failure = ui_->open_location(path)) {
        ui_->error("خطأ", "تعذر فتح المسار:\n" + QString::fromStdString(*failure));
    }
}

// Keeps ownership of the panel in details_panel_ and copies its two inner widgets into the public
// members. Only the frame is returned, for the caller to lay out.
QWidget* App::_build_details_panel(QWidget* parent) {
    details_panel_ = std::make_unique<DetailsPanel>(
        parent, shell(), DetailsPanel::State{_info_cache, _details_path, result, size_kind});
    details = details_panel_->details();
    guide = details_panel_->guide();
    return details_panel_->frame();
}

void App::_clear_details() {
    details_panel_->clear();
}

void App::_show_details_for(const std::string& path) {
    if (path == RECYCLE_BIN_ITEM)
        return;
    if (unexplained_index(path)) {
        if (const auto part = result ? part_for_key(result->unexplained, path) : std::nullopt)
            details_panel_->show_part(*part, path);
        return;
    }
    if (saved_separator)
        details_panel_->show_saved(path, *saved_separator);
    else
        details_panel_->show_for(path);
    map_page_->show_selected(path);
}

void App::_check_updates() {
    release_badge_->check(release_fetch);
}

void App::_show_update(const std::string& tag, const std::string& url) {
    release_badge_->show_release(tag, url);
}

void App::open_link(const std::string& url) {
    if (const auto failure = ui_->open_link(url))
        ui_->error("خطأ", "تعذر فتح الرابط:\n" + QString::fromStdString(*failure));
}

void App::_refresh_drives() {
    const std::vector<platform::Drive> drives = drive_source();
    const QString kept = drive_var();
    drive_combo->clear();
    for (const platform::Drive& d : drives) {
        drive_combo->addItem(QString::fromStdString(d.root));
    }
    if (kept.isEmpty() && !drives.empty()) {
        set_drive_var(QString::fromStdString(drives.front().root));
    } else {
        set_drive_var(kept);
    }
    drive_panel_->show_drives(drives);
    fit_to_height();
}

QWidget* App::_drive_card(const std::string& root, const std::string& letter, std::uint64_t total,
                          std::uint64_t used, std::uint64_t free) {
    return drive_panel_->card_for(root, letter, total, used, free);
}

void App::_show_license() {
    if (_license_win) {
        _license_win->raise();
        _license_win->activateWindow();
        return;
    }
    auto* dialog = new AboutDialog(
        this, _logo, jobs_,
        {[this](const std::string& url) { open_link(url); }, [this] { return release_fetch; },
         [this](const std::string& tag, const std::string& url) { _show_update(tag, url); }});
    _license_win = dialog;
    dialog->show();
    dialog->activateWindow();
    dialog->setFocus();
}

}  // namespace dustora::app
