/*
 * Gives screen readers and the clipboard a text view's words without the direction marks its
 * document holds. plain_of walks the document and builds the stripped text together with a map
 * from each kept character to its document position; offset_of and position_of translate between
 * the two countings. The accessible object works on the view's own document and cursor, so a
 * reader's offset must be translated before it is used as a document position.
 */
#include "app/kit/plain_text_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <vector>

#include "app/kit/own_accessible.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

// The document's text as a reader gets it, with, for each of its characters,
// its position in the document.
struct PlainText {
    QString text;
    std::vector<int> positions;  // one past the last: the document's end
};

// Raw text of A, a mark and B gives the text "AB" and the positions 0, 2, 3: the mark gets no
// entry, but i still counts it, so later entries keep their true document positions.
PlainText plain_of(const QTextDocument* document) {
    // The raw text has one character per document position; the last
    // paragraph's end is not a position a cursor reaches.
    const QString raw = document->toRawText();
    PlainText plain;
    for (int i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        // As the document's own plain text: paragraph, line and frame ends
        // are new lines.
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 ||
            u == 0xFDD1)
            c = '\n';
        const QString kept = without_marks(QString(c));
        if (kept.isEmpty())
            continue;
        plain.text += kept;
        plain.positions.push_back(i);
    }
    // The closing entry makes positions one longer than text and keeps it non-empty for an empty
    // document, which the clamp in position_of needs.
    plain.positions.push_back(static_cast<int>(raw.size()));
    return plain;
}

// The reader's offset of document position `position`: the first character
// kept at or after it.
int offset_of(const PlainText& plain, int position) {
    int offset = 0;
    // With positions 0, 2, 3, the document positions 1 and 2 both give offset 1. The bound stops
    // on the closing entry, so a position past the end gives the text's length.
    while (offset + 1 < static_cast<int>(plain.positions.size()) &&
           plain.positions[static_cast<std::size_t>(offset)] < position)
        ++offset;
    return offset;
}

int position_of(const PlainText& plain, int offset) {
    // A negative offset becomes the start, and one past the text the document's end.
    const int last = static_cast<int>(plain.positions.size()) - 1;
    return plain.positions[static_cast<std::size_t>(std::clamp(offset, 0, last))];
}

class PlainTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit PlainTextAccessible(PlainTextView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The two base classes sit at different addresses in this object, so the cast must name
        // the interface type before the pointer becomes void*.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.readOnly = true;
        shown.multiLine = true;
        return shown;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return plain().text;
        return QAccessibleWidget::text(t);
    }

    QString text(int start, int end) const override { return plain().text.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(plain().text.size()); }

    int cursorPosition() const override {
        return offset_of(plain(), view()->textCursor().position());
    }
    void setCursorPosition(int offset) override {
        QTextCursor cursor = view()->textCursor();
        // Without KeepAnchor the anchor moves too, so this drops any selection.
        cursor.setPosition(position_of(plain(), offset));
        view()->setTextCursor(cursor);
    }

    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override {
        *start = 0;
        *end = 0;
        const QTextCursor cursor = view()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        // One snapshot serves both offsets, as each call of plain() walks the whole document.
        const PlainText shown = plain();
        *start = offset_of(shown, cursor.selectionStart());
        *end = offset_of(shown, cursor.selectionEnd());
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        const PlainText shown = plain();
        QTextCursor cursor = view()->textCursor();
        // The first move sets the anchor and the second extends from it; an end before start
        // selects backwards.
        cursor.setPosition(position_of(shown, start));
        cursor.setPosition(position_of(shown, end), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }

    // On the screen, as readers and magnifiers ask for it.
    QRect characterRect(int offset) const override {
        // A cursor of its own, so that measuring leaves the user's cursor and selection alone.
        QTextCursor cursor(view()->document());
        cursor.setPosition(position_of(plain(), offset));
        const QRect at = view()->cursorRect(cursor);
        // cursorRect gives the caret, not the character, so an average width stands in.
        const int width = view()->fontMetrics().averageCharWidth();
        return {view()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = view()->viewport()->mapFromGlobal(point);
        if (!view()->viewport()->rect().contains(inside))
            return -1;
        return offset_of(plain(), view()->cursorForPosition(inside).position());
    }
    void scrollToSubstring(int start, int) override {
        // The view scrolls to its cursor, so the cursor goes to start for a moment and the user's,
        // with its selection, is put back.
        const QTextCursor kept = view()->textCursor();
        setCursorPosition(start);
        view()->ensureCursorVisible();
        view()->setTextCursor(kept);
    }
    // The paragraphs' looks are not offered to readers.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    PlainTextView* view() const { return static_cast<PlainTextView*>(widget()); }
    PlainText plain() const { return plain_of(view()->document()); }
};

}  // namespace

PlainTextView::PlainTextView(QWidget* parent) : QTextEdit(parent) {
    own_accessible<PlainTextView, PlainTextAccessible>(this);
}

QMimeData* PlainTextView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    // Only plain text is put in, so a copy carries no rich form that still holds the marks.
    data->setText(without_marks(textCursor().selection().toPlainText()));
    return data;
}

}  // namespace dustora::app
