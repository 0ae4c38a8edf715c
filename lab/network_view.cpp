/*
 * Draws the session's network on white, laid out anew from its settings and the widget's size at
 * each paint, so the view keeps no geometry that could go stale.
 */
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

NetworkLayout NetworkView::LayoutIn(const LabSettings& settings, QSize size) {
  constexpr double kMargin = 6;
  // A view of 760x600 leaves 748x588 for the picture, starting at (6, 6).
  return NetworkLayout(settings,
                       {kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin});
}

void NetworkView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const NetworkLayout layout = LayoutIn(session_.Settings(), size());
  ui::PaintPicture(painter, NetworkPicture(session_, layout), font());
}

}  // namespace banyan::lab
