#include "ui/log_memo.h"

#include <QTextBlock>
#include <QTextCursor>

namespace banyan::ui {

LogMemo::LogMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// An empty document already holds one empty block, so the line count is kept
// apart: a log of one empty line differs from an empty log.
void LogMemo::Append(std::string_view line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  if (lineCount_ > 0) cursor.insertBlock();
  cursor.insertText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  ++lineCount_;
  // The caret follows the newest line, and the view follows the caret, so the
  // newest line shows at the bottom.
  moveCursor(QTextCursor::End);
}

void LogMemo::Clear() {
  clear();
  lineCount_ = 0;
}

QStringList LogMemo::Lines() const {
  QStringList lines;
  if (lineCount_ == 0) return lines;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  return lines;
}

}  // namespace banyan::ui
