#pragma once

#include <QComboBox>
#include <QString>

namespace dustora::app {

// A drop-down a screen reader knows by its label and its choice: its name is
// both (Qt's AT-SPI bridge passes on no value of a drop-down), announced
// again when the choice changes. Each choice is drawn in its own direction,
// in the box and in its list, so that "1 MB" reads "1 MB" in a right-to-left
// window.
class LabelledCombo : public QComboBox {
  public:
    LabelledCombo(QWidget* parent, const QString& label);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace dustora::app
