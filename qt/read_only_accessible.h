#pragma once

#include <QAccessibleWidget>

class QLineEdit;
class QPlainTextEdit;

namespace banyan::ui {

// What a screen reader or an on-screen keyboard sees of a read-only text
// (the packet fields and the log): its text, caret and selection to read and
// move, and no way to change the text. Qt's own interfaces for line and text
// edits offer editing to every accessibility client whatever the read-only
// flag says.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadOnlyTextAccessible(QLineEdit* edit);
  explicit ReadOnlyTextAccessible(QPlainTextEdit* memo);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  QString AllText() const;
  void Select(int start, int end);

  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
};

// Installs the window's own accessible interfaces: read-only texts stay read
// only through accessibility, and the main window is announced as a window
// by its title.
void InstallAccessibleInterfaces();

}  // namespace banyan::ui
