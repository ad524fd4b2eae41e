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

// A text without the direction marks and isolates that lay it out on screen
// (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), for what screen readers hear.
QString without_marks(QString text);

}  // namespace dustora::app
