// One full drawing of the scheme into an image, beside a floor that draws the
// same primitives (and a few more) with plain QPainter calls and nothing else.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "model/log.h"
#include "model/messages.h"
#include "model/run.h"
#include "qt/fonts.h"
#include "ui/program.h"
#include "ui/scheme_painter.h"

namespace {

using banyan::Kel;
using banyan::KNt;
using banyan::Scheme;

// The same two strings go to StartRun in Scene and to SchemePainter in BM_DrawScheme, so the
// painter is told of the packets the run really carries; change them here for both.
const std::string kPacketA = "00100001011";
const std::string kPacketB = "10100001000";

// The initial run after one cycle: wires of both colours and two settings.
struct Scene {
  Scene() {
    banyan::StartRun(scheme, banyan::kDesignPanelHeight, {1, kPacketA}, {2, kPacketB}, log);
    banyan::StepRun(scheme, log);
  }
  Scheme scheme;
  banyan::LineLog log;
};

void BM_DrawScheme(benchmark::State& state) {
  // Built once outside the loop, so the run and its step stay out of the timing and every
  // iteration draws the same state.
  Scene scene;
  QImage image(1323, 800, QImage::Format_RGB32);
  const QFont font = banyan::ui::SansFont(13);
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Made and destroyed in each iteration, so beginning and ending a painter is counted here just
    // as it is in BM_DrawFloor.
    QPainter painter(&image);
    banyan::ui::SchemePainter(painter, font, kPacketA, kPacketB)
        .DrawScheme(scene.scheme, banyan::kDesignPanelHeight);
  }
}
BENCHMARK(BM_DrawScheme)->Unit(benchmark::kMicrosecond);

// Everything the floor draws, worked out before the clock starts.
struct Primitives {
  struct Text {
    QRect cell;
    QPoint baseline;
    QString text;
    bool bold;
  };
  std::vector<QRect> boxes;
  std::vector<QLine> dotted;
  std::vector<QLine> wires;
  std::vector<Text> texts;
};

Primitives Collect(const Scheme& scheme, const QFont& font) {
  Primitives p;
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics normal(font);
  const QFontMetrics heavy(bold);
  // Takes the top left corner of a text, while drawText wants its baseline, hence the added
  // ascent: at y = 155 with an ascent of 12 the baseline is 167.
  const auto addText = [&](int x, int y, const QString& text, bool isBold) {
    const QFontMetrics& m = isBold ? heavy : normal;
    p.texts.push_back({QRect(x, y, m.horizontalAdvance(text), m.height()),
                       QPoint(x, y + m.ascent()), text, isBold});
  };
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      const Kel& e = scheme(row, stage);
      // A one-pixel outline covers one pixel more than the rectangle's size, so a W of 40 is
      // stored as 39 and paints 40 pixels across.
      p.boxes.emplace_back(e.X, e.Y, e.W - 1, e.H - 1);
      addText(e.X + 10, e.Y - 17, QString::fromStdString(banyan::ElementLabel(row, stage)), false);
      // The dotted lines join In0 to Out1 and In1 to Out0, each starting at the very point where
      // the input's wire below ends.
      p.dotted.emplace_back(e.In0.X2 + 1, e.In0.Y2, e.Out1.X2 - 1, e.Out1.Y2);
      p.dotted.emplace_back(e.In1.X2 + 1, e.In1.Y2, e.Out0.X2 - 1, e.Out0.Y2);
      for (const KNt* c : {&e.In0, &e.In1}) p.wires.emplace_back(c->X1, c->Y1, c->X2 + 1, c->Y2);
      for (const KNt* c : {&e.Out0, &e.Out1}) p.wires.emplace_back(c->X1, c->Y1, c->X2 - 1, c->Y2);
      addText(e.Out0.X1 - 8, e.Out0.Y1 - 17, QStringLiteral("0"), false);
      addText(e.Out1.X1 - 8, e.Out1.Y1 + 2, QStringLiteral("1"), false);
      // Link is followed only from stages that have a next one, so an element adds six wires
      // before the last stage and four in it.
      if (stage < Scheme::kStages) {
        for (const KNt* c : {&e.Out0, &e.Out1})
          p.wires.emplace_back(c->X1, c->Y1, c->Link->X1, c->Link->Y1);
      }
    }
  }
  addText(20, 155, QStringLiteral("inputs"), true);
  addText(634, 155, QStringLiteral("outputs"), true);
  for (int n = 0; n < Scheme::kPorts; ++n) {
    addText(scheme.Input(n).X1 - 27, scheme.Input(n).Y1 - 8, QString::number(n), true);
    // Every output gets the same three digits, whatever has arrived there, as only the cost of
    // drawing them matters.
    addText(scheme.Output(n).X1 + 18, scheme.Output(n).Y1 - 8, QStringLiteral("000"), true);
  }
  return p;
}

void BM_DrawFloor(benchmark::State& state) {
  Scene scene;
  QImage image(1323, 800, QImage::Format_RGB32);
  QFont font = banyan::ui::SansFont(13);
  QFont bold = font;
  bold.setBold(true);
  const Primitives p = Collect(scene.scheme, font);
  const QPen solid(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
  const QPen dotted(Qt::black, 1, Qt::DotLine, Qt::FlatCap);
  const QPen wide(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::FlatCap);
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    QPainter painter(&image);
    painter.fillRect(60, 165, 800, 600, Qt::white);
    painter.setPen(solid);
    // With this brush drawRect fills each box as well as outlining it.
    painter.setBrush(Qt::white);
    for (const QRect& box : p.boxes) painter.drawRect(box);
    painter.setPen(dotted);
    for (const QLine& line : p.dotted) painter.drawLine(line);
    for (std::size_t i = 0; i < p.wires.size(); ++i) {
      painter.setPen(i % 4 == 0 ? wide : solid);  // a pen chosen per wire, some of them wide
      painter.drawLine(p.wires[i]);
    }
    for (const Primitives::Text& text : p.texts) {
      painter.setFont(text.bold ? bold : font);
      // The cell is whitened before its text is drawn; the other order would erase the text.
      painter.fillRect(text.cell, Qt::white);
      painter.setPen(solid);
      painter.drawText(text.baseline, text.text);
    }
  }
}
BENCHMARK(BM_DrawFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform while being constructed. A value
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt takes its own options out of argc and argv here, so benchmark::Initialize sees what is
  // left.
  const QApplication application(argc, argv);
  banyan::ui::ConfigureApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
