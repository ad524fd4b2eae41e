#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace dustora::app {

// A square drawing surface with a filled circle and a number centred on it.
class NumberCircle : public QWidget {
  public:
    NumberCircle(QWidget* parent, int number, int diameter, QColor fill, QColor text, QFont font);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int number_;
    QColor fill_;
    QColor text_;
    QFont font_;
};

}  // namespace dustora::app
