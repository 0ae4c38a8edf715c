/*
 * Draws the session's network, or the hand-routing board while one is set, and answers the pointer
 * and the keys on it. No drawing is kept: painting and pointing each build the picture anew from
 * the session or board, the options and the current layout. Keys and clicks on the network change
 * the options and ask for a repaint, while a target chosen on the board goes out as a signal. The
 * session and the board are referred to, not owned, and must outlive their use here.
 */
#include "lab_window/network_view.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/lab/lab_texts.h"
#include "core/pictures/board_picture.h"
#include "core/pictures/network_picture.h"
#include "qt/picture_painter.h"
#include "qt/qt_text.h"

namespace banyan::lab {

void MakePictureGround(QWidget& view) {
  view.setAutoFillBackground(true);
  QPalette palette = view.palette();
  palette.setColor(QPalette::Window, Qt::white);
  view.setPalette(palette);
  view.setFocusPolicy(Qt::NoFocus);
}

NetworkView::NetworkView(const LabSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  MakePictureGround(*this);
  // This has to follow MakePictureGround, which sets NoFocus; the other way round the view could
  // not take the keyboard focus.
  setFocusPolicy(Qt::StrongFocus);
}

NetworkLayout NetworkView::LayoutIn(const LabSettings& settings, QSize size, double textScale) {
  // Taken off on both sides: a view of 760 by 600 leaves 748 by 588 for the network.
  constexpr double kMargin = 6;
  return NetworkLayout(settings,
                       {kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin},
                       textScale);
}

NetworkLayout NetworkView::Layout() const {
  return LayoutIn(session_.Settings(), size(), textScale_);
}

void NetworkView::SetPhase(std::optional<int> phase) {
  if (options_.Phase == phase) return;
  options_.Phase = phase;
  update();
}

void NetworkView::SetBoard(const HandBoard* board) {
  // The same board may have changed inside, so it is painted again with its focus kept; another
  // board has its own targets, to which the old index need not apply.
  if (options_.Board == board) {
    update();
    return;
  }
  options_.Board = board;
  options_.BoardFocus.reset();
  update();
}

void NetworkView::StepBoardFocus(int step) {
  const std::vector<HandBoard::Target> targets = options_.Board->Targets();
  // The index counts in the list fetched above and is looked up in that same list. The lab:: is
  // needed, as the member StepFocus hides the free function.
  options_.BoardFocus = lab::StepFocus(options_.BoardFocus, targets.size(), step);
  if (options_.BoardFocus) {
    Tell(QString::fromStdString(options_.Board->Describe(targets[*options_.BoardFocus])));
  }
  update();
}

void NetworkView::Tell(const QString& text) {
  QToolTip::showText(mapToGlobal(rect().center()), text, this);
  setAccessibleDescription(text);
  QAccessibleEvent told(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&told);
}

void NetworkView::SetColouring(Colouring colouring) {
  options_.Colours = colouring;
  update();
}

void NetworkView::ClearHighlight() {
  options_.Highlight.reset();
  options_.Focus.reset();
  focusedDestination_.reset();
  setAccessibleDescription(QString());
  update();
}

void NetworkView::StepFocus(int step) {
  // The old focus is the starting point, so it is reset only after this call. Focus and
  // focusedDestination_ change together; with no packet reached both stay empty, and only the
  // description says so, without a tooltip.
  const std::optional<KeyboardPacket> reached =
      StepKeyboardPacket(session_, Layout(), options_.Focus, step);
  options_.Focus.reset();
  focusedDestination_.reset();
  QString text = ui::ToQString(texts::kNoPacketShown);
  if (reached) {
    options_.Focus = reached->Focus;
    focusedDestination_ = reached->Destination;
    text = QString::fromStdString(reached->Text);
    QToolTip::showText(mapToGlobal(rect().center()), text, this);
  }
  setAccessibleDescription(text);
  QAccessibleEvent told(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&told);
  update();
}

void NetworkView::keyPressEvent(QKeyEvent* event) {
  // Combinations with Ctrl or Alt are left to QWidget's own handling; Shift makes no difference
  // here.
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (options_.Board != nullptr) {
    switch (event->key()) {
      case Qt::Key_Right:
      case Qt::Key_Down:
        StepBoardFocus(1);
        return;
      case Qt::Key_Left:
      case Qt::Key_Up:
        StepBoardFocus(-1);
        return;
      case Qt::Key_Home:
        options_.BoardFocus.reset();
        StepBoardFocus(0);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        if (options_.BoardFocus) {
          // Copied before the signal, as the slots may change the board. The description is asked
          // for afterwards, to tell the state they left, so they must leave a board set.
          const HandBoard::Target target = options_.Board->Targets()[*options_.BoardFocus];
          emit BoardTargetChosen(target);
          Tell(QString::fromStdString(options_.Board->Describe(target)));
          return;
        }
        break;
      default:
        break;
    }
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      StepFocus(1);
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      StepFocus(-1);
      break;
    case Qt::Key_Home:
      options_.Focus.reset();
      StepFocus(0);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!focusedDestination_) return QWidget::keyPressEvent(event);
      // A second Enter on the same destination lets go: with 5 focused, the highlight goes from
      // none to 5 and back to none.
      options_.Highlight =
          options_.Highlight == focusedDestination_ ? std::nullopt : focusedDestination_;
      update();
      break;
    case Qt::Key_Escape:
      ClearHighlight();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void NetworkView::SetTextScale(double scale) {
  textScale_ = scale;
  update();
}

void NetworkView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  ui::PaintPicture(painter, NetworkPicture(session_, Layout(), options_), font());
}

std::optional<PacketSpot> NetworkView::SpotAt(QPoint point) const {
  std::vector<PacketSpot> spots;
  NetworkPicture(session_, Layout(), options_, &spots);
  return lab::SpotAt(spots, {static_cast<double>(point.x()), static_cast<double>(point.y())});
}

QString NetworkView::TextAt(QPoint point) const {
  if (options_.Board != nullptr) {
    std::vector<BoardSpot> spots;
    BoardPicture(*options_.Board, Layout(), std::nullopt, &spots);
    const auto target =
        BoardTargetAt(spots, {static_cast<double>(point.x()), static_cast<double>(point.y())});
    return target ? QString::fromStdString(options_.Board->Describe(*target)) : QString();
  }
  const std::optional<PacketSpot> spot = SpotAt(point);
  return spot ? QString::fromStdString(DescribePacket(session_, Layout(), *spot)) : QString();
}

bool NetworkView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = TextAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, this);
    }
    // Handled even when there is no text, so the event does not go on to QWidget's own tooltip
    // handling.
    return true;
  }
  return QWidget::event(event);
}

void NetworkView::mousePressEvent(QMouseEvent* event) {
  if (options_.Board != nullptr) {
    std::vector<BoardSpot> spots;
    BoardPicture(*options_.Board, Layout(), std::nullopt, &spots);
    const QPointF at = event->position();
    if (const auto target = BoardTargetAt(spots, {at.x(), at.y()})) emit BoardTargetChosen(*target);
    return;
  }
  const std::optional<PacketSpot> spot = SpotAt(event->position().toPoint());
  const std::optional<std::uint32_t> chosen =
      spot ? std::optional(load::Destination(spot->Packet)) : std::nullopt;
  // A highlight of 3 goes away on a click at a packet for 3 or beside the packets, and becomes 5
  // at a packet for 5. The keyboard's focus stays as it was.
  options_.Highlight = chosen == options_.Highlight ? std::nullopt : chosen;
  update();
}

}  // namespace banyan::lab
