/*
 * Builds the about dialog from a head, a body and a foot, and runs the release check when its
 * button is pressed. The check runs as a job that posts its outcome to a shared queue; a poll tied
 * to the dialog takes it out and fills the result area beside the button. The link rows, the
 * licence link and the download button all go through the open_link hook. The dialog deletes
 * itself when closed, so the job must not hold a pointer to it or to its widgets.
 */
#include "app/panels/about_dialog.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/kit/announced_label.h"
#include "app/kit/btn.h"
#include "app/kit/own_accessible.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/shell/poll.h"
#include "app/shell/program.h"

namespace dustora::app {

namespace {

// The queue is looked at five times a second, so an outcome may show up to about 200 ms after it
// was posted.
constexpr std::chrono::milliseconds manual_poll{200};
constexpr const char* licence_name = "MIT License";

// An address without its scheme: the text after the first "//", up to a
// further "//" if there is one.
QString without_scheme(const QString& url) {
    // For "a//b//c" start is 1, rest is "b//c", its own "//" is at 1, and the result is "b". A
    // text without "//" comes back whole.
    const qsizetype start = url.indexOf("//");
    if (start < 0)
        return url;
    const QString rest = url.mid(start + 2);
    const qsizetype end = rest.indexOf("//");
    return end < 0 ? rest : rest.left(end);
}

// A full-width row of the body, its widgets placed from the right.
QHBoxLayout* body_row(QVBoxLayout* body, int above, int below) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The spacing belongs to the body, not to the row, so the gaps stay the same whatever the row
    // comes to hold. The body takes ownership of the row, and callers only fill it.
    body->addSpacing(above);
    body->addLayout(row);
    body->addSpacing(below);
    return row;
}

QLabel* right_label(QWidget* parent, const QString& text, const QFont& font, const char* colour,
                    const char* background = palette::card) {
    QLabel* label = make_label(parent, text, font, colour, background);
    // AlignAbsolute keeps the text at the physical right; without it Qt mirrors AlignRight to the
    // left in a right-to-left dialog.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

// A box of the note's style, its texts placed from the right.
QWidget* note_box(QWidget* parent) {
    QWidget* box = panel(parent, palette::blue_t);
    // The layout installs itself on the box, and callers fetch it back with layout(). They cast it
    // to QHBoxLayout, so its type must not change here alone.
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    return box;
}

QString site_text(const QString& url) {
    QString text = without_scheme(url);
    // Only the shown text loses its closing slashes: "a//b/" becomes "b/" and then "b". The
    // address that is opened keeps them.
    while (text.endsWith('/'))
        text.chop(1);
    return text;
}

// A label that opens an address: underlined, reached with Tab (a frame of its
// colour shows the focus), opened by a click, Enter, Return or Space, and
// known to screen readers as a link they can press.
class LinkLabel : public QLabel {
  public:
    LinkLabel(QWidget* parent, const QString& text, QFont font, const char* colour,
              const char* background, std::function<void()> action);

    // The one way to run the action, shared by mouse, keyboard and screen readers. The action must
    // not be empty, as calling an empty std::function throws.
    void open() const { action_(); }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            open();
        QLabel::mouseReleaseEvent(event);
    }
    // The opening keys are used up here. Other keys go to QLabel, which lets them pass on to the
    // parents, so Escape can still close the dialog while a link has the focus.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            open();
        else
            QLabel::keyPressEvent(event);
    }

  private:
    std::function<void()> action_;
};

class LinkLabelAccessible : public QAccessibleWidget {
  public:
    // Taking a LinkLabel rather than a QWidget is what makes the static_cast in doAction valid.
    explicit LinkLabelAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override {
        // The press action comes first, ahead of what the base class offers, and doAction passes
        // those other names back to the base.
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<const LinkLabel*>(widget())->open();
        else
            QAccessibleWidget::doAction(name);
    }
};

