#pragma once

#include <QComboBox>
#include <QString>

namespace dustora::app {

// A drop-down a screen reader knows by its label, with its choice as its
// value: Qt's own combo box gives its current text as its name.
class LabelledCombo : public QComboBox {
  public:
    LabelledCombo(QWidget* parent, const QString& label);
};

}  // namespace dustora::app
