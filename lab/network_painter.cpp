#include "lab/network_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace banyan::lab {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kDropRed(200, 0, 0);

}  // namespace

NetworkLayout::NetworkLayout(int stages, QRectF area)
    : stages_(stages), ports_(std::uint32_t{1} << stages), area_(area) {
  // Room for three digits of port numbers at the left; the outputs' numbers,
  // key and counts at the right.
  const double numbers = std::clamp(area.width() * 0.04, 22.0, 36.0);
  const double outputs = std::clamp(area.width() * 0.12, 70.0, 130.0);
  inputX_ = area.left() + numbers;
  outputX_ = area.right() - outputs;
  // A strip at the top for the stages' numbers.
  constexpr double kHeader = 16;
  pitch_ = (area.height() - kHeader) / ports_;
  top_ = area.top() + kHeader;
  const double span = std::max(1.0, outputX_ - inputX_);
  // Each stage: a gap for the wires, then its box; one more gap at the end.
  // The gaps are wider than the boxes, so that crossing wires stay apart.
  constexpr double kGapPerBox = 1.6;
  boxWidth_ = span / (stages + kGapPerBox * (stages + 1));
  const double gap = boxWidth_ * kGapPerBox;
  firstBoxX_ = inputX_ + gap;
  columnStep_ = boxWidth_ + gap;
}

QRectF NetworkLayout::Box(int stage, std::uint32_t row) const {
  const double x = firstBoxX_ + (stage - 1) * columnStep_;
  const double inset = pitch_ * 0.15;
  return {x, top_ + 2 * row * pitch_ + inset, boxWidth_, 2 * pitch_ - 2 * inset};
}

QRectF NetworkLayout::Numbers(bool inputs) const {
  if (inputs) return {area_.left(), top_, inputX_ - area_.left() - 3, pitch_ * ports_};
  return {outputX_ + 3, top_, area_.right() - outputX_ - 3, pitch_ * ports_};
}

QRectF NetworkLayout::StageHeader(int stage) const {
  const QRectF box = Box(stage, 0);
  return {box.left() - boxWidth_, area_.top(), 3 * boxWidth_, top_ - area_.top()};
}

double NetworkLayout::FontPixels() const {
  return std::clamp(pitch_ * 0.8, 7.0, 14.0);
}

QColor DestinationColor(std::uint32_t output, std::uint32_t ports) {
  // The golden angle keeps neighbours apart in hue however many outputs.
  const double hue = std::fmod(output * 137.50776 + 10.0, 360.0);
  const int value = ports <= 8 ? 190 : 175;
  return QColor::fromHsv(static_cast<int>(hue), 230, value);
}