LinkLabel::LinkLabel(QWidget* parent, const QString& text, QFont font, const char* colour,
                     const char* background, std::function<void()> action)
    : QLabel(text, parent), action_(std::move(action)) {
    own_accessible<LinkLabel, LinkLabelAccessible>(this);
    font.setUnderline(true);
    setFont(font);
    // Plain text keeps QLabel from reading a value as rich text and showing parts of it as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The border is there without focus too, in the background's colour, so gaining the focus
    // changes only a colour and the text does not shift by a pixel.
    setStyleSheet(QString("QLabel { color: %1; background: %2; border: 1px solid %2; }"
                          "QLabel:focus { border: 1px solid %1; }")
                      .arg(colour, background));
    setCursor(Qt::PointingHandCursor);
    // A QLabel takes no focus by default; without this, Tab would skip the link and keyPressEvent
    // would never run.
    setFocusPolicy(Qt::StrongFocus);
}

// Shows one text in the result area, which screen readers announce, and
// drops whatever the previous result had beside its text.
void show_result_text(AnnouncedLabel* result, const QString& text, const char* colour,
                      const QString& spoken = {}) {
    QLayout* row = result->parentWidget()->layout();
    // Counted down, because takeAt moves the later items one place forward: going up, the item
    // after each removed one would be skipped.
    for (int i = row->count() - 1; i >= 0; --i) {
        if (row->itemAt(i)->widget() == result)
            continue;
        QLayoutItem* item = row->takeAt(i);
        // Deleting a layout item leaves its widget alive, so both are deleted; for a spacing item
        // widget() is null and the delete does nothing. The widgets go at once, so this must not
        // be called from a click on one of them, such as the download button.
        delete item->widget();
        delete item;
    }
    style_label(result, ui_font(10, true), colour, palette::card);
    result->show_text(text, true, spoken);
    result->show();
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent, const std::optional<QPixmap>& logo, JobRunner& jobs,
                         Hooks hooks)
    : QDialog(parent), jobs_(jobs), hooks_(std::move(hooks)) {
    QDialog* dialog = this;
    // Closing frees the dialog, so it has to be created with new, and its maker must not use the
    // pointer after it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("license");
    dialog->setWindowTitle("License");
    dialog->setLayoutDirection(Qt::RightToLeft);
    // The selector names this one dialog, so the background does not spread to the child widgets,
    // which have colours of their own.
    dialog->setStyleSheet(QString("QDialog#license { background: %1; }").arg(palette::card));
    if (const QIcon icon(resource("icon.ico")); !icon.isNull())
        dialog->setWindowIcon(icon);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The dialog keeps to its size hint: it grows by itself when the check adds a text or a
    // button, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* head = panel(dialog, palette::navy);
    auto* head_row = new QHBoxLayout(head);
    head_row->setContentsMargins(20, 14, 20, 14);
    head_row->setSpacing(0);
    if (logo) {
        auto* picture = new QLabel(head);
        picture->setPixmap(*logo);
        place(head_row, picture, {.left = 12});
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(right_label(head, APP_NAME, ui_font(15, true), "#FFFFFF", palette::navy));
    titles->addWidget(right_label(head, QString("v") + APP_VERSION, ui_font(10), palette::navy_sub,
                                  palette::navy));
    head_row->addLayout(titles);
    head_row->addStretch(1);
    column->addWidget(head);

    QWidget* body_panel = panel(dialog, palette::card);
    auto* body = new QVBoxLayout(body_panel);
    body->setContentsMargins(24, 18, 24, 18);
    body->setSpacing(0);
    body->addWidget(right_label(body_panel, QString::fromUtf8(RIGHTS_HEADING), ui_font(13, true),
                                palette::navy));
    body->addSpacing(2);
    body->addWidget(
        right_label(body_panel, QString::fromUtf8(CREDIT_LINE), ui_font(12), palette::text));
    body->addSpacing(14);

    const QString site = QString::fromUtf8(SITE_URL);
    const QString repo = QString::fromUtf8(REPO_URL);
    const QString mail = QString::fromUtf8(CONTACT_EMAIL);
    // Each row is its label, the text shown and the address opened. An empty address makes the row
    // plain text instead of a link, as for the version.
    const std::vector<std::tuple<QString, QString, QString>> rows{
        {"الموقع", site_text(site), site},
        {"البريد", mail, "mailto:" + mail},
        {"المصدر", without_scheme(repo), repo},
        {"الاصدار", APP_VERSION, {}},
    };
    for (const auto& [label_text, value, link] : rows) {
        QHBoxLayout* row = body_row(body, 4, 4);
        QLabel* label = right_label(body_panel, label_text, ui_font(10, true), palette::muted);
        // The labels all get the width of ten zeros in their own font, so the values beside them
        // start on one line however long each label is.
        label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(QString(10, '0')));
        row->addWidget(label);
        QLabel* shown = nullptr;
        if (link.isEmpty()) {
            shown = right_label(body_panel, value, ui_font(10), palette::text);
            shown->setTextFormat(Qt::PlainText);
        } else {
            // The target is copied into the lambda, because the list of rows is gone when the
            // constructor returns and the click comes later.
            shown =
                new LinkLabel(body_panel, value, ui_font(10), palette::blue, palette::card,
                              [this, target = link.toStdString()] { hooks_.open_link(target); });
            // The value alone does not tell a listener what it is, so the row's label is read
            // before it.
            shown->setAccessibleName(label_text + " " + value);
        }
        place(row, shown, {.right = 10});
        row->addStretch(1);
    }

    QHBoxLayout* update_row = body_row(body, 10, 0);
    auto* result_area = panel(body_panel, palette::card);
    auto* result_row = new QHBoxLayout(result_area);
    result_row->setContentsMargins(0, 0, 0, 0);
    result_row->setSpacing(0);
    auto* result = new AnnouncedLabel(result_area);
    result->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Hidden until the first check, when show_result_text shows it.
    result->hide();
    result_row->addWidget(result);
    // The button gets no action of its own here: the handler has to capture the button itself, so
    // it is connected once the pointer exists.
    Btn* check = new Btn(body_panel, "فحص التحديثات", {},
                         {.kind = Btn::Kind::primary, .size = 9, .pady = 4});
    QObject::connect(check, &QPushButton::clicked, dialog,
                     [this, check, result] { check_for_update(check, result); });
    update_row->addWidget(check);
    place(update_row, result_area, {.right = 12});
    update_row->addStretch(1);

    // The licence the program is published under, with a link to its text.
    body->addSpacing(8);
    QWidget* licence = note_box(body_panel);
    // Relies on note_box giving its box a QHBoxLayout, as does the note further down.
    auto* licence_row = static_cast<QHBoxLayout*>(licence->layout());
    licence_row->addWidget(
        right_label(licence, "رخصة البرنامج:", ui_font(10, true), palette::blue, palette::blue_t));
    QLabel* licence_link =
        new LinkLabel(licence, licence_name, ui_font(10, true), palette::blue, palette::blue_t,
                      [this] { hooks_.open_link(std::string(REPO_URL) + "/blob/main/LICENSE"); });
    licence_link->setAccessibleName(QString("رخصة البرنامج ") + licence_name);
    place(licence_row, licence_link, {.right = 4});
    licence_row->addStretch(1);
    body->addWidget(licence);

    body->addSpacing(8);
    QWidget* note = note_box(body_panel);
    auto* note_row = static_cast<QHBoxLayout*>(note->layout());
    // One sentence, its Latin name embedded, so that a reader hears it whole.
    const QString note_text =
        QString("تطوير البرنامج متاح للمستخدمين حصرا عبر ") + ltr_run("GitHub");
    QLabel* note_label =
        right_label(note, note_text, ui_font(10, true), palette::blue, palette::blue_t);
    note_label->setAccessibleName(without_marks(note_text));
    note_row->addWidget(note_label);
    note_row->addStretch(1);
    body->addWidget(note);

    body->addSpacing(12);
    body->addWidget(
        right_label(body_panel, QString::fromUtf8(CLOSING_RIGHTS), ui_font(9), palette::muted));
    column->addWidget(body_panel);

    QWidget* foot = panel(dialog, palette::card);
    auto* foot_row = new QHBoxLayout(foot);
    foot_row->setContentsMargins(24, 14, 24, 14);
    foot_row->setSpacing(0);
    foot_row->addStretch(1);
    foot_row->addWidget(new Btn(foot, "اغلاق", [dialog] { dialog->close(); },
                                {.kind = Btn::Kind::primary, .padx = 24}));
    column->addWidget(foot);

    dialog->adjustSize();
    // The parent must not be null. It should be a top-level window too, since a child's
    // frameGeometry is relative to its own parent and not to the screen.
    const QRect main = parent->frameGeometry();
    const QSize size = dialog->sizeHint();
    // Centres the dialog over the parent: with the parent at 100 and 1200 wide and a dialog 400
    // wide, x is 100 + 800 / 2 = 500. A parent at 0 that is 300 wide would give -50, which becomes
    // 0.
    dialog->move(std::max(0, main.left() + (main.width() - size.width()) / 2),
                 std::max(0, main.top() + (main.height() - size.height()) / 2));
    // Modal to the whole program; Escape closes it (QDialog's own key).
    dialog->setWindowModality(Qt::ApplicationModal);
}

