/*
 * A push button that draws itself from a style sheet and looks after the keyboard focus when it is
 * disabled. configure() is the one place that changes its state; it sets enabling, cursor and
 * colours together, and paint() rebuilds the style sheet for each change of background. When a
 * focused button is disabled, the focus goes to the heir set by hand_focus_to(), or is parked on
 * the window until the heir or the button itself can take it. The parked focus is given back only
 * if the user has not moved it elsewhere.
 */
#include "app/kit/btn.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"

namespace dustora::app {

namespace {

// The width of each of the focus ring's two lines.
constexpr int focus_ring = 2;

// The hover colour is also the background while the button is pressed, as paint() shows.
struct KindColours {
    const char* normal;
    const char* hover;
    const char* text;
};

KindColours colours_of(Btn::Kind kind) {
    switch (kind) {
        case Btn::Kind::primary:
            return {palette::blue, palette::blue_h, palette::white};
        case Btn::Kind::success:
            return {palette::green, palette::green_h, palette::white};
        case Btn::Kind::danger:
            return {palette::red, palette::red_h, palette::white};
        case Btn::Kind::neutral:
            return {palette::gray, palette::gray_h, palette::text};
        case Btn::Kind::navy:
            return {"#2A5082", "#346096", palette::white};
    }
    // Reached only by a value that matches no enumerator, which gets the neutral colours.
    return {palette::gray, palette::gray_h, palette::text};
}

}  // namespace

Btn::Btn(QWidget* master, const QString& text, std::function<void()> command, Look look,
         State state)
    : QPushButton(text, master), kind_(look.kind), padx_(look.padx), pady_(look.pady) {
    // The colours have to be in place before configure() at the end, which paints with them.
    const KindColours colours = colours_of(look.kind);
    normal_ = colours.normal;
    hover_ = colours.hover;
    text_colour_ = colours.text;
    setFont(ui_font(look.size, true));
    setFlat(true);
    // Reached by Tab like every control; the focus draws a ring inside the
    // button's own size.
    setFocusPolicy(Qt::StrongFocus);
    // An empty command is not connected, since calling an empty std::function throws.
    if (command) {
        connect(this, &QPushButton::clicked, this, [command = std::move(command)] { command(); });
    }
    configure(state);
}

namespace {

// Accepts null, so callers need not check whether an heir is set. isVisible() is also false when a
// parent is hidden, as on a tab not shown.
bool can_take_focus(const QWidget* widget) {
    return widget != nullptr && widget->isEnabled() && widget->isVisible() &&
           widget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

// The heir is watched, not owned. The filter comes off the old heir first, so only the current one
// is watched; null leaves the button with no heir.
void Btn::hand_focus_to(QWidget* heir) {
    if (heir_ != nullptr)
        heir_->removeEventFilter(this);
    heir_ = heir;
    if (heir != nullptr)
        heir->installEventFilter(this);
}

bool Btn::eventFilter(QObject* watched, QEvent* event) {
    // The heir became able to take the focus parked on the window.
    if (watched == heir_ && focus_parked_ && event->type() == QEvent::EnabledChange &&
        can_take_focus(heir_)) {
        // Focus that sits on nothing or on the window itself is still parked; anything else means
        // the user has moved on, and it must not be pulled away.
        const QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == window()) {
            focus_parked_ = false;
            heir_->setFocus(Qt::OtherFocusReason);
        }
    }
    // The event is only observed here and goes on to the heir as usual.
    return QPushButton::eventFilter(watched, event);
}

// The focus has to move before setEnabled(false), as Qt would pass it on during that call. If the
// heir takes it, it stays there when this button is enabled again; only a parked focus comes back.
void Btn::configure(State state) {
    // Qt hands the focus of a widget it disables to the next in the chain,
    // which may be a destructive action a second key press would start.
    if (state != State::normal && hasFocus()) {
        if (can_take_focus(heir_)) {
            heir_->setFocus(Qt::OtherFocusReason);
        } else {
            focus_parked_ = true;
            window()->setFocus(Qt::OtherFocusReason);
        }
    }
    state_ = state;
    setEnabled(state == State::normal);
    setCursor(state == State::normal ? Qt::PointingHandCursor : Qt::ArrowCursor);
    paint(state == State::normal ? normal_ : QString(palette::gray));
    if (state == State::normal && focus_parked_) {
        // The mark is dropped even when the focus is not taken back, so a later change of the heir
        // cannot move the focus on the strength of an old one.
        focus_parked_ = false;
        const QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == window())
            setFocus(Qt::OtherFocusReason);
    }
}

void Btn::set_tight(bool tight) {
    // Leaving early spares Qt from parsing an identical style sheet.
    if (tight == tight_)
        return;
    tight_ = tight;
    paint(state_ == State::normal ? normal_ : QString(palette::gray));
}

void Btn::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out; Enter with
    // Ctrl, Shift or Alt goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled())
            click();
        // Returning without ignoring the event leaves it accepted, so it does not travel on to a
        // parent, such as a dialog that would press its default button.
        return;
    }
    QPushButton::keyPressEvent(event);
}

void Btn::enterEvent(QEnterEvent* event) {
    // Outside the normal state the grey background must stay, whatever the pointer does.
    if (state_ == State::normal)
        paint(hover_);
    QPushButton::enterEvent(event);
}

void Btn::leaveEvent(QEvent* event) {
    if (state_ == State::normal)
        paint(normal_);
    QPushButton::leaveEvent(event);
}

void Btn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // Two rings, dark outside and white inside: one of them stands out from
    // every button colour and from both the light cards and the dark header.
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(focus_ring, focus_ring, -focus_ring, -focus_ring);
    // A path fills by the odd-even rule, so two nested rectangles give a frame with a hollow
    // middle. On a button of 100 by 30, the dark frame runs from the edge in to 96 by 26, and the
    // white one from there in to 92 by 22.
    QPainterPath ring;
    ring.addRect(outer);
    ring.addRect(inner);
    painter.fillPath(ring, QColor(palette::text));
    QPainterPath inner_ring;
    inner_ring.addRect(inner);
    inner_ring.addRect(inner.adjusted(focus_ring, focus_ring, -focus_ring, -focus_ring));
    painter.fillPath(inner_ring, QColor(palette::white));
}

// Each arg() call fills the lowest numbered places left, so the calls must keep this order:
// background and text, then vertical and horizontal padding, then the pressed and disabled
// colours. Tight padding is halved in whole numbers, so 7 becomes 3.
void Btn::paint(const QString& background) {
    setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; "
                          "padding: %3px %4px; }"
                          "QPushButton:pressed { background: %5; color: %2; }"
                          "QPushButton:disabled { color: %6; }")
                      .arg(background, text_colour_)
                      .arg(tight_ ? pady_ / 2 : pady_)
                      .arg(tight_ ? padx_ / 2 : padx_)
                      .arg(hover_, palette::disabled));
}

}  // namespace dustora::app
