#pragma once

#include <QTextEdit>

namespace dustora::app {

// A read-only text whose paragraphs carry the direction marks that lay out
// their paths and names. What is drawn keeps the marks; what screen readers
// read (the text, its characters and offsets) and what a copy gives is the
// plain text.
class PlainTextView : public QTextEdit {
  public:
    explicit PlainTextView(QWidget* parent);

  protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace dustora::app
