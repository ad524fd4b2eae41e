#pragma once

#include <QLabel>

namespace dustora::app {

// A one-line label that, when narrower than its text, shows the text's two
// ends around an ellipsis (a sentence keeps its subject and its number),
// leaving out whole words while at least two fit, one of each end. Its
// text, its accessible name and its tooltip stay whole.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    // The text as drawn in the label's present width.
    QString shown_text() const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace dustora::app
