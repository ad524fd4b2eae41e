#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>

namespace dustora::app {

// A button's colours: the main action, a good outcome, a destructive
// action, anything else, and an action on the dark header and footer.
enum class ButtonKind { primary, success, danger, neutral, navy };

// A button's kind, its text size in points and the padding around its text
// in pixels.
struct ButtonLook {
    ButtonKind kind = ButtonKind::neutral;
    int size = 10;
    int padx = 14;
    int pady = 6;
};

// A flat push button of one of five kinds. Its state goes through
// configure(), so the colours and
// the pointer always match it. Enter and Return press it as Space does. When
// it disables itself while focused, the focus goes to its heir (the button
// that takes over, such as the stop button of a start button) as soon as the
// heir can take it; until then, or without an heir, it waits on the window
// instead of jumping to the next control (Qt's way, which may land on a
// destructive action), and comes back when this button is enabled again.
class Btn : public QPushButton {
  public:
    enum class State { normal, disabled };
    using Kind = ButtonKind;
    using Look = ButtonLook;

    Btn(QWidget* master, const QString& text, std::function<void()> command, Look look = {},
        State state = State::normal);

    void configure(State state);
    // The control that takes the focus when this button disables itself.
    void hand_focus_to(QWidget* heir);
    State state() const { return state_; }
    // A tight button has half its look's padding, for a narrow or short window.
    void set_tight(bool tight);
    Kind kind() const { return kind_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void paint(const QString& background);

    Kind kind_;
    QString normal_;
    QString hover_;
    QString text_colour_;
    int padx_;
    int pady_;
    bool tight_ = false;
    State state_ = State::normal;
    bool focus_parked_ = false;  // it had the focus when it was disabled
    QPointer<QWidget> heir_;
};

}  // namespace dustora::app
