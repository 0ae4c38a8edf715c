#include "lab_window/network_view.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/lab/lab_texts.h"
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
  setFocusPolicy(Qt::StrongFocus);
}

NetworkLayout NetworkView::LayoutIn(const LabSettings& settings, QSize size, double textScale) {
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
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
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
    return true;
  }
  return QWidget::event(event);
}

void NetworkView::mousePressEvent(QMouseEvent* event) {
  const std::optional<PacketSpot> spot = SpotAt(event->position().toPoint());
  const std::optional<std::uint32_t> chosen =
      spot ? std::optional(load::Destination(spot->Packet)) : std::nullopt;
  options_.Highlight = chosen == options_.Highlight ? std::nullopt : chosen;
  update();
}

}  // namespace banyan::lab
