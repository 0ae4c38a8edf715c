#include "ui/scheme_painter.h"

#include <QFontMetrics>
#include <QLineF>
#include <cmath>
#include <utility>

#include "model/evaluation.h"
#include "model/messages.h"
#include "ui/texts.h"

namespace banyan::ui {

const QColor SchemePainter::kWhite(255, 255, 255);
const QColor SchemePainter::kBlack(0, 0, 0);
const QColor SchemePainter::kGreen(0, 128, 0);
const QColor SchemePainter::kBlue(0, 0, 255);

namespace {

// Inner points of the contacts, where the dotted connections start and end.
QPoint InnerPointOfInput(const KNt& c) {
  return {c.X2 + 1, c.Y2};
}
QPoint InnerPointOfOutput(const KNt& c) {
  return {c.X2 - 1, c.Y2};
}

}  // namespace

SchemePainter::SchemePainter(QPainter& painter, const QFont& windowFont, std::string packetA,
                             std::string packetB)
    : painter_(painter),
      normalFont_(windowFont),
      boldFont_(windowFont),
      normalMetrics_(windowFont),
      boldMetrics_(windowFont),
      packetA_(std::move(packetA)),
      packetB_(std::move(packetB)),
      penColor_(kBlack) {
  normalFont_.setBold(false);
  boldFont_.setBold(true);
  normalMetrics_ = QFontMetrics(normalFont_);
  boldMetrics_ = QFontMetrics(boldFont_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setFont(normalFont_);
  painter_.setBackground(kWhite);
  SetPen(kBlack, 1, Qt::SolidLine);
  labelWidth_ = normalMetrics_.horizontalAdvance(texts::kElementLabelTemplate);
}

void SchemePainter::SetPen(const QColor& color, int width, Qt::PenStyle style) {
  penColor_ = color;
  penWidth_ = width;
  penStyle_ = style;
  // Flat caps leave out the end point, as the line convention of the design
  // does. Widths are in the design's pixels, so on a high-resolution screen a
  // 1-px wire scales with everything else instead of thinning to one device
  // pixel.
  QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
  pen.setCosmetic(false);
  painter_.setPen(pen);
}

void SchemePainter::ClearArea(const Rect& area) {
  painter_.fillRect(QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top),
                    kWhite);
  SetPen(kBlack, penWidth_, penStyle_);
}

void SchemePainter::SelectWirePen(const std::string& packet) {
  QColor color = kBlack;
  if (packet == packetA_) {
    color = kGreen;
  } else if (packet == packetB_) {
    color = kBlue;
  }
  SetPen(color, color == kBlack ? 1 : 2, penStyle_);
}

namespace {

// Where a line's geometry lies for it to cover the pixels the design's line
// convention names, at any scale: pixels from the start up to, not including,
// the end, and, across the line, the row (or column) itself for a 1-px pen and
// the one before it too for a 2-px pen. The pen's stroke covers the pixels whose
// centres it contains, so the line is moved by half a pixel against its
// direction, and a 1-px line by half a pixel across it.
QLineF PixelLine(int x1, int y1, int x2, int y2, int width) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = std::hypot(dx, dy);
  const double ux = length > 0 ? dx / length : 0;
  const double uy = length > 0 ? dy / length : 0;
  const double shiftX = width == 1 ? 0.5 - 0.5 * ux : (0.5 - 0.5 * ux) * std::abs(ux);
  const double shiftY = width == 1 ? 0.5 - 0.5 * uy : (0.5 - 0.5 * uy) * std::abs(uy);
  return {x1 + shiftX, y1 + shiftY, x2 + shiftX, y2 + shiftY};
}

}  // namespace

void SchemePainter::DrawWire(int x1, int y1, int x2, int y2) {
  // A 2-px line leaves the corner above its start open; fill it.
  if (penWidth_ == 2) painter_.fillRect(x1, y1 - 1, 1, 1, penColor_);
  painter_.drawLine(PixelLine(x1, y1, x2, y2, penWidth_));
}

void SchemePainter::TextOut(int x, int y, const QString& text, bool bold) {
  if (bold != boldText_) {
    painter_.setFont(bold ? boldFont_ : normalFont_);
    boldText_ = bold;
  }
  // Opaque mode paints the text's cell, its advance by the font's height, with
  // the white background before the glyphs, in the same pass as the layout.
  const QPen pen = painter_.pen();
  painter_.setPen(kBlack);
  painter_.setBackgroundMode(Qt::OpaqueMode);
  painter_.drawText(x, y + (bold ? boldMetrics_ : normalMetrics_).ascent(), text);
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.setPen(pen);
}

