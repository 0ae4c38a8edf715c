#include "lab_window/network_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/pictures/network_picture.h"
#include "qt/picture_painter.h"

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

void NetworkView::SetColouring(Colouring colouring) {
  options_.Colours = colouring;
  update();
}

void NetworkView::ClearHighlight() {
  options_.Highlight.reset();
  update();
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