void AboutDialog::check_for_update(Btn* button, AnnouncedLabel* result) {
    // Disabled until an outcome arrives, so two checks cannot run at once and write to the same
    // result area.
    button->configure(Btn::State::disabled);
    show_result_text(result, "جاري الفحص", palette::blue);
    // Shared by the job and the poll, so the queue still exists if the dialog closes first and the
    // job posts late. The job's lambda holds the queue and the fetch function, not `this`;
    // hooks_.fetch() is called here, before the job starts.
    auto q = std::make_shared<MessageQueue<updater::CheckOutcome>>();
    // Without a thread to check on, the check ends as one that reached no one.
    if (!jobs_.start(JobEffect::reads, nullptr,
                     [q, fetch = hooks_.fetch()] { q->post(updater::check(APP_VERSION, fetch)); }))
        q->post(updater::CheckOutcome{});
    // The dialog is the poll's context: once it is gone the outcome is dropped.
    poll(this, q, manual_poll, [this, button, result](const updater::CheckOutcome& outcome) {
        button->configure(Btn::State::normal);
        if (outcome.state == updater::ReleaseState::newer) {
            // This comes before anything is placed in the row, since it removes all but the result
            // label. The spoken text includes the tag, which on screen stands in a label of its
            // own.
            show_result_text(result, "يتوفر اصدار جديد", palette::green,
                             "يتوفر اصدار جديد " + QString::fromStdString(outcome.tag));
            QWidget* result_area = result->parentWidget();
            auto* row = static_cast<QHBoxLayout*>(result_area->layout());
            place(row,
                  right_label(result_area, QString::fromStdString(outcome.tag), ui_font(10, true),
                              palette::green),
                  {.right = 6});
            // The page is copied into the button's lambda, as the outcome is only a reference for
            // the length of this call.
            const std::string page = updater::release_page(outcome.url);
            place(row,
                  new Btn(result_area, "تنزيل", [this, page] { hooks_.open_link(page); },
                          {.kind = Btn::Kind::success, .size = 9, .padx = 12, .pady = 3}),
                  {.right = 10});
            // The hook gets the address as the outcome carries it, not the page worked out for the
            // button.
            hooks_.show_update(outcome.tag, outcome.url);
        } else if (outcome.state == updater::ReleaseState::latest) {
            show_result_text(result, "لديك احدث اصدار", palette::green);
        } else if (outcome.state == updater::ReleaseState::none) {
            show_result_text(result, "لا توجد اصدارات منشورة بعد", palette::muted);
        } else {
            // Every state not named above ends here, so a new ReleaseState would be shown as a
            // failed connection until it gets its own branch.
            show_result_text(result, "تعذر الاتصال، تاكد من الانترنت", palette::red);
        }
        // One check posts one outcome, so the poll has nothing more to wait for.
        return Polling::done;
    });
}

}  // namespace dustora::app
