#include "core/study/theory.h"

#include "core/fabrics/fabric_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/fabrics/benes.h"
#include "core/fabrics/clos.h"

namespace banyan::load {
namespace {

StudySettings Network(FabricKind fabric, int stages, int radix, int depth, std::uint64_t cycles,
                      std::uint64_t warmup) {
  StudySettings settings;
  settings.Fabric = fabric;
  settings.Stages = stages;
  settings.Radix = radix;
  settings.Depth = depth;
  settings.Cycles = cycles;
  settings.Warmup = warmup;
  settings.ExtendWarmup = true;
  settings.MaxWarmup = kDefaultMaxWarmup;
  settings.Simulator = Engine::Fast;  // where it applies
  return settings;
}

// How many of the permutations of `ports` ports pass, by `passes`.
template <typename Passes>
double PermutationsPassing(std::uint32_t ports, Passes passes) {
  std::vector<std::uint32_t> permutation(ports);
  std::iota(permutation.begin(), permutation.end(), 0U);
  double passing = 0;
  do {
    passing += passes(permutation) ? 1 : 0;
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  return passing;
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
    const auto ports = static_cast<long>(std::lround(std::pow(radix, stages)));
    std::string result = "unbuffered banyan of ";
    result += k;
    result += "x";
    result += k;
    result += " elements, " + std::to_string(ports) + " ports, full load";
    rows.push_back(
        {result, patel,
         "q_s = 1 - (1 - q_{s-1}/k)^k, q_0 = 1: " + Fixed(PatelThroughput(stages, 1.0, radix)),
         Network(FabricKind::Banyan, stages, radix, 0, cycles, warmup), 1.0,
         TheoryRow::Figure::Throughput, PatelThroughput(stages, 1.0, radix)});
  }
  // Which fixed permutations a wiring passes is a matter of routing: two
  // paths meet in a stage where the digits already routed by of their
  // destinations and the digits not yet used of their inputs agree. The
  // identity passes only the omega network; reversing the digits passes the
  // banyan and the baseline network. Each wiring shows one verdict of each
  // kind, so that a wiring built wrongly, or two swapped, fails a row.
  for (const Wiring wiring : {Wiring::Banyan, Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    const std::string name(WiringName(wiring));
    for (const TrafficKind permutation : {TrafficKind::Identity, TrafficKind::Reversal}) {
      const bool identity = permutation == TrafficKind::Identity;
      const bool passes = identity ? wiring == Wiring::Omega
                                   : wiring == Wiring::Banyan || wiring == Wiring::Baseline;
      TheoryRow row{std::string(identity ? "the identity" : "digit reversal") +
                        (passes ? " passes the " : " blocks the ") + name +
                        " network, unbuffered, 64 ports, full load",
                    identity && wiring == Wiring::Omega ? "Lawrie 1975, omega networks"
                                                        : "a routing argument",
                    passes ? "passes: 1" : "blocks: 0",
                    Network(FabricKind::Banyan, 6, 2, 0, cycles, warmup),
                    1.0,
                    TheoryRow::Figure::Passes,
                    passes ? 1.0 : 0.0};
      row.Settings.Wires = wiring;
      row.Settings.Pattern = {permutation, 0.0};
      rows.push_back(row);
    }
  }
  rows.push_back({"unbuffered crossbar, 64 ports, full load", "the crossbar's own arithmetic",
                  "1 - (1 - 1/N)^N: " + Fixed(CrossbarThroughput(6, 1.0)),
                  Network(FabricKind::Crossbar, 6, 2, 0, cycles, warmup), 1.0,
                  TheoryRow::Figure::Throughput, CrossbarThroughput(6, 1.0)});
  // Head-of-line blocking: the saturation throughput of input queues, with
  // the askers of an output chosen among at random (Table I of the paper).
  for (const auto& [stages, figure] :
       std::vector<std::pair<int, double>>{{2, 0.6553}, {3, 0.6184}, {12, 2.0 - std::sqrt(2.0)}}) {
    const std::string ports = std::to_string(1 << stages);
    TheoryRow row{"input-queued crossbar saturates, " + ports + " ports",
                  khm + (stages == 12 ? ", N to infinity" : ", Table I"),
                  stages == 12 ? "2 - sqrt 2: " + Fixed(figure) : Fixed(figure),
                  Network(FabricKind::CrossbarInput, stages, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  figure};
    row.Settings.Priority = Contention::Random;
    rows.push_back(row);
  }
  {
    // A fraction F of every input's packets to one output: that output
    // carries a packet a cycle at most, so no fabric carries more than
    // 1 / (1 + F (N - 1)) per input; input queues at full load reach it.
    const double hot = 0.25;
    const double ports = 16;
    const double bound = 1 / (1 + hot * (ports - 1));
    TheoryRow row{"a hot spot saturates the input-queued crossbar, 16 ports, F = 0.25",
                  "Pfister and Norton 1985, hot spots",
                  "1 / (1 + F(N-1)): " + Fixed(bound),
                  Network(FabricKind::CrossbarInput, 4, 2, 64, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  bound};
    row.Settings.Priority = Contention::Random;
    row.Settings.Pattern = {TrafficKind::Hotspot, hot};
    rows.push_back(row);
  }
  {
    const double n = 16;
    const double p = 0.8;
    const double wait = (n - 1) / n * p / (2 * (1 - p));
    rows.push_back({"output-queued crossbar: mean wait, 16 ports at 0.8", khm,
                    "W = (N-1)/N * p / (2(1-p)): " + Fixed(wait),
                    Network(FabricKind::CrossbarOutput, 4, 2, 0, cycles, warmup), p,
                    TheoryRow::Figure::MeanWait, wait});
  }
  {
    TheoryRow row{"the banyan behind the Batcher sorter meets no conflict, 64 ports, full load",
                  "Batcher 1968; Huang and Knauer 1984, Starlite",
                  "conflicts: 0",
                  Network(FabricKind::BatcherBanyan, 6, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Conflicts,
                  0.0};
    rows.push_back(row);
  }
  // Virtual output queues, 32 ports, 64 packets a queue: the scheduling
  // papers' results.
  const auto voq = [&](Scheduler scheduler, int speedup = 1) {
    StudySettings settings = Network(FabricKind::CrossbarVoq, 5, 2, 64, cycles, warmup);
    settings.Schedule = scheduler;
    settings.Speedup = speedup;
    return settings;
  };
  {
    const double matched = 1 - std::pow(1 - 1.0 / 32, 32);
    rows.push_back({"PIM of one iteration, every queue full, 32 ports",
                    "Anderson, Owicki, Saxe and Thacker 1993", "1 - (1 - 1/N)^N: " + Fixed(matched),
                    voq(Scheduler::Pim), 1.0, TheoryRow::Figure::Throughput, matched});
  }
  rows.push_back({"iSLIP of one iteration carries uniform traffic, 32 ports at 0.9",
                  "McKeown 1999, iSLIP", "all offered: 0.9000", voq(Scheduler::Islip), 0.9,
                  TheoryRow::Figure::Throughput, 0.9});
  {
    StudySettings settings = voq(Scheduler::Mwm);
    settings.Pattern = {TrafficKind::Diagonal};
    rows.push_back({"maximum-weight matching carries diagonal traffic, 32 ports at 0.9",
                    "McKeown, Mekkittikul, Anantharam and Walrand 1999",
                    "every admissible load: 0.9000", settings, 0.9, TheoryRow::Figure::Throughput,
                    0.9});
  }
  {
    // Speed-up 2 with output queues: a packet's wait is nearly the
    // output-queued crossbar's.
    const double wait = 31.0 / 32 * 0.8 / (2 * 0.2);
    rows.push_back({"iSLIP with a speed-up of 2: mean wait, 32 ports at 0.8",
                    "Chuang, Goel, McKeown and Prabhakar 1999 (output queueing emulated)",
                    "the output-queued crossbar's W = (N-1)/N * p / (2(1-p)): " + Fixed(wait),
                    voq(Scheduler::Islip, 2), 0.8, TheoryRow::Figure::MeanWait, wait});
  }
  {
    TheoryRow row{"RRM's pointers fall into step: it carries less than 0.7 offered, 32 ports",
                  "McKeown 1999, round-robin matching (saturates near 0.63)",
                  "about 0.63 at most",
                  voq(Scheduler::Rrm),
                  0.7,
                  TheoryRow::Figure::Throughput,
                  0.63};
    row.Checked = false;
    rows.push_back(row);
  }
  {
    StudySettings settings = voq(Scheduler::Islip);
    settings.Pattern = {TrafficKind::Diagonal};
    TheoryRow row{"iSLIP falls short under diagonal traffic, 32 ports at 0.9",
                  "McKeown 1999; Shah 2002 (not all admissible loads)",
                  "below 0.9",
                  settings,
                  0.9,
                  TheoryRow::Figure::Throughput,
                  0.9};
    row.Checked = false;
    rows.push_back(row);
  }
  {
    // McKeown's figure of iSLIP under bursty traffic: the delay grows with
    // the burst. Shown beside: bursts of 16 at 0.5, whose wait the figure
    // puts far above single packets' (a few cycles at this load).
    StudySettings settings = voq(Scheduler::Islip);
    settings.Pattern = {TrafficKind::Bursty};
    settings.Pattern.BurstLength = 16;
    TheoryRow row{"iSLIP under bursts of 16 packets: mean wait, 32 ports at 0.5",
                  "McKeown 1999, iSLIP under bursty traffic (the delay grows with the burst)",
                  "far above the few cycles of single packets",
                  settings,
                  0.5,
                  TheoryRow::Figure::MeanWait,
                  0};
    row.Checked = false;
    rows.push_back(row);
  }
  // The rearrangeable networks: what a banyan cannot do.
  const std::string benes = "Benes 1965; Opferman and Tsao-Wu 1971, the looping algorithm";
  {
    TheoryRow row{
        "every permutation of 8 ports passes the Benes network, each as the looping "
        "algorithm sets it",
        benes,
        "8! = 40320 of 40320",
        {},
        0,
        TheoryRow::Figure::Count,
        40320};
    row.Count = [] {
      return PermutationsPassing(8, [](const std::vector<std::uint32_t>& permutation) {
        const BenesSetting setting = RouteBenes(permutation);
        for (std::uint32_t input = 0; input < permutation.size(); ++input) {
          if (BenesOutput(setting, input) != permutation[input]) return false;
        }
        return true;
      });
    };
    rows.push_back(row);
  }
  {
    TheoryRow row{"of the 40320 permutations of 8 ports the banyan passes 4096 at once",
                  "a counting argument: 12 elements, 2^12 settings, each its own permutation",
                  "2^12 = 4096",
                  {},
                  0,
                  TheoryRow::Figure::Count,
                  4096};
    row.Count = [] {
      const DigitWiring banyan(Wiring::Banyan, 2, 3);
      return PermutationsPassing(8, [&](const std::vector<std::uint32_t>& permutation) {
        return !FirstMeeting(banyan, permutation).has_value();
      });
    };
    rows.push_back(row);
  }
  {
    TheoryRow row{
        "the Benes network carries what the unbuffered crossbar does, 64 ports, full load",
        benes + " (the outputs' contention is the crossbar's)",
        "1 - (1 - 1/N)^N: " + Fixed(CrossbarThroughput(6, 1.0)),
        Network(FabricKind::Benes, 6, 2, 0, cycles, warmup),
        1.0,
        TheoryRow::Figure::Throughput,
        CrossbarThroughput(6, 1.0)};
    rows.push_back(row);
  }
  for (const FabricKind fabric : {FabricKind::Benes, FabricKind::Clos}) {
    const bool clos = fabric == FabricKind::Clos;
    TheoryRow row{clos ? "a random permutation each cycle passes the Clos network C(4,4,16) "
                         "(m = n), 64 ports, full load"
                       : "a random permutation each cycle passes the Benes network, 64 ports, "
                         "full load",
                  clos ? "Slepian 1952, Duguid 1959; Konig 1916, edge colouring" : benes,
                  "passes: 1",
                  Network(fabric, 6, 2, 0, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Passes,
                  1.0};
    row.Settings.Pattern = {TrafficKind::Permutation};
    row.Settings.Clos = {4, 4, 16};
    rows.push_back(row);
  }
  rows.push_back({"the Benes network's routes meet no conflict, 256 ports, full load", benes,
                  "conflicts: 0", Network(FabricKind::Benes, 8, 2, 1, cycles, warmup), 1.0,
                  TheoryRow::Figure::Conflicts, 0.0});
  {
    // Calls set up and cleared at random, each on the lowest middle switch
    // free at both its ends: 100,000 steps, about half of them set-ups.
    const ClosShape strict{7, 4, 8};
    TheoryRow row{
        "C(7,4,8), m = 2n - 1: in 100000 random steps of calls set up and cleared, no call blocks",
        "Clos 1953, strictly non-blocking",
        "blocked: 0",
        {},
        0,
        TheoryRow::Figure::Count,
        0};
    row.Count = [strict] { return static_cast<double>(BlockedCalls(strict, 1, 100'000)); };
    rows.push_back(row);
    ClosShape fewer = strict;
    fewer.Middle = 6;
    TheoryRow blocks{"C(6,4,8), m = 2n - 2: some of the same random calls block",
                     "Clos 1953 (the bound is tight)",
                     "blocks: 1",
                     {},
                     0,
                     TheoryRow::Figure::Count,
                     1};
    blocks.Count = [fewer] { return BlockedCalls(fewer, 1, 100'000) > 0 ? 1.0 : 0.0; };
    rows.push_back(blocks);
  }
  {
    // Counted from the network the looping algorithm sets.
    constexpr std::uint32_t kPorts = 1024;
    TheoryRow row{
        "the Benes network of 1024 ports has N log2 N - N/2 elements; the crossbar "
        "N^2 = 1048576 crosspoints",
        "Benes 1965",
        "N log2 N - N/2 = 9728",
        {},
        0,
        TheoryRow::Figure::Count,
        kPorts * 10.0 - kPorts / 2.0};
    row.Count = [] {
      std::vector<std::uint32_t> identity(kPorts);
      std::iota(identity.begin(), identity.end(), 0U);
      double elements = 0;
      for (const std::vector<bool>& stage : RouteBenes(identity)) {
        elements += static_cast<double>(stage.size());
      }
      return elements;
    };
    rows.push_back(row);
  }
  {
    // Jenq's two-state Markov model takes each buffer's state as independent
    // of the others', a simplification later work found optimistic; here the
    // states are what the network makes them. His "about 45 percent per input
    // link" is shown beside the measurement, not held to it.
    TheoryRow row{"single-buffered banyan of 2x2 elements saturates, 1024 ports",
                  "Jenq 1983, single-buffered banyan (another model)",
                  "about 0.45",
                  Network(FabricKind::Banyan, 10, 2, 1, cycles, warmup),
                  1.0,
                  TheoryRow::Figure::Throughput,
                  0.45};
    row.Settings.Priority = Contention::Random;
    row.Checked = false;
    rows.push_back(row);
  }
  return rows;
}

TheoryMeasurement MeasureRow(const TheoryRow& row, unsigned threads) {
  if (row.Measured == TheoryRow::Figure::Count) return {row.Count(), 0.0};
  const LoadPointResult r = RunStudy(row.Settings, {row.Load}, threads).front();
  switch (row.Measured) {
    case TheoryRow::Figure::MeanWait:
      return {r.DelayMean - (TransitStages(row.Settings) + 1), r.DelayCi95};
    case TheoryRow::Figure::Passes:
      return {r.Total.Dropped == 0 && r.Total.Refused == 0 && r.Total.ReadOut > 0 ? 1.0 : 0.0, 0.0};
    case TheoryRow::Figure::Conflicts:
      return {static_cast<double>(r.Total.ForbiddenConflicts), 0.0};
    case TheoryRow::Figure::Count:
    case TheoryRow::Figure::Throughput:
      break;
  }
  return {r.Throughput, r.ThroughputCi95};
}

bool LiesWithin(const TheoryRow& row, const TheoryMeasurement& measured, double halfWidths) {
  // A figure met exactly (a permutation passing in full) has no spread at all.
  return std::abs(measured.Value - row.Expected) <= halfWidths * measured.HalfWidth + 1e-12;
}

}  // namespace banyan::load
