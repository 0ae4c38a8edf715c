/*
 * Measures the window's font, has draw::SchemePicture lay out the scheme with those widths, and
 * replays the resulting picture on the painter. The packet texts are copied in at construction, so
 * a painter object shows the fields as they were at that moment.
 */
#include "ui/scheme_painter.h"

#include <QFontMetrics>
#include <utility>

#include "qt/picture_painter.h"

namespace banyan::ui {

const QColor SchemePainter::kWhite(255, 255, 255);
const QColor SchemePainter::kBlack(0, 0, 0);
const QColor SchemePainter::kGreen(draw::kPacketAColor.R, draw::kPacketAColor.G,
                                   draw::kPacketAColor.B);
const QColor SchemePainter::kBlue(draw::kPacketBColor.R, draw::kPacketBColor.G,
                                  draw::kPacketBColor.B);

SchemePainter::SchemePainter(QPainter& painter, const QFont& windowFont, std::string packetA,
                             std::string packetB)
    : painter_(painter),
      font_(windowFont),
      packetA_(std::move(packetA)),
      packetB_(std::move(packetB)) {
  font_.setBold(false);
}

draw::SchemeTextMetrics SchemePainter::MetricsOf(const QFont& windowFont) {
  QFont normal = windowFont;
  normal.setBold(false);
  QFont bold = windowFont;
  bold.setBold(true);
  // The label is measured in the normal face and the digit in bold. The label's length is passed
  // along, so its characters need no closing null.
  return {QFontMetrics(normal).horizontalAdvance(
              QString::fromUtf8(draw::kElementLabelTemplate.data(),
                                static_cast<qsizetype>(draw::kElementLabelTemplate.size()))),
          QFontMetrics(bold).horizontalAdvance(QStringLiteral("0"))};
}

void SchemePainter::DrawScheme(Scheme& scheme, int panelHeight) {
  // Measuring and painting both start from font_, so the widths used in the layout match the text
  // drawn.
  const draw::Picture picture =
      draw::SchemePicture(scheme, panelHeight, packetA_, packetB_, MetricsOf(font_));
  PaintPicture(painter_, picture, font_);
}

}  // namespace banyan::ui
