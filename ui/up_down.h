#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace banyan::ui {

// A horizontal up-down spinner bound to an edit: the left arrow steps down,
// the right arrow up, within a range and without wrapping. Every step writes
// the new number as the edit's text; Up and Down keys in the edit step too.
class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent = nullptr);

  int Position() const { return position_; }
  // Accessible names of the two arrow buttons.
  void NameButtons(const QString& down, const QString& up);
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  QToolButton* down_;
  QToolButton* up_;
  int minimum_;
  int maximum_;
  int position_;
};

}  // namespace banyan::ui
