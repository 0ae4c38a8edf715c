/*
 * Steps the number in a line edit from two arrow buttons or from the edit's own Up and Down keys.
 * Both ways end in Step, which has SpinnerStep work out the next position from the edit's text and
 * the last position, then writes the result back as text.
 */
#include "ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "model/spinner.h"

namespace banyan::ui {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      down_(new QToolButton(this)),
      up_(new QToolButton(this)),
      minimum_(minimum),
      maximum_(maximum),
      position_(position) {
  // With no focus on the spinner or its buttons, clicking an arrow leaves the focus where it was.
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* button : {down_, up_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  down_->setArrowType(Qt::LeftArrow);
  up_->setArrowType(Qt::RightArrow);
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  buddy_->installEventFilter(this);
}

void UpDown::NameButtons(const QString& down, const QString& up) {
  down_->setAccessibleName(down);
  up_->setAccessibleName(up);
}

void UpDown::Step(int delta) {
  position_ = SpinnerStep(buddy_->text().toStdString(), position_, delta, minimum_, maximum_);
  buddy_->setText(QString::number(position_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      // True ends the key press here, so the edit does not handle it too.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent* /*event*/) {
  // The right button takes the odd pixel: a width of 41 splits into 20 and 21.
  const int half = width() / 2;
  down_->setGeometry(0, 0, half, height());
  up_->setGeometry(half, 0, width() - half, height());
}

}  // namespace banyan::ui
