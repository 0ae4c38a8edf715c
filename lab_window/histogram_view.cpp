/*
 * Paints the session's delay histogram afresh from its counts at each redraw; it keeps no copy, so
 * a new count shows only after an update.
 */
#include "lab_window/histogram_view.h"

#include <QFontInfo>
#include <QPainter>

#include "core/lab/lab_texts.h"
#include "core/pictures/delay_histogram.h"
#include "lab_window/network_view.h"
#include "qt/picture_painter.h"
#include "qt/qt_text.h"

namespace banyan::lab {

HistogramView::HistogramView(const LabSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  MakePictureGround(*this);
  setAccessibleName(ui::ToQString(texts::kHistogramName));
}

void HistogramView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double pixels = QFontInfo(font()).pixelSize();
  // Four pixels stay free on each side: 330x230 leaves 322x222.
  const draw::Box area{4, 4, width() - 8.0, height() - 8.0};
  ui::PaintPicture(painter, DelayHistogramPicture(session_.Count(), area, pixels), font());
}

}  // namespace banyan::lab
