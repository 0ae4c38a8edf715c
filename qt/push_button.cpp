/*
 * Clicks the button on Enter unless a modifier other than the keypad's is held; other keys reach
 * QPushButton.
 */
#include "qt/push_button.h"

#include <QKeyEvent>

namespace banyan::ui {

void PushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace banyan::ui
