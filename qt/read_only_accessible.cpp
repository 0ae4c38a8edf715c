/*
 * Answers accessibility clients for read-only line edits and plain text edits with a text
 * interface that offers no editing. InstallAccessibleInterfaces registers a factory with Qt, which
 * picks the interface from an object's class and read-only flag. The constructor used sets either
 * edit_ or memo_ and leaves the other null, and the methods branch on that. Offsets count
 * QString's UTF-16 units in the text AllText returns, and those that come from clients are clamped
 * to it before use.
 */
#include "qt/read_only_accessible.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace banyan::ui {

ReadOnlyTextAccessible::ReadOnlyTextAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText), edit_(edit) {}

ReadOnlyTextAccessible::ReadOnlyTextAccessible(QPlainTextEdit* memo)
    : QAccessibleWidget(memo, QAccessible::EditableText), memo_(memo) {}

// The cast to the text interface is needed because that is the second base class: its address
// differs from the object's own, and a void pointer carries no type to correct it by.
void* ReadOnlyTextAccessible::interface_cast(QAccessible::InterfaceType type) {
  // A text to read, never an editable text.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ReadOnlyTextAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  // The role given in the constructors is still EditableText, so these flags are what tell a
  // client that the text is fixed.
  state.editable = false;
  state.readOnly = true;
  state.selectableText = true;
  state.multiLine = memo_ != nullptr;
  return state;
}

QString ReadOnlyTextAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return AllText();
  return QAccessibleWidget::text(t);
}

// toPlainText separates blocks by one newline character, so offsets into this text match
// QTextCursor positions. It builds the whole text anew, and characterCount pays that cost too.
QString ReadOnlyTextAccessible::AllText() const {
  return edit_ != nullptr ? edit_->text() : memo_->toPlainText();
}

// The ends may come in either order. In a text of 5 characters, 8 and 3 become 5 and 3, and the
// line edit gets a length of -2, which selects backwards. Equal ends select nothing and just place
// the caret.
void ReadOnlyTextAccessible::Select(int start, int end) {
  const int count = characterCount();
  start = std::clamp(start, 0, count);
  end = std::clamp(end, 0, count);
  if (edit_ != nullptr) {
    edit_->setSelection(start, end - start);
    return;
  }
  QTextCursor cursor = memo_->textCursor();
  cursor.setPosition(start);
  // KeepAnchor leaves the anchor at the start, so the span up to the end is selected. textCursor()
  // gave a copy, so nothing shows until setTextCursor.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  memo_->setTextCursor(cursor);
}

// Without a selection a line edit reports 0 and 0, a plain text edit its caret position twice;
// selectionCount tells whether there is one.
void ReadOnlyTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = 0;
  if (selectionIndex != 0) return;
  if (edit_ != nullptr) {
    if (!edit_->hasSelectedText()) return;
    *startOffset = edit_->selectionStart();
    *endOffset = edit_->selectionEnd();
    return;
  }
  const QTextCursor cursor = memo_->textCursor();
  *startOffset = cursor.selectionStart();
  *endOffset = cursor.selectionEnd();
}

int ReadOnlyTextAccessible::selectionCount() const {
  if (edit_ != nullptr) return edit_->hasSelectedText() ? 1 : 0;
  return memo_->textCursor().hasSelection() ? 1 : 0;
}

// Both widgets hold a single selection, so adding one replaces the current one.
void ReadOnlyTextAccessible::addSelection(int startOffset, int endOffset) {
  Select(startOffset, endOffset);
}

void ReadOnlyTextAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  if (edit_ != nullptr) {
    edit_->deselect();
    return;
  }
  QTextCursor cursor = memo_->textCursor();
  cursor.clearSelection();
  memo_->setTextCursor(cursor);
}

void ReadOnlyTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0) Select(startOffset, endOffset);
}

int ReadOnlyTextAccessible::cursorPosition() const {
  return edit_ != nullptr ? edit_->cursorPosition() : memo_->textCursor().position();
}

