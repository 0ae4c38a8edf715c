#pragma once

#include <QPushButton>

namespace banyan::ui {

// A push button that Enter (Return or the keypad's) presses when it has the
// focus, as Space does, as on every desktop.
class PushButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace banyan::ui
