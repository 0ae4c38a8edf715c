// banyan-lab's picture and speed: one frame of a full 64x64 network drawn
// into an image, beside a floor that draws the same primitives with plain
// QPainter calls; and the session's cycles per second, observed as the
// window observes them, at 8x8 and 64x64.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <tuple>
#include <variant>
#include <vector>

#include "core/pictures/network_picture.h"
#include "qt/application.h"
#include "qt/picture_painter.h"

namespace {

using banyan::lab::LabSession;
using banyan::lab::LabSettings;
using banyan::lab::NetworkLayout;

constexpr QSize kFrame(1000, 700);
const banyan::draw::Box kArea{6, 6, 1000 - 12, 700 - 12};

QRectF ToQt(const banyan::draw::Box& box) {
  return {box.X, box.Y, box.W, box.H};
}

QColor ToQt(banyan::draw::Color c) {
  return {c.R, c.G, c.B};
}

// A 64x64 network at load 0.9 after 200 cycles: most wires busy, packets
// waiting in many elements.
LabSession BusyNetwork(int stages) {
  LabSettings settings;
  settings.Stages = stages;
  settings.Load = 0.9;
  LabSession session(settings);
  for (int i = 0; i < 200; ++i) session.Step();
  return session;
}

void BM_LabFrame(benchmark::State& state) {
  const LabSession session = BusyNetwork(6);
  QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
  const NetworkLayout layout(6, kArea);
  const QFont font;
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    image.fill(Qt::white);
    QPainter painter(&image);
    banyan::ui::PaintPicture(painter, banyan::lab::NetworkPicture(session, layout), font);
  }
}
BENCHMARK(BM_LabFrame)->Unit(benchmark::kMicrosecond);

// The picture alone, as the page asks for it every frame.
void BM_LabPicture(benchmark::State& state) {
  const LabSession session = BusyNetwork(6);
  const NetworkLayout layout(6, kArea);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::lab::NetworkPicture(session, layout));
  }
}
BENCHMARK(BM_LabPicture)->Unit(benchmark::kMicrosecond);

// Everything the floor draws, worked out before the clock starts: the
// frame's lines with their pens, its boxes, its marks and its texts.
struct Primitives {
  std::vector<std::pair<QLineF, QPen>> lines;
  std::vector<std::tuple<QRectF, QPen, QBrush>> boxes;
  std::vector<std::pair<QRectF, QColor>> marks;
  std::vector<std::pair<QRectF, QString>> texts;
};

Primitives Collect(const LabSession& session, const NetworkLayout& layout) {
  Primitives p;
  const auto& network = session.Network();
  const std::uint32_t ports = layout.Ports();
  const int stages = layout.Stages();
  const auto pen = [&](banyan::load::Cell packet) {
    return packet == 0
               ? QPen(Qt::black, 1.0)
               : QPen(ToQt(banyan::lab::DestinationColor(banyan::load::Destination(packet), ports)),
                      2.0);
  };
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    p.lines.emplace_back(QLineF(layout.InputX(), y, ToQt(layout.Box(1, port / 2)).left(), y),
                         pen(network.At(1, port)));
    p.lines.emplace_back(QLineF(ToQt(layout.Box(stages, port / 2)).right(), y, layout.OutputX(), y),
                         pen(network.At(stages + 1, port)));
    p.texts.emplace_back(QRectF(0, y - 5, 30, 10), QString::number(port));
    p.texts.emplace_back(QRectF(layout.OutputX() + 14, y - 5, 60, 10), QStringLiteral("00: 000"));
    p.marks.emplace_back(QRectF(layout.OutputX() + 3, y - 3, 6, 6), Qt::red);
  }
  for (int stage = 1; stage < stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const std::uint32_t next = network.NextInput(stage, port);
      p.lines.emplace_back(QLineF(ToQt(layout.Box(stage, port / 2)).right(), layout.PortY(port),
                                  ToQt(layout.Box(stage + 1, next / 2)).left(), layout.PortY(next)),
                           pen(network.At(stage + 1, next)));
    }
  }
  for (int stage = 1; stage <= stages; ++stage) {
    p.texts.emplace_back(ToQt(layout.StageHeader(stage)), QStringLiteral("ступень 1"));
    for (std::uint32_t row = 0; row < ports / 2; ++row) {
      const QRectF box = ToQt(layout.Box(stage, row));
      p.boxes.emplace_back(box, QPen(Qt::black, 1.0), QBrush(Qt::white));
      const double y0 = layout.PortY(2 * row);
      const double y1 = layout.PortY(2 * row + 1);
      p.lines.emplace_back(QLineF(box.left() + 5, y0, box.right() - 1, y0),
                           QPen(Qt::black, 1.0, Qt::DotLine));
      p.lines.emplace_back(QLineF(box.left() + 5, y1, box.right() - 1, y1),
                           QPen(Qt::black, 1.0, Qt::DotLine));
      for (std::uint32_t k = 0; k < 2; ++k) {
        if (network.At(stage, 2 * row + k) != 0) {
          p.marks.emplace_back(QRectF(box.left() + 1.5, layout.PortY(2 * row + k) - 2, 4, 4),
                               Qt::blue);
        }
      }
    }
  }
  return p;
}

