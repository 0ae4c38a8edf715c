#pragma once

#include <QComboBox>

namespace banyan::ui {

// An editable drop-down of fixed items whose item index always follows its
// text: typing a character that begins an item selects that item, Backspace
// or Delete removes the selection (index -1, empty text), and text that is no
// item cannot be typed or pasted.
class InputComboBox : public QComboBox {
  Q_OBJECT

 public:
  InputComboBox(const QStringList& items, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FollowText(const QString& text);
};

}  // namespace banyan::ui
