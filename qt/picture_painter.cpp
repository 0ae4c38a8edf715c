/*
 * Replays a picture's operations in their stored order, so later ones paint over earlier ones.
 * Boxes and lines set the pen, brush or antialiasing they depend on before drawing, because the
 * painter keeps those settings from one operation to the next. Texts share one TextFonts for the
 * length of the call, which keeps the painter's font and the metrics that place the text in step.
 * The painter is saved first and restored last, so the caller's own settings come back.
 */
#include "qt/picture_painter.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <cmath>
#include <optional>

namespace banyan::ui {
namespace {

QColor ToQt(draw::Color c) {
  return {c.R, c.G, c.B};
}

QRectF ToQt(const draw::Box& box) {
  return {box.X, box.Y, box.W, box.H};
}

Qt::PenStyle ToQt(draw::Dash dash) {
  return dash == draw::Dash::Dotted ? Qt::DotLine : Qt::SolidLine;
}

// The font of the texts being drawn, set on the painter only when it changes.
class TextFonts {
 public:
  TextFonts(QPainter& painter, const QFont& hostFont) : painter_(painter), hostFont_(hostFont) {}

  // Must come before Advance, Height and Ascent are asked about a text, as they answer for the
  // face last selected. The early return holds only while nothing else in the replay sets the
  // painter's font.
  void Select(const draw::Font& face) {
    if (current_ && *current_ == face) return;
    current_ = face;
    QFont font = hostFont_;
    font.setBold(face.Bold);
    // A size of zero or less keeps the host font's own size and turns on whole-pixel metrics
    // below; the cast drops any fraction of a positive size.
    if (face.Pixels > 0) font.setPixelSize(static_cast<int>(face.Pixels));
    painter_.setFont(font);
    wholePixels_ = face.Pixels <= 0;
    whole_ = QFontMetrics(font);
    fine_ = QFontMetricsF(font);
  }

  double Advance(const QString& text) const {
    return wholePixels_ ? whole_.horizontalAdvance(text) : fine_.horizontalAdvance(text);
  }
  double Height() const { return wholePixels_ ? whole_.height() : fine_.height(); }
  double Ascent() const { return wholePixels_ ? whole_.ascent() : fine_.ascent(); }
  // Half the height, rounded down to a whole pixel on the design's grid.
  double HalfHeight() const {
    if (!wholePixels_) return fine_.height() / 2;
    // Integer division: a height of 15 gives 7, where 7.5 would start the text between two pixels.
    const int half = whole_.height() / 2;
    return half;
  }

 private:
  QPainter& painter_;
  QFont hostFont_;
  std::optional<draw::Font> current_;
  bool wholePixels_ = true;
  QFontMetrics whole_{QFont()};
  QFontMetricsF fine_{QFont()};
};

void SetPen(QPainter& painter, QColor color, double width, Qt::PenStyle style) {
  // Flat caps leave out the end point; widths are in the picture's pixels, so
  // on a high-resolution screen a 1-px wire scales with everything else.
  QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
  pen.setCosmetic(false);
  painter.setPen(pen);
}

}  // namespace

void PaintPicture(QPainter& painter, const draw::Picture& picture, const QFont& hostFont) {
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setBackground(Qt::white);
  TextFonts fonts(painter, hostFont);
  for (const draw::Operation& operation : picture.Operations) {
    std::visit(
        draw::Visitors{
            [&](const draw::FillBox& fill) {
              // The hint outlasts the operation that set it: after a smooth line it would still be
              // on and blur box edges that fall between pixels.
              painter.setRenderHint(QPainter::Antialiasing, false);
              painter.fillRect(ToQt(fill.Area), ToQt(fill.Fill));
            },
            [&](const draw::StrokeBox& box) {
              painter.setRenderHint(QPainter::Antialiasing, false);
              SetPen(painter, ToQt(box.Stroke), box.Width, Qt::SolidLine);
              painter.setBrush(box.Filled ? QBrush(ToQt(box.Fill)) : QBrush(Qt::NoBrush));
              painter.drawRect(ToQt(box.Area));
              painter.setBrush(Qt::NoBrush);
            },
            [&](const draw::Line& line) {
              painter.setRenderHint(QPainter::Antialiasing, line.Fit == draw::LineFit::Smooth);
              SetPen(painter, ToQt(line.Stroke), line.Width, ToQt(line.Style));
              if (line.Fit != draw::LineFit::DesignPixels) {
                painter.drawLine(QPointF(line.From.X, line.From.Y), QPointF(line.To.X, line.To.Y));
                return;
              }
              // A 2-px line leaves the corner above its start open; fill it.
              if (line.Width >= 1.5) {
                // For a start at (10, 20) this fills the pixel from (10, 19) to (11, 20).
                painter.fillRect(QRectF(line.From.X, line.From.Y - 1, 1, 1), ToQt(line.Stroke));
              }
              const draw::Segment pen = draw::DesignPen(line);
              painter.drawLine(QPointF(pen.From.X, pen.From.Y), QPointF(pen.To.X, pen.To.Y));
            },
            [&](const draw::Text& text) {
              fonts.Select(text.Face);
              const QString value = QString::fromStdString(text.Value);
              const double width = fonts.Advance(value);
              // With At.X at 100 and an advance of 30, the text starts at 85 when centred, at 70
              // when anchored right, and at 100 otherwise.
              double left = text.At.X;
              if (text.Horizontal == draw::HorizontalAnchor::Centre) left -= width / 2;
              if (text.Horizontal == draw::HorizontalAnchor::Right) left -= width;
              double top = text.At.Y;
              if (text.Vertical == draw::VerticalAnchor::Middle) top -= fonts.HalfHeight();
              if (text.Vertical == draw::VerticalAnchor::Bottom) top -= fonts.Height();
              if (text.Ground == draw::TextGround::Cleared) {
                // The cleared ground reaches one pixel past the text on both sides: a start of 85
                // and a width of 30 clear 84 to 116. It has to be painted before the glyphs.
                painter.fillRect(QRectF(left - 1, top, width + 2, fonts.Height()), Qt::white);
              }
              // Opaque mode paints the text's cell, its advance by the font's
              // height, white before the glyphs, in the same pass as the layout.
              painter.setBackgroundMode(
                  text.Ground == draw::TextGround::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
              painter.setPen(ToQt(text.Ink));
              // drawText takes the baseline, not the top, hence the added ascent.
              painter.drawText(QPointF(left, top + fonts.Ascent()), value);
              // Left opaque, the mode would also fill the gaps of a later dotted line with white.
              painter.setBackgroundMode(Qt::TransparentMode);
            },
        },
        operation);
  }
  painter.restore();
}

}  // namespace banyan::ui
