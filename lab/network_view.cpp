#include "lab/network_view.h"

#include <QPainter>

#include "lab/network_painter.h"

namespace banyan::lab {

NetworkView::NetworkView(const LabSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setFocusPolicy(Qt::NoFocus);
}

void NetworkView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const NetworkLayout layout(session_.Settings().Stages, QRectF(rect()).adjusted(6, 6, -6, -6));
  PaintNetwork(painter, session_, layout);
}

}  // namespace banyan::lab
