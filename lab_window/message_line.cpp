/*
 * Keeps a label at least as tall as its longest expected message, wrapped at the width in
 * question. The three size functions the layout asks each take the larger of QLabel's own answer
 * and that reserve, so a longer text can still grow the line.
 */
#include "lab_window/message_line.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>

namespace banyan::lab {

MessageLine::MessageLine(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MessageLine::ReserveFor(const QString& longest) {
  longest_ = longest;
  updateGeometry();
}

int MessageLine::ReservedHeight(int width) const {
  const QMargins margins = contentsMargins();
  // The text wraps in what the margins leave: with a margin of 4 and no contents margins, a width
  // of 200 gives 192. The floor of 1 keeps the rectangle valid when the margins exceed the width.
  const int inner = std::max(1, width - margins.left() - margins.right() - 2 * margin());
  const QRect text = fontMetrics().boundingRect(QRect(0, 0, inner, INT_MAX / 2),
                                                Qt::TextWordWrap | Qt::AlignLeft, longest_);
  return text.height() + margins.top() + margins.bottom() + 2 * margin();
}

int MessageLine::heightForWidth(int width) const {
  return std::max(QLabel::heightForWidth(width), ReservedHeight(width));
}

QSize MessageLine::sizeHint() const {
  const QSize hint = QLabel::sizeHint();
  return {hint.width(), std::max(hint.height(), ReservedHeight(hint.width()))};
}

QSize MessageLine::minimumSizeHint() const {
  const QSize hint = QLabel::minimumSizeHint();
  // Measured at the present width when that is larger, since wrapping at the narrow minimum would
  // demand more rows than the line needs.
  return {hint.width(), std::max(hint.height(), ReservedHeight(std::max(width(), hint.width())))};
}

}  // namespace banyan::lab