void PaintNetwork(QPainter& painter, const LabSession& session, const NetworkLayout& layout) {
  const load::BanyanNetwork& network = session.Network();
  const int stages = layout.Stages();
  const std::uint32_t ports = layout.Ports();
  const double pitch = layout.Pitch();
  const double busyWidth = std::clamp(pitch * 0.22, 2.0, 4.0);
  const auto wirePen = [&](load::Cell packet) {
    if (packet == 0) return QPen(kBlack, 1.0, Qt::SolidLine, Qt::FlatCap);
    return QPen(DestinationColor(load::Destination(packet), ports), busyWidth, Qt::SolidLine,
                Qt::FlatCap);
  };
  // Level lines and boxes land on whole pixels and stay crisp; only the
  // slanted wires between stages are smoothed.
  painter.setRenderHint(QPainter::Antialiasing, false);

  // Input stubs, the wires between stages and the output wires, each in the
  // colour of the packet at its end.
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    painter.setPen(wirePen(network.At(1, port)));
    painter.drawLine(QPointF(layout.InputX(), y), QPointF(layout.Box(1, port / 2).left(), y));
    painter.setPen(wirePen(network.At(stages + 1, port)));
    painter.drawLine(QPointF(layout.Box(stages, port / 2).right(), y),
                     QPointF(layout.OutputX(), y));
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int stage = 1; stage < stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const std::uint32_t next = network.NextInput(stage, port);
      painter.setPen(wirePen(network.At(stage + 1, next)));
      painter.drawLine(QPointF(layout.Box(stage, port / 2).right(), layout.PortY(port)),
                       QPointF(layout.Box(stage + 1, next / 2).left(), layout.PortY(next)));
    }
  }

  painter.setRenderHint(QPainter::Antialiasing, false);

  // Element boxes: the setting as dotted lines, packets waiting at the
  // inputs, losses of this cycle.
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(layout.FontPixels()));
  painter.setFont(font);
  const double mark = std::clamp(pitch * 0.45, 3.0, 9.0);
  for (int stage = 1; stage <= stages; ++stage) {
    for (std::uint32_t row = 0; row < ports / 2; ++row) {
      const QRectF box = layout.Box(stage, row);
      painter.setPen(QPen(kBlack, 1.0));
      painter.setBrush(Qt::white);
      painter.drawRect(box);
      const ElementState& element = session.Element(stage, row);
      const double y0 = layout.PortY(2 * row);
      const double y1 = layout.PortY(2 * row + 1);
      painter.setPen(QPen(kBlack, 1.0, Qt::DotLine));
      const double in = box.left() + mark + 2;
      const double out = box.right() - 1;
      painter.drawLine(QPointF(in, y0), QPointF(out, element.Crossed ? y1 : y0));
      painter.drawLine(QPointF(in, y1), QPointF(out, element.Crossed ? y0 : y1));
      for (int k = 0; k < 2; ++k) {
        const double y = k == 0 ? y0 : y1;
        const load::Cell waiting = network.At(stage, 2 * row + static_cast<std::uint32_t>(k));
        const QRectF spot(box.left() + 1.5, y - mark / 2, mark, mark);
        if (waiting != 0) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(DestinationColor(load::Destination(waiting), ports));
          painter.drawRect(spot);
        }
        if (element.Dropped[k]) {
          painter.setPen(QPen(kDropRed, 2.0));
          painter.drawLine(spot.topLeft(), spot.bottomRight());
          painter.drawLine(spot.bottomLeft(), spot.topRight());
        }
      }
      if (pitch >= 12) {
        // On white, so that a crossing's dotted lines never run through it.
        const QString label = QStringLiteral("%1.%2").arg(stage).arg(row + 1);
        const QRectF area = box.adjusted(mark + 2, 0, -1, 0);
        const QFontMetricsF metrics(painter.font());
        QRectF text(0, 0, metrics.horizontalAdvance(label) + 2, metrics.height());
        text.moveCenter(area.center());
        painter.fillRect(text, Qt::white);
        painter.setPen(kBlack);
        painter.drawText(area, Qt::AlignCenter, label);
      }
      painter.setBrush(Qt::NoBrush);
    }
  }

  // The stages' numbers above their columns, the elements' rows to the
  // side of the ports they hold.
  painter.setPen(kBlack);
  for (int stage = 1; stage <= stages; ++stage) {
    painter.drawText(layout.StageHeader(stage), Qt::AlignCenter,
                     QStringLiteral("ступень %1").arg(stage));
  }

  // Port numbers; at the outputs, each with its colour and its read-outs.
  const QRectF inputs = layout.Numbers(true);
  const QRectF outputs = layout.Numbers(false);
  const auto& readOuts = session.ReadOutsPerOutput();
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    painter.setPen(kBlack);
    painter.drawText(QRectF(inputs.left(), y - pitch / 2, inputs.width(), pitch),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(port));
    const double key = std::min(pitch * 0.7, 10.0);
    painter.fillRect(QRectF(outputs.left(), y - key / 2, key, key), DestinationColor(port, ports));
    painter.drawText(QRectF(outputs.left() + key + 3, y - pitch / 2, outputs.width(), pitch),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1: %2").arg(port).arg(readOuts[port]));
  }
}

}  // namespace banyan::lab