void ReadOnlyTextAccessible::setCursorPosition(int position) {
  Select(position, position);
}

// The end is clamped to no less than the start, so a reversed range such as 4 to 2 gives an empty
// text.
QString ReadOnlyTextAccessible::text(int startOffset, int endOffset) const {
  const QString all = AllText();
  startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
  endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

int ReadOnlyTextAccessible::characterCount() const {
  return static_cast<int>(AllText().size());
}

QRect ReadOnlyTextAccessible::characterRect(int offset) const {
  if (edit_ != nullptr) {
    // A line edit shows its text from the left of its contents, after Qt's
    // two-pixel margin; the packet fields never scroll.
    const QFontMetrics metrics(edit_->font());
    const QString all = edit_->text();
    const int at = std::clamp(offset, 0, static_cast<int>(all.size()));
    const QRect contents = edit_->contentsRect().marginsRemoved(edit_->textMargins());
    const int x = contents.left() + 2 + metrics.horizontalAdvance(all.left(at));
    // The position after the last character is valid too and gets a width of one pixel.
    const int width = at < all.size() ? metrics.horizontalAdvance(all.at(at)) : 1;
    // Centres the line vertically: a contents height of 20 and a font height of 15 put it 2 pixels
    // down.
    const int y = contents.top() + (contents.height() - metrics.height()) / 2;
    return {edit_->mapToGlobal(QPoint(x, y)), QSize(width, metrics.height())};
  }
  // A separate cursor on the document, so measuring leaves the user's caret and selection alone.
  // The rectangle is the caret's at that position, in viewport coordinates, not the character's
  // full width.
  QTextCursor cursor(memo_->document());
  cursor.setPosition(std::clamp(offset, 0, characterCount()));
  const QRect caret = memo_->cursorRect(cursor);
  return {memo_->viewport()->mapToGlobal(caret.topLeft()), caret.size()};
}

int ReadOnlyTextAccessible::offsetAtPoint(const QPoint& point) const {
  if (edit_ != nullptr) return edit_->cursorPositionAt(edit_->mapFromGlobal(point));
  return memo_->cursorForPosition(memo_->viewport()->mapFromGlobal(point)).position();
}

void ReadOnlyTextAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
  if (edit_ != nullptr) return;  // the packet fields show their whole text
  // A plain text edit scrolls by blocks, the log's lines: bring the line
  // that holds the start to the top, leaving the caret where it is.
  const int start = std::clamp(startIndex, 0, characterCount());
  memo_->verticalScrollBar()->setValue(memo_->document()->findBlock(start).blockNumber());
}

QString ReadOnlyTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One run of plain text: no attributes that vary along it.
  (void)offset;
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

namespace {

// Returning nullptr leaves the object to Qt's own interfaces. The read-only flag is read when the
// interface is made, and Qt keeps that interface for the object, so set the flag before a client
// first asks.
QAccessibleInterface* WindowInterfaces(const QString& /*key*/, QObject* object) {
  if (auto* edit = qobject_cast<QLineEdit*>(object); edit != nullptr && edit->isReadOnly()) {
    return new ReadOnlyTextAccessible(edit);
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(object); memo != nullptr && memo->isReadOnly()) {
    return new ReadOnlyTextAccessible(memo);
  }
  // The programs' windows are plain widgets, which Qt would announce as
  // fillers: a window made straight from QWidget is a frame.
  if (auto* widget = qobject_cast<QWidget*>(object);
      widget != nullptr && widget->windowType() == Qt::Window &&
      widget->metaObject()->superClass() == &QWidget::staticMetaObject) {
    // Only a class whose meta-object sits directly below QWidget's gets here, which takes Q_OBJECT
    // in that class; a bare QWidget or a deeper subclass falls through.
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  QAccessible::installFactory(WindowInterfaces);
}

}  // namespace banyan::ui
