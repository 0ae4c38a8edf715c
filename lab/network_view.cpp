#include "lab/network_view.h"

#include <QPainter>

#include "lab/network_picture.h"
#include "ui/picture_painter.h"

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
  const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
  const NetworkLayout layout(session_.Settings().Stages,
                             {area.x(), area.y(), area.width(), area.height()});
  ui::PaintPicture(painter, NetworkPicture(session_, layout), font());
}

}  // namespace banyan::lab
