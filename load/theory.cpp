/*
 * Sets known throughput and waiting figures beside the simulator's own. TheoryRows builds the
 * rows, each with a claim, its source, the settings to run, the load and the expected value;
 * MeasureRow runs one row as a study of a single load; LiesWithin compares the outcome with the
 * expectation, using the measured half-width as the yardstick. The claim's text, the settings and
 * the expected value of a row are written separately, so a change to one must be carried to the
 * others.
 */
#include "load/theory.h"

#include <cmath>
#include <cstdio>

namespace banyan::load {
namespace {

// The common settings of the rows; wiring, traffic pattern and priority keep their defaults unless
// a row changes them afterwards. A depth of 0 means unbuffered, yet Depth is still set to at least
// 1.
StudySettings Network(FabricKind fabric, int stages, int radix, int depth, std::uint64_t cycles,
                      std::uint64_t warmup) {
  StudySettings settings;
  settings.Fabric = fabric;
  settings.Stages = stages;
  settings.Radix = radix;
  settings.Buffer = depth == 0 ? Buffering::None : Buffering::Single;
  settings.Depth = std::max(depth, 1);
  settings.Cycles = cycles;
  settings.Warmup = warmup;
  settings.ExtendWarmup = true;
  settings.MaxWarmup = kDefaultMaxWarmup;
  settings.Simulator = Engine::Fast;  // where it applies
  return settings;
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

std::vector<TheoryRow> TheoryRows(std::uint64_t cycles, std::uint64_t warmup) {
  std::vector<TheoryRow> rows;
  const std::string patel = "Patel 1981, unbuffered delta networks";
  const std::string khm = "Karol, Hluchyj, Morgan 1987";
  for (const auto& [stages, radix] :
       std::vector<std::pair<int, int>>{{3, 2}, {10, 2}, {3, 4}, {3, 8}}) {
    const std::string k = std::to_string(radix);
    // Rounded rather than cut, as pow works in floating point and a result just under 512 would
    // otherwise become 511. The four cases have 8, 1024, 64 and 512 ports.
    const auto ports = static_cast<long>(std::lround(std::pow(radix, stages)));
    std::string result = "unbuffered banyan of ";
    result += k;
    result += "x";
    result += k;
    result += " elements, " + std::to_string(ports) + " ports, full load";
    // The text and the expected value come from the same call, so the printed figure is the one
    // compared, rounded to four places.
    rows.push_back(
        {result, patel,
         "q_s = 1 - (1 - q_{s-1}/k)^k, q_0 = 1: " + Fixed(PatelThroughput(stages, 1.0, radix)),
         Network(FabricKind::Banyan, stages, radix, 0, cycles, warmup), 1.0,
         TheoryRow::Figure::Throughput, PatelThroughput(stages, 1.0, radix)});
  }
  // Only the wiring differs between these three rows; they share one expected value, for 2^6 = 64
  // ports.
  for (const Wiring wiring : {Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    const char* name = wiring == Wiring::Omega      ? "omega"
                       : wiring == Wiring::Baseline ? "baseline"
                                                    : "butterfly";
    TheoryRow row{std::string(name) + " wiring carries what the banyan does: unbuffered, 64 ports",
                  patel + ": every delta network alike",
                  "q_6 for k = 2: " + Fixed(PatelThroughput(6, 1.0)),
                  Network(FabricKind::Banyan, 6, 2, 0, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  PatelThroughput(6, 1.0)};
    row.Settings.Wires = wiring;
    rows.push_back(row);
  }
  {
    // Unlike the rows above, this one runs with buffers of depth 1. The expected value is exactly
    // 1, so any refusal or gap in the flow counts against it.
    TheoryRow row{"the identity permutation passes the omega network in full, 64 ports",
                  "Lawrie 1975, omega networks",
                  "throughput 1",
                  Network(FabricKind::Banyan, 6, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  1.0};
    row.Settings.Wires = Wiring::Omega;
    row.Settings.Pattern = {TrafficKind::Identity, 0.0};
    rows.push_back(row);
  }
  // Six stages of radix 2 stand for N = 64 here too: 1 - (63/64)^64 is about 0.635.
  rows.push_back({"unbuffered crossbar, 64 ports, full load", "the crossbar's own arithmetic",
                  "1 - (1 - 1/N)^N: " + Fixed(CrossbarThroughput(6, 1.0)),
                  Network(FabricKind::Crossbar, 6, 2, 0, cycles, warmup), 1.0,
                  TheoryRow::Figure::Throughput, CrossbarThroughput(6, 1.0)});
  // Head-of-line blocking: the saturation throughput of input queues, with
  // the askers of an output chosen among at random (Table I of the paper).
  for (const auto& [stages, figure] :
       std::vector<std::pair<int, double>>{{2, 0.6553}, {3, 0.6184}, {12, 2.0 - std::sqrt(2.0)}}) {
    // The stages give 4, 8 and 4096 ports. The last row is held against the limit for endlessly
    // many ports, 2 - sqrt 2 or about 0.5858, so 4096 has to be large enough for the difference
    // not to matter.
    const std::string ports = std::to_string(1 << stages);
    TheoryRow row{"input-queued crossbar saturates, " + ports + " ports",
                  khm + (stages == 12 ? ", N to infinity" : ", Table I"),
                  stages == 12 ? "2 - sqrt 2: " + Fixed(figure) : Fixed(figure),
                  Network(FabricKind::CrossbarInput, stages, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  figure};
    // Has to be set by hand, as the figures hold for a random choice and not for a rotating
    // priority.
    row.Settings.Priority = Contention::Random;
    rows.push_back(row);
  }
  // Expects the load itself, which holds only while the queues keep up and next to nothing is
  // lost; 16 ports are four stages of radix 2.
  rows.push_back({"output-queued crossbar carries the offered load, 16 ports at 0.9", khm,
                  "throughput = p: 0.9000",
                  Network(FabricKind::CrossbarOutput, 4, 2, 0, cycles, warmup), 0.9,
                  TheoryRow::Figure::Throughput, 0.9});
  {
    const double n = 16;
    const double p = 0.8;
    // Both are doubles, so (n - 1) / n is 0.9375 and not an integer 0. The wait is 0.9375 * 0.8 /
    // 0.4 = 1.875 cycles. n must match the four stages below, and p is also the row's load; at p =
    // 1 the formula would divide by zero.
    const double wait = (n - 1) / n * p / (2 * (1 - p));
    rows.push_back({"output-queued crossbar: mean wait, 16 ports at 0.8", khm,
                    "W = (N-1)/N * p / (2(1-p)): " + Fixed(wait),
                    Network(FabricKind::CrossbarOutput, 4, 2, 0, cycles, warmup), p,
                    TheoryRow::Figure::MeanWait, wait});
  }
  {
    TheoryRow row{"Batcher-banyan passes a permutation in full, 64 ports",
                  "Batcher 1968; Huang and Knauer 1984, Starlite",
                  "throughput 1",
                  Network(FabricKind::BatcherBanyan, 6, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  1.0};
    // In a permutation no two inputs share a destination, so the sorter finds no losers and every
    // head can go.
    row.Settings.Pattern = {TrafficKind::Permutation, 0.0};
    rows.push_back(row);
  }
  return rows;
}

TheoryMeasurement MeasureRow(const TheoryRow& row, unsigned threads) {
  // One load gives one point, the front of the results.
  const LoadPointResult r = RunStudy(row.Settings, {row.Load}, threads).front();
  if (row.Measured == TheoryRow::Figure::MeanWait) {
    // The study measures the whole delay, the formula only the waiting, so the cycles a packet
    // needs without waiting are taken off. Were TransitStages 1, a mean delay of 3.875 would be a
    // wait of 1.875. Taking off a constant leaves the confidence interval as wide as it was.
    return {r.DelayMean - (TransitStages(row.Settings) + 1), r.DelayCi95};
  }
  return {r.Throughput, r.ThroughputCi95};
}

bool LiesWithin(const TheoryRow& row, const TheoryMeasurement& measured, double halfWidths) {
  // A figure met exactly (a permutation passing in full) has no spread at all.
  return std::abs(measured.Value - row.Expected) <= halfWidths * measured.HalfWidth + 1e-12;
}

}  // namespace banyan::load
