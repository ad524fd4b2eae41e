#pragma once

#include <QComboBox>
#include <QString>

namespace dustora::app {

// A drop-down a screen reader knows by its label and its choice: its name is
// both (Qt's AT-SPI bridge passes on no value of a drop-down), announced
// again when the choice changes.
class LabelledCombo : public QComboBox {
  public:
    LabelledCombo(QWidget* parent, const QString& label);
};

}  // namespace dustora::app
