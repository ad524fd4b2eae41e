#pragma once

#include <QLineEdit>
#include <QString>

namespace dustora::app {

// A read-only field showing a path as the lists show paths: in path order and,
// when it is too long, with names left out of its middle so that its last
// name stays whole. It keeps the path itself apart from what it shows.
class PathField : public QLineEdit {
  public:
    explicit PathField(QWidget* parent);

    void set_path(const QString& path);
    const QString& path() const { return path_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void show_path();

    QString path_;
};

}  // namespace dustora::app