void SchemePainter::DrawScheme(Scheme& scheme, int panelHeight) {
  // Each element's setting depends on that element alone, so evaluating them
  // all first gives what evaluating each just before its drawing would.
  EvaluateScheme(scheme);
  ClearArea(SchemeArea(panelHeight));
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      DrawElement(scheme(row, stage), row, stage);
    }
  }
  SetPen(kBlack, 1, Qt::SolidLine);
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage < Scheme::kStages; ++stage) {
      for (const KNt* out : {&scheme(row, stage).Out0, &scheme(row, stage).Out1}) {
        SelectWirePen(out->Packet);
        DrawWire(out->X1, out->Y1, out->Link->X1, out->Link->Y1);
      }
      SetPen(kBlack, 1, Qt::SolidLine);
    }
  }
  DrawCaptions(scheme);
}

void SchemePainter::DrawElement(const Kel& e, int row, int stage) {
  SetPen(kBlack, 1, Qt::SolidLine);
  // The box covers e.X .. e.X + W - 1: a stroked rectangle is one pixel larger
  // than its size.
  painter_.setBrush(kWhite);
  // Its outline runs through the middle of the edge pixels, as a 1-px line does.
  painter_.drawRect(QRectF(e.X + 0.5, e.Y + 0.5, e.W - 1, e.H - 1));
  painter_.setBrush(Qt::NoBrush);

  // Every label is centred as if it were as wide as the widest one.
  const QFontMetrics& metrics = normalMetrics_;
  const int h = metrics.height();
  TextOut(e.X + e.W / 2 - labelWidth_ / 2, e.Y - h - 2,
          QString::fromStdString(ElementLabel(row, stage)));

  SetPen(kBlack, 1, Qt::DotLine);
  DrawConnections(e);

  SetPen(kBlack, 1, Qt::SolidLine);
  for (const KNt* in : {&e.In0, &e.In1}) {
    SelectWirePen(in->Packet);
    DrawWire(in->X1, in->Y1, in->X2 + 1, in->Y2);
  }
  for (const KNt* out : {&e.Out0, &e.Out1}) {
    SelectWirePen(out->Packet);
    DrawWire(out->X1, out->Y1, out->X2 - 1, out->Y2);
  }
  SetPen(kBlack, 1, Qt::SolidLine);

  const int w0 = metrics.horizontalAdvance(QStringLiteral("0"));
  const int h0 = metrics.height();
  TextOut(e.Out0.X1 - w0 - 1, e.Out0.Y1 - h0 - 2, QStringLiteral("0"));
  const int w1 = metrics.horizontalAdvance(QStringLiteral("1"));
  TextOut(e.Out1.X1 - w1 - 1, e.Out1.Y1 + 2, QStringLiteral("1"));
}

// A waiting input shows no connection.
void SchemePainter::DrawConnections(const Kel& e) {
  const auto connect = [this](const KNt& in, const KNt& out) {
    const QPoint from = InnerPointOfInput(in);
    const QPoint to = InnerPointOfOutput(out);
    DrawWire(from.x(), from.y(), to.x(), to.y());
  };
  if (e.State == Straight) {
    if (e.Blocked != 0) connect(e.In0, e.Out0);
    if (e.Blocked != 1) connect(e.In1, e.Out1);
  } else if (e.State == Cross) {
    if (e.Blocked != 0) connect(e.In0, e.Out1);
    if (e.Blocked != 1) connect(e.In1, e.Out0);
  }
}

void SchemePainter::DrawCaptions(const Scheme& scheme) {
  const QFontMetrics& metrics = boldMetrics_;
  const int w0 = metrics.horizontalAdvance(QStringLiteral("0"));
  const int h0 = metrics.height();
  const Kel& first = scheme(1, 1);
  const QString inputs = texts::kInputs;
  TextOut(first.In0.X1 - metrics.horizontalAdvance(inputs), first.Y - 30, inputs, true);
  TextOut(scheme(1, Scheme::kStages).Out0.X1, first.Y - 30, texts::kOutputs, true);
  for (int n = 0; n < Scheme::kPorts; ++n) {
    const KNt& input = scheme.Input(n);
    TextOut(input.X1 - 3 * w0, input.Y1 - h0 / 2, QString::number(n), true);
    const KNt& output = scheme.Output(n);
    const QString binary = QString::number(n, 2).rightJustified(3, QLatin1Char('0'));
    TextOut(output.X1 + 2 * w0, output.Y1 - h0 / 2, binary, true);
  }
}

}  // namespace banyan::ui
