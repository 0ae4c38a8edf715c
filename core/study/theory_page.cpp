/*
 * Builds the theory page in two independent halves: a chart of saturation throughput against
 * network size, and a Markdown table that holds measured results against published ones.
 * SaturationChart runs its own simulations at full load and lays the formulas' curves over them.
 * MakeTheoryPage runs nothing: it takes rows and measurements already made, judges each pair with
 * LiesWithin and writes the table, the tally and the notes. The halves meet only in the chart's
 * name, which the page puts into its image link.
 */
#include "core/study/theory_page.h"

#include <cmath>
#include <cstdio>

#include "core/fabrics/crossbar.h"

namespace banyan::loadtool {
namespace {

using load::FabricKind;
using load::StudySettings;

// A half-width is NaN when fewer than two batches stand behind it, and printf may spell that "nan"
// or "-nan" by platform, so the word is fixed here.
std::string Fixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One measured curve. Radix decides how many bits of the port number a stage consumes, and so
// which sizes the curve can have; Name becomes the name of its series.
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
// Four ports, and also one whole stage of 4x4 elements: starting from an even number of bits keeps
// every size of the radix-4 curve a whole number of stages.
constexpr int kSmallestBits = 2;
}  // namespace

// Makes one run per fabric and size, each at the single load 1.0. With largestBits below
// kSmallestBits no run is made and every series stays empty.
ChartPage SaturationChart(std::uint64_t cycles, unsigned threads, int largestBits) {
  ChartPanel panel;
  panel.Title = "Throughput at full load against the size of the network (uniform traffic)";
  panel.XTitle = "log2 N, for N x N ports";
  panel.YTitle = "Packets per output per cycle";
  panel.XMin = kSmallestBits;
  panel.XMax = largestBits;
  panel.WholeX = true;
  int style = 0;
  for (const Fabric& fabric : kFabrics) {
    ChartSeries series;
    series.Name = fabric.Name;
    series.Style = style++;
    // A 4x4 element routes by two bits, so that curve has a point only at every other size: 6 bits
    // make 3 stages, 4^3 = 64 ports, while a radix-2 fabric takes 6 stages for the same 64.
    const int digitBits = fabric.Radix == 4 ? 2 : 1;
    for (int bits = kSmallestBits; bits <= largestBits; bits += digitBits) {
      StudySettings settings;
      settings.Fabric = fabric.Kind;
      settings.Radix = fabric.Radix;
      settings.Stages = bits / digitBits;
      settings.Depth = fabric.Depth;
      settings.Cycles = cycles;
      settings.Simulator = load::Engine::Fast;
      // One load goes in, so the front is the whole result.
      const auto r = load::RunStudy(settings, {1.0}, threads).front();
      // The point carries its interval's ends, not the half-width: 0.40 with 0.01 gives 0.39 and
      // 0.41.
      series.Points.push_back({static_cast<double>(bits), r.Throughput,
                               r.Throughput - r.ThroughputCi95, r.Throughput + r.ThroughputCi95});
    }
    panel.Series.push_back(series);
  }
  // Adds a curve computed from a formula of log2 N, with no interval. It writes into the panel by
  // reference, so each call must come before the panel is copied into the page.
  const auto theory = [&](const std::string& name, int dashes, auto figure) {
    ChartSeries series;
    series.Name = name;
    series.Kind = LineKind::Theory;
    series.Style = dashes;
    for (int bits = kSmallestBits; bits <= largestBits; ++bits) {
      series.Points.push_back({static_cast<double>(bits), figure(bits)});
    }
    panel.Series.push_back(series);
  };
  // With 2x2 elements the stages equal the bits. At 2 bits the recurrence gives 1 - (1 - 1/2)^2 =
  // 0.75, then 1 - (1 - 0.375)^2 = 0.6094.
  theory("Patel, 2x2, no buffer", 0, [](int bits) { return load::PatelThroughput(bits, 1.0); });
  theory("crossbar, no buffer: 1 - (1 - 1/N)^N", -1,
         [](int bits) { return load::CrossbarThroughput(bits, 1.0); });
  theory("input queues, N to infinity: 2 - sqrt 2", 1, [](int) { return 2.0 - std::sqrt(2.0); });
  theory("output queues: everything", 2, [](int) { return 1.0; });
  ChartPage page;
  page.Title = "Switch fabrics side by side, " + std::to_string(cycles) + " cycles per point";
  page.Panels.push_back(panel);
  return page;
}

// Decides as the table in MakeTheoryPage does, in other words; a change to one verdict belongs in
// both.
std::string RowVerdict(const load::TheoryRow& row, const load::TheoryMeasurement& measured) {
  if (!row.Checked) return "beside";
  return load::LiesWithin(row, measured) ? "within" : "OUTSIDE";
}

// Rows and measurements are paired by index without a check, so `measured` needs an entry for each
// row, in the same order. `cycles` is only printed and must be the count the rows were run with.
TheoryPage MakeTheoryPage(const std::vector<load::TheoryRow>& rows,
                          const std::vector<load::TheoryMeasurement>& measured,
                          std::uint64_t cycles, const std::string& chartName) {
  TheoryPage result;
  // The ten batches and the seed are fixed text, not read from the rows' settings.
  result.Markdown =
      "# The theory, reproduced\n\n"
      "Every classic result below is measured by `banyan-load`'s own fabrics, " +
      std::to_string(cycles) +
      " measured cycles a row in ten batches after warm-ups that last until the delays settle, "
      "seed 1. A row holds when the theory lies within the measurement's 95% interval. "
      "Remake this page and its chart with `bash scripts/theory.sh`.\n\n"
      "| result | source | theory | measured | ± 95% | within |\n|---|---|---|---|---|---|\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const load::TheoryRow& row = rows[i];
    const load::TheoryMeasurement& m = measured[i];
    // An exact row has half-width 0 and must match to 1e-12; a NaN half-width makes the comparison
    // false, so a checked row then reads "**no**".
    const bool within = load::LiesWithin(row, m);
    result.Checked += row.Checked ? 1 : 0;
    result.Held += row.Checked && within ? 1 : 0;
    // An unchecked row reads "beside" even if its figure happens to lie within the interval, and
    // it enters neither tally.
    const std::string verdict = !row.Checked ? "beside" : within ? "yes" : "**no**";
    result.Markdown += "| " + row.Result + " | " + row.Source + " | " + row.Claim + " | " +
                       Fixed(m.Value, 4) + " | " + Fixed(m.HalfWidth, 4) + " | " + verdict + " |\n";
  }
  // The rows left over are the unchecked ones: of 5 rows with 4 checked, 1 remains and takes the
  // singular "shows". The notes below are fixed prose about the rows TheoryRows makes, so changing
  // those rows means rereading them.
  result.Markdown +=
      "\n" + std::to_string(result.Held) + " of " + std::to_string(result.Checked) +
      " rows lie within their intervals; " +
      std::to_string(static_cast<int>(rows.size()) - result.Checked) +
      (static_cast<int>(rows.size()) - result.Checked == 1
           ? " shows a published figure, or one of another model, beside the measurement.\n\n"
           : " show a published figure, or one of another model, beside the measurement.\n\n") +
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
      std::to_string(load::Crossbar::kOutputQueue) +
      " packets each, far more than they reach below full load.\n"
      "- The rearrangeable networks are routed cycle by cycle: the packets at the heads of the "
      "inputs contend for the outputs as at the crossbar, and the winners, a partial "
      "permutation, are routed by the Benes network's looping algorithm or by colouring the "
      "edges of the Clos network's switch multigraph (one colour a middle switch); every "
      "route is then followed through the network as set, and a packet leaving at another "
      "output, or two sharing a link, is a conflict. The permutation counts try every "
      "permutation of 8 ports; the Clos calls are made and cleared at random, as likely, each "
      "on the lowest middle switch free at both its ends, and a blocked call is not made.\n"
      "- The Batcher-banyan front end sorts the packets at the heads of the inputs by "
      "destination; of those that share one, one goes (as a crossbar's arbiter chooses) and "
      "the others wait at their inputs, or are lost without buffers.\n\n"
      "![Throughput at full load against the size of every fabric](" +
      chartName + ")\n";
  return result;
}

}  // namespace banyan::loadtool
