// banyan-theory: runs every classic result of the theory page and the
// saturation of every fabric against the network's size, and writes the page
// (Markdown) and its chart (SVG or PNG). scripts/theory.sh runs it for
// docs/theory.md.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "core/fabrics/crossbar.h"
#include "core/study/chart_model.h"
#include "core/study/load_study.h"
#include "core/study/report.h"
#include "core/study/theory.h"
#include "tools/load/plot.h"

namespace {

using banyan::load::FabricKind;
using banyan::load::StudySettings;
using banyan::loadtool::ChartPage;
using banyan::loadtool::ChartPanel;
using banyan::loadtool::ChartPoint;
using banyan::loadtool::ChartSeries;
using banyan::loadtool::LineKind;

// Used for the figures of the page and of the progress lines: 0.585786 with 4 decimals gives
// "0.5858", and a NaN gives "nan".
std::string Fixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The settings that tell one measured curve from another. Name becomes the name of the series; the
// other three are copied into StudySettings for every point of the curve.
struct Fabric {
  const char* Name;
  FabricKind Kind;
  int Radix;
  int Depth;
};

// The fabrics of the chart, at full load, on N = 4 to 4096 ports.
constexpr Fabric kFabrics[] = {
    {"banyan, 2x2, no buffer", FabricKind::Banyan, 2, 0},
    {"banyan, 2x2, single buffer", FabricKind::Banyan, 2, 1},
    {"banyan, 2x2, buffers of 4", FabricKind::Banyan, 2, 4},
    {"banyan, 4x4, no buffer", FabricKind::Banyan, 4, 0},
    {"crossbar, no buffer", FabricKind::Crossbar, 2, 0},
    {"input-queued crossbar", FabricKind::CrossbarInput, 2, 1},
    {"output-queued crossbar", FabricKind::CrossbarOutput, 2, 0},
    {"Batcher-banyan, single buffer", FabricKind::BatcherBanyan, 2, 1},
};
// Sizes are counted in address bits: 2 bits are 4 ports and 12 bits are 4096. Both bounds are
// even, so the 4x4 curve, which moves two bits at a time, starts and ends on the same sizes as the
// others.
constexpr int kSmallestBits = 2;
constexpr int kLargestBits = 12;

// Measures every fabric at every size and then lays four theory lines over the curves. Seven
// fabrics have 11 sizes and the 4x4 banyan has 6, so one chart takes 83 studies of `cycles`
// measured cycles each; this is what --chart-cycles scales.
ChartPage SaturationChart(std::uint64_t cycles, unsigned threads) {
  ChartPanel panel;
  panel.Title = "Throughput at full load against the size of the network (uniform traffic)";
  panel.XTitle = "log2 N, for N x N ports";
  panel.YTitle = "Packets per output per cycle";
  panel.XMin = kSmallestBits;
  panel.XMax = kLargestBits;
  panel.WholeX = true;
  int style = 0;
  for (const Fabric& fabric : kFabrics) {
    ChartSeries series;
    series.Name = fabric.Name;
    series.Style = style++;
    // A 4x4 switch settles two address bits per stage and a 2x2 switch one. The value is both the
    // step of the loop and the divisor for the stages, so 4096 ports take 12 / 2 = 6 stages of 4x4
    // or 12 stages of 2x2.
    const int digitBits = fabric.Radix == 4 ? 2 : 1;
    for (int bits = kSmallestBits; bits <= kLargestBits; bits += digitBits) {
      // Fresh settings for each point, so whatever is not set below keeps its default and nothing
      // carries over from the previous size.
      StudySettings settings;
      settings.Fabric = fabric.Kind;
      settings.Radix = fabric.Radix;
      settings.Stages = bits / digitBits;
      settings.Depth = fabric.Depth;
      settings.Cycles = cycles;
      settings.Simulator = banyan::load::Engine::Fast;
      // Full load, 1.0, is the only load asked for, so the first result is the one for this point.
      const auto r = banyan::load::RunStudy(settings, {1.0}, threads).front();
      // After the position and the throughput come the two ends of the 95% interval: 0.58 with a
      // half-width of 0.01 runs from 0.57 to 0.59.
      series.Points.push_back({static_cast<double>(bits), r.Throughput,
                               r.Throughput - r.ThroughputCi95, r.Throughput + r.ThroughputCi95});
    }
    panel.Series.push_back(series);
  }
  // Adds one calculated line. `figure` gets the size in bits and returns the throughput; the two
  // constant lines below ignore the size and come out flat. These points carry no interval, since
  // nothing is measured.
  const auto theory = [&](const std::string& name, int dashes, auto figure) {
    ChartSeries series;
    series.Name = name;
    series.Kind = LineKind::Theory;
    series.Style = dashes;
    for (int bits = kSmallestBits; bits <= kLargestBits; ++bits) {
      series.Points.push_back({static_cast<double>(bits), figure(bits)});
    }
    panel.Series.push_back(series);
  };
  theory("Patel, 2x2, no buffer", 0,
         [](int bits) { return banyan::load::PatelThroughput(bits, 1.0); });
  theory("crossbar, no buffer: 1 - (1 - 1/N)^N", -1,
         [](int bits) { return banyan::load::CrossbarThroughput(bits, 1.0); });
  // About 0.5858, the limit for endless N, so the measured curve of the input queues can be
  // compared with it only towards the large sizes.
  theory("input queues, N to infinity: 2 - sqrt 2", 1, [](int) { return 2.0 - std::sqrt(2.0); });
  theory("output queues: everything", 2, [](int) { return 1.0; });
  ChartPage page;
  page.Title = "Switch fabrics side by side, " + std::to_string(cycles) + " cycles per point";
  page.Panels.push_back(panel);
  return page;
}

// Measures the rows, composes the page in memory, writes the chart and writes the page last.
// Returns 0 when every checked row holds, 3 when one does not, and 1 when a file cannot be
// written; a rejected command line ends with the code CLI11 gives.
int Run(int argc, char** argv) {
  CLI::App app{"Reproduces the classic results of switching theory on banyan-load's fabrics.",
               "banyan-theory"};
  std::uint64_t cycles = 100'000;
  std::uint64_t chartCycles = 20'000;
  std::string markdown = "docs/theory.md";
  std::string chart = "docs/theory.svg";
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  app.add_option("--cycles", cycles, "measured cycles per row")->capture_default_str();
  app.add_option("--chart-cycles", chartCycles, "measured cycles per point of the chart")
      ->capture_default_str();
  app.add_option("--markdown", markdown, "the page to write")->capture_default_str();
  app.add_option("--chart", chart, "the chart to write, .svg or .png")->capture_default_str();
  app.add_option("--threads", threads, "threads")->check(CLI::Range(1U, 4096U));
  // This macro returns from Run itself, on a bad option and also after --help, so nothing is
  // measured or written in those cases.
  CLI11_PARSE(app, argc, argv);

  std::string page =
      "# The theory, reproduced\n\n"
      "Every classic result below is measured by `banyan-load`'s own fabrics, " +
      std::to_string(cycles) +
      " measured cycles a row in ten batches after warm-ups that last until the delays settle, "
      "seed 1. A row holds when the theory lies within the measurement's 95% interval. "
      "Remake this page and its chart with `bash scripts/theory.sh`.\n\n"
      "| result | source | theory | measured | ± 95% | within |\n|---|---|---|---|---|---|\n";
  int held = 0;
  std::size_t checked = 0;
  const std::vector<banyan::load::TheoryRow> rows = banyan::load::TheoryRows(cycles);
  for (const banyan::load::TheoryRow& row : rows) {
    const banyan::load::TheoryMeasurement m = banyan::load::MeasureRow(row, threads);
    const bool within = banyan::load::LiesWithin(row, m);
    // Only checked rows enter either count. An unchecked row is still measured and printed, but
    // its verdict is "beside" whatever its interval says, and it cannot change the exit code.
    checked += row.Checked ? 1 : 0;
    held += row.Checked && within ? 1 : 0;
    const std::string verdict = !row.Checked ? "beside" : within ? "yes" : "**no**";
    page += "| " + row.Result + " | " + row.Source + " | " + row.Claim + " | " + Fixed(m.Value, 4) +
            " | " + Fixed(m.HalfWidth, 4) + " | " + verdict + " |\n";
    // Reported as soon as each row is measured, so a long run shows how far it has come.
    std::fprintf(stderr, "%s: %s, %s\n", row.Result.c_str(), Fixed(m.Value, 4).c_str(),
                 !row.Checked ? "beside"
                 : within     ? "within"
                              : "OUTSIDE");
  }
  // The image link that ends this text keeps only the file name of the chart: "docs/theory.svg"
  // becomes "theory.svg". A name without a slash stays whole, because npos + 1 wraps to 0. The
  // link therefore points beside the page.
  page += "\n" + std::to_string(held) + " of " + std::to_string(checked) +
          " rows lie within their intervals; " + std::to_string(rows.size() - checked) +
          " shows a published figure of another model beside the measurement.\n\n"
          "How the rows are measured:\n\n"
          "- Throughput is read out per output per cycle; the mean wait is the delay from "
          "arrival to read-out less the fewest cycles a packet takes (two through a crossbar: "
          "across in one cycle, read out in the next).\n"
          "- A fixed permutation passes when, unbuffered at full load, not one packet is lost "
          "(1), and blocks when some are (0): each wiring is checked by one permutation it "
          "passes or blocks of each kind, so a wiring built wrongly fails a row.\n"
          "- The Batcher-banyan counts every conflict in the banyan behind its sorter, where "
          "two packets of one pass would use one wire; the design has none.\n"
          "- The hot spot sends a fraction F of every input's packets to output 0 and the rest "
          "uniformly; with that output busy every cycle, input queues carry exactly the bound.\n"
          "- Jenq's figure comes from a model that takes every buffer's state as independent of "
          "the others'; it is shown beside the measurement of the single-buffered banyan under "
          "random priority, not held to it.\n"
          "- The input-queued crossbar's figures are for saturated inputs (offered load 1, so "
          "that an input's FIFO always holds a packet) with the askers of an output chosen "
          "among at random, as in the paper; its limit for N to infinity is measured on 4096 "
          "ports, where the finite size adds less than 0.0001.\n"
          "- The output queues hold up to " +
          std::to_string(banyan::load::Crossbar::kOutputQueue) +
          " packets each, far more than they reach below full load.\n"
          "- The Batcher-banyan front end sorts the packets at the heads of the inputs by "
          "destination; of those that share one, one goes (as a crossbar's arbiter chooses) and "
          "the others wait at their inputs, or are lost without buffers.\n\n"
          "![Throughput at full load against the size of every fabric](" +
          chart.substr(chart.find_last_of('/') + 1) + ")\n";
  std::string error;
  // The studies of the chart run inside this call, when WritePage asks for the page. The lambda
  // may capture by reference because chartCycles and threads outlive the call. If the chart fails,
  // Run returns before it opens the Markdown file, so an older page stays as it was.
  if (!banyan::loadtool::WritePage(
          chart, [&] { return SaturationChart(chartCycles, threads); }, error)) {
    std::fprintf(stderr, "banyan-theory: %s\n", error.c_str());
    return 1;
  }
  std::FILE* file = std::fopen(markdown.c_str(), "w");
  // The result of fclose counts too: the text may still sit in the buffer, and a full disk can
  // show only when it is flushed.
  if (file == nullptr || std::fputs(page.c_str(), file) < 0 || std::fclose(file) != 0) {
    std::fprintf(stderr, "banyan-theory: cannot write %s\n", markdown.c_str());
    return 1;
  }
  // Reached only after both files are written, so status 3 means that the page exists and shows at
  // least one checked row outside its interval.
  return held == static_cast<int>(checked) ? 0 : 3;
}

}  // namespace

// An exception that leaves Run becomes a message and status 1, the same status as for a file that
// cannot be written.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "banyan-theory: %s\n", error.what());
    return 1;
  }
}