// The floor's drawing: every kind of primitive in one run, with the pen or
// brush each needs, smoothed only where a line slants, as in the picture.
void PaintFloor(QImage& image, const Primitives& p, const QFont& font) {
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  for (const auto& [line, pen] : p.lines) {
    painter.setRenderHint(QPainter::Antialiasing, line.dy() != 0);
    painter.setPen(pen);
    painter.drawLine(line);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& [box, pen, brush] : p.boxes) {
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawRect(box);
  }
  painter.setPen(Qt::NoPen);
  for (const auto& [rect, colour] : p.marks) {
    painter.setBrush(colour);
    painter.drawRect(rect);
  }
  painter.setPen(Qt::black);
  for (const auto& [rect, text] : p.texts) painter.drawText(rect, Qt::AlignCenter, text);
}

void BM_LabFrameFloor(benchmark::State& state) {
  const LabSession session = BusyNetwork(6);
  QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
  const NetworkLayout layout(6, kArea);
  const Primitives p = Collect(session, layout);
  QFont font;
  font.setPixelSize(static_cast<int>(layout.FontPixels()));
  // The loop variable only drives the iterations.
  for (auto _ : state) PaintFloor(image, p, font);  // NOLINT(clang-analyzer-deadcode.DeadStores)
}
BENCHMARK(BM_LabFrameFloor)->Unit(benchmark::kMicrosecond);

// The textbook's fabrics at their largest and most queued: a 64x64 network
// of 8x8 elements with FIFOs of 64 packets, the 64x64 crossbar with input
// queues of 8 and with output queues, and the Batcher-banyan with FIFOs of 4,
// each at full load after 200 cycles.
LabSession BusyFabric(int which) {
  LabSettings settings;
  settings.Load = 1.0;
  switch (which) {
    case 0:
      settings.Radix = 8;
      settings.Stages = 2;
      settings.Depth = 64;
      break;
    case 1:
      settings.Fabric = banyan::load::FabricKind::CrossbarInput;
      settings.Stages = 6;
      settings.Depth = 8;
      break;
    case 2:
      settings.Fabric = banyan::load::FabricKind::CrossbarOutput;
      settings.Stages = 6;
      settings.Load = 0.95;
      break;
    default:
      settings.Fabric = banyan::load::FabricKind::BatcherBanyan;
      settings.Stages = 6;
      settings.Depth = 4;
      break;
  }
  LabSession session(settings);
  for (int i = 0; i < 200; ++i) session.Step();
  return session;
}

void BM_LabFabricFrame(benchmark::State& state) {
  const LabSession session = BusyFabric(static_cast<int>(state.range(0)));
  QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
  const NetworkLayout layout(session.Settings(), kArea);
  const QFont font;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    image.fill(Qt::white);
    QPainter painter(&image);
    banyan::ui::PaintPicture(painter, banyan::lab::NetworkPicture(session, layout), font);
  }
}
BENCHMARK(BM_LabFabricFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The floor of the same frames: the picture's own primitives, taken out of
// it before the clock starts and drawn with plain QPainter calls, smoothed
// where the picture asks for it.
void BM_LabFabricFrameFloor(benchmark::State& state) {
  const LabSession session = BusyFabric(static_cast<int>(state.range(0)));
  QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
  const NetworkLayout layout(session.Settings(), kArea);
  Primitives p;
  for (const banyan::draw::Operation& operation :
       banyan::lab::NetworkPicture(session, layout).Operations) {
    if (const auto* line = std::get_if<banyan::draw::Line>(&operation)) {
      QPen pen(ToQt(line->Stroke), line->Width);
      if (line->Style == banyan::draw::Dash::Dotted) pen.setStyle(Qt::DotLine);
      p.lines.emplace_back(QLineF(line->From.X, line->From.Y, line->To.X, line->To.Y), pen);
    } else if (const auto* box = std::get_if<banyan::draw::StrokeBox>(&operation)) {
      p.boxes.emplace_back(ToQt(box->Area), QPen(ToQt(box->Stroke), box->Width),
                           box->Filled ? QBrush(ToQt(box->Fill)) : QBrush(Qt::NoBrush));
    } else if (const auto* fill = std::get_if<banyan::draw::FillBox>(&operation)) {
      p.marks.emplace_back(ToQt(fill->Area), ToQt(fill->Fill));
    } else if (const auto* text = std::get_if<banyan::draw::Text>(&operation)) {
      p.texts.emplace_back(QRectF(text->At.X - 40, text->At.Y - 8, 80, 16),
                           QString::fromStdString(text->Value));
    }
  }
  QFont font;
  font.setPixelSize(static_cast<int>(layout.FontPixels()));
  for (auto _ : state) PaintFloor(image, p, font);  // NOLINT(clang-analyzer-deadcode.DeadStores)
}
BENCHMARK(BM_LabFabricFrameFloor)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Cycles per second of the session as the window runs it, every element
// observed for the picture, at 8x8 and 64x64 under load 0.9.
void BM_LabCycles(benchmark::State& state) {
  LabSession session = BusyNetwork(static_cast<int>(state.range(0)));
  // The loop variable only drives the iterations.
  for (auto _ : state) session.Step();  // NOLINT(clang-analyzer-deadcode.DeadStores)
  state.counters["cycles_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabCycles)->Arg(3)->Arg(6);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QApplication application(argc, argv);
  banyan::ui::ConfigureLook();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
