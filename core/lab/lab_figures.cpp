/*
 * Turns a lab session's settings and counters into what a surface shows or saves: figure lines, a
 * slide caption, CSV text, theory values and verdicts on placed permutations. The functions keep
 * no state of their own and take the session and settings as constant references, so they can be
 * called in whatever order suits the surface. Text templates go through Fill and numbers through
 * Fixed, while TheoryLines and DelayQuantile feed both the figure lines and the CSV, which
 * therefore agree on the same session. The remaining functions pick a chart's tick step, decide
 * whether events are logged, and build a ready-made permutation and look for its first conflict.
 */
#include "core/lab/lab_figures.h"

#include "core/fabrics/benes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/fabrics/fabric_table.h"
#include "core/lab/cycle_log.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

// Rounds to the given number of decimals. snprintf cuts a text longer than the buffer instead of
// writing past it, and the decimal point is the current C locale's.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Takes a fraction, not a percentage: 0.125 gives "12.5 %".
std::string Percent(double fraction) {
  return Fixed(100.0 * fraction, 1) + " %";
}

}  // namespace

// Row and stage are printed as they are given, so a caller holding indices from zero adds the one
// itself.
std::string ElementName(int row, int stage, int stages) {
  if (stages < 10) return ElementLabel(row, stage);
  return Fill(texts::kElementRowStage, {std::to_string(row), std::to_string(stage)});
}

// Makes a single pass and never rescans what it inserted, so a value that itself contains "%1"
// stays as it is. Placeholders have one digit: "%10" is read as "%1" followed by a zero.
std::string Fill(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(text[i + 1] - '1');
      // A placeholder with no value falls through and is copied literally, as is a percent sign at
      // the end of the text or before anything but 1 to 9.
      if (index < values.size()) {
        out += values[index];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string WithoutMnemonic(std::string_view label) {
  std::string out;
  for (const char c : label) {
    if (c != '&') out += c;
  }
  return out;
}

std::string SlideCaption(const LabSession& session) {
  std::string caption = Fill(texts::kFigureNetwork,
                             {std::to_string(session.Ports()), std::to_string(session.Cycle())});
  // Each setting that applies, as its control names and shows it.
  const char* separator = ". ";
  // The caption follows the order of kControls, so reordering that array reorders the captions
  // too.
  for (const Control control : kControls) {
    const ControlView view = ViewOf(control, session.Settings());
    if (!view.Applies || !view.Enabled) continue;
    std::string label(ShapeOf(control).Label);
    label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
    // The label's own colon goes, since one is added below for every setting alike.
    if (!label.empty() && label.back() == ':') label.pop_back();
    std::string value;
    // A list's view holds the item's number, so its words are looked up among the items. ItemsOf
    // also lists a chosen depth that is not among those offered, which lets such a depth find its
    // label here. With no match the value stays empty.
    if (IsList(control)) {
      for (const ControlItem& item : ItemsOf(control, session.Settings())) {
        if (item.Value == static_cast<int>(view.Value)) value = item.Label;
      }
    } else {
      value = Fixed(view.Value, view.Decimals);
    }
    caption.append(separator).append(label).append(": ").append(value);
    separator = "; ";
  }
  return caption;
}

// The order of the lines is the order shown. Some appear only when they have something to say, so
// a reader of the result cannot count on a fixed index for a figure.
std::vector<std::string> FigureLines(const LabSession& session) {
  const load::Counters& c = session.Count();
  const LabSettings& settings = session.Settings();
  const load::MeanAndHalfWidth throughput = session.Throughput();
  const auto n = [](std::uint64_t value) { return std::to_string(value); };
  std::vector<std::string> lines;
  lines.push_back(Fill(texts::kFigureNetwork, {n(session.Ports()), n(c.Cycles)}));
  // What the rearrangeable networks cost beside the crossbar's N^2.
  const std::uint64_t squared = std::uint64_t{session.Ports()} * session.Ports();
  if (settings.Fabric == load::FabricKind::Benes) {
    // Each stage has half as many elements as there are ports, and each 2 x 2 element counts as 4
    // crosspoints. With 8 ports and 5 stages that is 20 elements and 80 crosspoints, against the
    // crossbar's 64.
    const std::uint64_t elements =
        static_cast<std::uint64_t>(load::BenesStages(session.Ports())) * (session.Ports() / 2);
    lines.push_back(Fill(texts::kFigureBenesSize, {n(elements), n(4 * elements), n(squared)}));
  } else if (settings.Fabric == load::FabricKind::Clos) {
    // The shape is read from the applied settings, which are what runs, not from the raw choice.
    // If Applied returns by value, binding the reference to its member keeps the whole temporary
    // alive to the end of this block.
    const load::ClosShape& clos = Applied(settings).Clos;
    lines.push_back(Fill(
        texts::kFigureClosSize,
        {n(static_cast<std::uint64_t>(clos.Middle)), n(static_cast<std::uint64_t>(clos.PerSwitch)),
         n(static_cast<std::uint64_t>(clos.Switches)), n(clos.Crosspoints()), n(squared)}));
    lines.emplace_back(clos.StrictlyNonBlocking() ? texts::kFigureClosStrict
                                                  : texts::kFigureClosRearrangeable);
  }
  lines.push_back(Fill(texts::kFigureOffered, {n(c.Offered)}));
  lines.push_back(Fill(texts::kFigureRefused, {n(c.Refused)}));
  lines.push_back(Fill(texts::kFigureAccepted, {n(c.Accepted)}));
  lines.push_back(Fill(texts::kFigureDropped, {n(c.Dropped)}));
  // The breakdown is left out when nothing was lost or when a single stage would only repeat the
  // total. Stages are numbered from 1, as in "1: 5, 2: 0".
  if (c.Dropped > 0 && session.LostPerStage().size() > 1) {
    std::string stages;
    for (std::size_t s = 0; s < session.LostPerStage().size(); ++s) {
      if (!stages.empty()) stages += ", ";
      stages += n(s + 1) + ": " + n(session.LostPerStage()[s]);
    }
    lines.push_back(Fill(texts::kFigureLostPerStage, {stages}));
  }
  lines.push_back(Fill(texts::kFigureReadOut, {n(c.ReadOut)}));
  // The mean and its half-width are tested apart, because a mean can be known while its interval
  // is not; the figure then stands without the plus-minus part.
  std::string carried =
      std::isnan(throughput.Mean) ? std::string(texts::kNoValue) : Fixed(throughput.Mean, 4);
  if (!std::isnan(throughput.HalfWidth)) {
    carried += std::string(texts::kPlusMinus) + Fixed(throughput.HalfWidth, 4);
  }
  lines.push_back(Fill(texts::kFigureThroughput, {carried}));
  // A recent figure is given only once the count is longer than the recent window itself.
  if (c.Cycles > LabSession::kRecentCycles) {
    lines.push_back(Fill(texts::kFigureRecent,
                         {n(LabSession::kRecentCycles), Fixed(session.RecentThroughput(), 4)}));
  }
  for (const TheoryLine& theory : TheoryLines(settings)) {
    lines.push_back(Fill(theory.Figure, {Fixed(theory.Value, 4)}));
  }
  // The mean is over packets read out; those still inside the fabric are not in it. The test for
  // zero keeps the division from giving NaN.
  lines.push_back(Fill(
      texts::kFigureDelay,
      {c.ReadOut == 0 ? std::string(texts::kNoValue)
                      : Fixed(static_cast<double>(c.DelaySum) / static_cast<double>(c.ReadOut), 2) +
                            std::string(texts::kCyclesUnit)}));
  // The share of the places a stage's inputs have that held a packet; an
  // output queue, which has no such bound, in packets a queue.
  const bool outputQueues = load::RulesOf(settings.Fabric).OutputQueued;
  if (c.ReadOut > 0) {
    lines.push_back(
        Fill(texts::kFigureDelayQuantiles,
             {n(DelayQuantile(c, 0.5)), n(DelayQuantile(c, 0.9)), n(DelayQuantile(c, 0.99))}));
  }
  // Packets refused at full inputs take no delay and carry nothing: where
  // they are many, the figures above are the accepted ones', and a
  // comparison with the theory or with another fabric is bent by them.
  if (c.Offered > 0 && static_cast<double>(c.Refused) >= 0.01 * static_cast<double>(c.Offered)) {
    lines.push_back(
        Fill(texts::kFigureRefusalsBend,
             {Fixed(100.0 * static_cast<double>(c.Refused) / static_cast<double>(c.Offered), 1)}));
  }
  lines.emplace_back(outputQueues ? texts::kFigureQueueLength : texts::kFigureOccupancy);
  // An input of the crossbar with virtual output queues has a queue for
  // every output.
  const double queuesAnInput = load::RulesOf(settings.Fabric).Scheduled ? session.Ports() : 1.0;
  // Occupancy is a sum over cycles, so the divisor is cycles times places. With 100 cycles, 8
  // ports, one queue an input and depth 4 there are 3200 places, and a sum of 400 shows as 12.5 %.
  // Depth 0 counts as one place, which keeps the divisor from being zero for that reason.
  const double places = static_cast<double>(c.Cycles) * session.Ports() * queuesAnInput *
                        (outputQueues ? 1 : std::max(1, settings.Depth));
  for (std::size_t s = 0; s < c.Occupancy.size(); ++s) {
    // Before the first cycle this is a floating division by zero, which does not trap; the result
    // is not used, since the line then shows the no-value text.
    const double share = static_cast<double>(c.Occupancy[s]) / places;
    lines.push_back(Fill(
        "  %1: %2", {n(s + 1), c.Cycles == 0  ? std::string(texts::kNoValue)
                               : outputQueues ? Fixed(share, 2) + std::string(texts::kPacketsUnit)
                                              : Percent(share)}));
  }
  // A cycle count means the placed permutation has finished, with or without losses. Without one
  // it is either still on its way or there is nothing to report, and then no line is added.
  if (const auto cycles = session.PermutationCycles()) {
    const LabSession::PermutationOutcome& outcome = session.PermutationResult();
    if (outcome.Lost == 0) {
      lines.push_back(Fill(texts::kFigurePermutationDone, {n(*cycles)}));
    } else {
      lines.push_back(Fill(texts::kFigurePermutationLost,
                           {n(outcome.ReadOut), n(outcome.Placed), n(outcome.Lost), n(*cycles)}));
    }
  } else if (session.PermutationPending()) {
    lines.emplace_back(texts::kFigurePermutationOnWay);
  }
  return lines;
}

// Walks the histogram, whose index is the delay in cycles, until enough read-outs have been seen.
// With 0, 3, 5 and 2 read-outs at delays 0 to 3 the median wants 5 of 10: the running sum is 0, 3,
// then 8, so the answer is 2.
std::uint64_t DelayQuantile(const load::Counters& counted, double share) {
  const auto wanted =
      static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(counted.ReadOut)));
  std::uint64_t seen = 0;
  for (std::size_t delay = 0; delay < counted.Delays.size(); ++delay) {
    seen += counted.Delays[delay];
    // At least one read-out is wanted even for a share of 0, or empty leading bins would be
    // returned as a delay.
    if (seen >= std::max<std::uint64_t>(wanted, 1)) return delay;
  }
  // Reached when the bins hold fewer read-outs than wanted: the answer is then the last bin, or 0
  // for an empty histogram.
  return counted.Delays.empty() ? 0 : counted.Delays.size() - 1;
}

std::string FiguresCsv(const LabSession& session) {
  const LabSettings& s = session.Settings();
  const load::Counters& c = session.Count();
  const load::MeanAndHalfWidth throughput = session.Throughput();
  std::string csv = "name,value\n";
  // Nothing is quoted or escaped, so names and values must contain no comma or line break.
  const auto row = [&csv](const std::string& name, const std::string& value) {
    csv += name + "," + value + "\n";
  };
  // An unknown value becomes an empty cell, which a spreadsheet does not take for a number.
  const auto number = [](double value) {
    return std::isnan(value) ? std::string() : Fixed(value, 6);
  };
  row("fabric", std::string(load::FabricName(s.Fabric)));
  row("radix", std::to_string(s.Radix));
  row("stages", std::to_string(s.Stages));
  row("ports", std::to_string(session.Ports()));
  row("wiring", load::RulesOf(s.Fabric).Wired ? std::string(load::WiringName(s.Wires)) : "");
  row("buffer_depth", std::to_string(s.Depth));
  row("priority", std::string(load::PriorityName(s.Priority)));
  row("load", number(s.Load));
  row("traffic", std::string(load::TrafficName(s.Pattern.Kind)));
  row("seed", std::to_string(s.Seed));
  row("cycles", std::to_string(c.Cycles));
  row("offered", std::to_string(c.Offered));
  row("refused", std::to_string(c.Refused));
  row("accepted", std::to_string(c.Accepted));
  row("dropped", std::to_string(c.Dropped));
  row("read_out", std::to_string(c.ReadOut));
  row("throughput", number(throughput.Mean));
  row("throughput_ci95", number(throughput.HalfWidth));
  // Theory rows are numbered by position, so what theory_1 means depends on the fabric and
  // traffic, and a run with no theory has no such rows.
  const std::vector<TheoryLine> theory = TheoryLines(s);
  for (std::size_t i = 0; i < theory.size(); ++i) {
    row("theory_" + std::to_string(i + 1), number(theory[i].Value));
  }
  row("recent_throughput", number(session.RecentThroughput()));
  row("delay_mean", c.ReadOut == 0
                        ? ""
                        : number(static_cast<double>(c.DelaySum) / static_cast<double>(c.ReadOut)));
  // Here the divisor leaves out depth and queues an input, unlike the one in FigureLines: the row
  // is packets per input, not a share of places, and can exceed 1.
  const double places = static_cast<double>(c.Cycles) * session.Ports();
  for (std::size_t stage = 0; stage < c.Occupancy.size(); ++stage) {
    row("packets_per_input_" + std::to_string(stage + 1),
        c.Cycles == 0 ? "" : number(static_cast<double>(c.Occupancy[stage]) / places));
  }
  // With no read-outs these rows are absent, whereas delay_mean stays as an empty cell.
  if (c.ReadOut > 0) {
    for (const auto& [name, share] :
         {std::pair{"delay_p50", 0.5}, std::pair{"delay_p90", 0.9}, std::pair{"delay_p99", 0.99}}) {
      row(name, std::to_string(DelayQuantile(c, share)));
    }
  }
  for (std::size_t stage = 0; stage < session.LostPerStage().size(); ++stage) {
    row("lost_stage_" + std::to_string(stage + 1), std::to_string(session.LostPerStage()[stage]));
  }
  const auto& readOuts = session.ReadOutsPerOutput();
  // Outputs are numbered from 0, stages from 1. One index serves both vectors, so the losses must
  // have an entry for every output the read-outs have.
  for (std::size_t output = 0; output < readOuts.size(); ++output) {
    row("read_out_" + std::to_string(output), std::to_string(readOuts[output]));
    row("lost_output_" + std::to_string(output), std::to_string(session.LostPerOutput()[output]));
  }
  // The delay histogram: read-outs by delay, every delay that was met.
  for (std::size_t delay = 0; delay < c.Delays.size(); ++delay) {
    if (c.Delays[delay] > 0) row("delay_" + std::to_string(delay), std::to_string(c.Delays[delay]));
  }
  return csv;
}

// With no points in the history the result is the heading row alone.
std::string HistoryCsv(const LabSession& session) {
  std::string csv = "cycle,throughput\n";
  for (const LabSession::ThroughputPoint& point : session.ThroughputHistory()) {
    csv += std::to_string(point.Cycle) + "," + Fixed(point.Throughput, 6) + "\n";
  }
  return csv;
}

namespace {
// Under a hot spot, a fraction F of every input's packets to one output:
// that output takes a packet a cycle at most. Output queues carry the rest
// whole and the hot output's share up to one a cycle. Where a blocked head
// holds its input and nothing is lost, every input's accepted packets keep
// the offered mix, so none carries more than 1 / (1 + F (N - 1)); where
// losers are dropped the mix changes and no such bound holds.
std::vector<TheoryLine> HotSpotLines(const LabSettings& settings) {
  const double ports = Ports(settings);
  const double hot = settings.Pattern.HotFraction;
  const double load = settings.Load;
  if (load::RulesOf(settings.Fabric).OutputQueued) {
    const double carried =
        ((ports - 1) * load * (1 - hot) + std::min(1.0, load * (1 + hot * (ports - 1)))) / ports;
    return {{texts::kChartTheory, texts::kFigureHotSpotOutputs, carried}};
  }
  // The plain crossbar and any fabric of depth 0 drop their losers, so they get no bound.
  if (settings.Fabric == load::FabricKind::Crossbar || settings.Depth == 0) return {};
  // For N = 8 and F = 0.1 the bound is 1 / 1.7, about 0.588; a load of 0.4 is below it and is
  // given back unchanged.
  return {{texts::kChartHotSpotBound, texts::kFigureHotSpotBound,
           std::min(load, 1 / (1 + hot * (ports - 1)))}};
}
}  // namespace

// The traffic kinds without a general formula are sorted out first, so the switch on the fabric
// sees only what they leave. An empty result means that no theory applies, and callers simply draw
// or print nothing.
std::vector<TheoryLine> TheoryLines(const LabSettings& settings) {
  // Every formula here is of random traffic's: packets placed by hand (no
  // load) and a permutation each cycle have none, and no line is better
  // than one that does not apply.
  if (settings.Load == 0 || settings.Pattern.Kind == load::TrafficKind::Permutation) return {};
  if (settings.Pattern.Kind == load::TrafficKind::Hotspot) return HotSpotLines(settings);
  // The formulas are uniform traffic's: under the scheduling papers'
  // traffics only the output queues' is known (they carry any admissible
  // load), and no line is better than a wrong one.
  if (settings.Pattern.Kind == load::TrafficKind::Bursty ||
      settings.Pattern.Kind == load::TrafficKind::Diagonal ||
      settings.Pattern.Kind == load::TrafficKind::Unbalanced) {
    if (!load::RulesOf(settings.Fabric).OutputQueued) return {};
    return {{texts::kChartOffered, texts::kFigureOutputQueued, settings.Load}};
  }
  const double load = settings.Load;
  const double crossbar = load::CrossbarThroughput(settings.Stages, load, settings.Radix);
  // Saturated input queues under uniform traffic carry 2 - sqrt 2 as N
  // grows (more at small N); below that they carry what is offered.
  const double headOfLine = std::min(load, 2.0 - std::sqrt(2.0));
  const TheoryLine unbufferedCrossbar{texts::kChartCrossbar, texts::kFigureCrossbar, crossbar};
  const TheoryLine queuedInputs{texts::kChartHeadOfLine, texts::kFigureHeadOfLine, headOfLine};
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a fabric is added; the empty return below covers values outside the enumeration.
  switch (settings.Fabric) {
    case load::FabricKind::Banyan:
      return {{texts::kChartPatel, texts::kFigurePatel,
               load::PatelThroughput(settings.Stages, load, settings.Radix)},
              unbufferedCrossbar};
    case load::FabricKind::Crossbar:
      return {{texts::kChartCrossbar, texts::kFigureCrossbarOwn, crossbar}};
    case load::FabricKind::CrossbarInput:
      return {queuedInputs, unbufferedCrossbar};
    case load::FabricKind::CrossbarOutput:
      return {{texts::kChartOffered, texts::kFigureOutputQueued, load}};
    case load::FabricKind::BatcherBanyan:
    case load::FabricKind::Benes:
    case load::FabricKind::Clos:
      // The sorter lets one packet a destination go, as a crossbar does, and
      // so does the routing of a rearrangeable network.
      if (settings.Depth == 0)
        return {{texts::kChartCrossbar, texts::kFigureCrossbarOwn, crossbar}};
      return {queuedInputs, unbufferedCrossbar};
    case load::FabricKind::CrossbarVoq:
      // PIM of one iteration matches at most what an unbuffered crossbar
      // carries, 1 - (1 - p/N)^N; the others carry every admissible load.
      if (settings.Schedule == load::Scheduler::Pim && settings.Iterations == 1) {
        return {{texts::kChartPimOne, texts::kFigurePimOne, crossbar}};
      }
      return {{texts::kChartOffered, texts::kFigureOutputQueued, load}};
  }
  return {};
}

// Rounds the raw step up to the next 1, 2, 5 or 10 times its power of ten. A range of 1000 with 8
// ticks gives 125, whose power is 100, so the step is 200. The count must be positive.
double WholeTickStep(double range, int count) {
  // The floor of 1 keeps steps whole and the logarithm from going negative on short or empty
  // ranges.
  const double raw = std::max(1.0, range / count);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

std::string SpeedText(int cyclesPerSecond) {
  if (cyclesPerSecond == 0) return std::string(texts::kFastest);
  return Fill(texts::kCyclesPerSecond, {std::to_string(cyclesPerSecond)});
}

// The verdict comes first and the other parts are appended only when they apply, so the templates
// must read on from one another in this order.
std::string PlacementMessage(const std::optional<Conflict>& conflict, std::uint32_t placed,
                             std::uint32_t wanted, bool trafficTurnedOff) {
  std::string text(conflict ? texts::kBlocks : texts::kPasses);
  // A conflict that names no inputs gets the bare verdict; this test is also what allows taking
  // the last input below.
  if (conflict && !conflict->Inputs.empty()) {
    // "со входов 4, 8 и 12": every input but the last, then the last.
    std::string before;
    for (std::size_t i = 0; i + 1 < conflict->Inputs.size(); ++i) {
      before += (i > 0 ? ", " : "") + std::to_string(conflict->Inputs[i]);
    }
    text += Fill(texts::kFirstConflict,
                 {std::to_string(conflict->Stage),
                  ElementLabel(static_cast<int>(conflict->Row) + 1, conflict->Stage), before,
                  std::to_string(conflict->Inputs.back()), std::to_string(conflict->Output)});
  }
  if (placed < wanted) {
    text += Fill(texts::kPlacedOf, {std::to_string(placed), std::to_string(wanted)});
  }
  if (trafficTurnedOff) text += texts::kTrafficTurnedOff;
  return text;
}

std::string LongestPlacementMessage() {
  // 63 placed of 64 wanted is what brings in the part about packets not placed. A new part in
  // PlacementMessage has to be triggered here too, or the room kept will be too small.
  return PlacementMessage(Conflict{2, 7, {56, 57, 58, 59, 60, 61, 62, 63}, 7}, 63, 64, true);
}

// Speed 0 stands for the fastest, so it is excluded by name; the upper limit alone would let it
// through.
bool RecordsEvents(const LabSettings& settings, int cyclesPerSecond) {
  return Ports(settings) <= kMaxLoggedPorts && cyclesPerSecond != 0 &&
         cyclesPerSecond <= kMaxLoggedSpeed;
}

std::string LogNotice(const LabSettings& settings, int cyclesPerSecond) {
  // Size is tested first, because slowing down does not help a network that is too large. Past
  // this line only the speed can be the reason.
  if (Ports(settings) > kMaxLoggedPorts) return std::string(texts::kLogSmallOnly);
  if (!RecordsEvents(settings, cyclesPerSecond)) {
    return Fill(texts::kLogSlowOnly, {std::to_string(kMaxLoggedSpeed)});
  }
  return {};
}

Permutation ChosenPermutation(int choice, const LabSettings& settings, std::uint64_t seed) {
  const std::uint32_t ports = Ports(settings);
  // Only this choice uses the seed, so the same seed and port count are what its result depends
  // on.
  if (choice == 3) return RandomPermutationOf(ports, seed);
  // The traffic kind is replaced in a separate study, leaving the user's own pattern as it was. A
  // choice outside 0 to 3 falls to the identity.
  load::StudySettings study = StudyOf(settings);
  study.Pattern.Kind = choice == 1   ? load::TrafficKind::Reversal
                       : choice == 2 ? load::TrafficKind::Shuffle
                                     : load::TrafficKind::Identity;
  Permutation permutation(ports);
  for (std::uint32_t input = 0; input < ports; ++input) {
    permutation[input] = load::FixedDestination(study, input);
  }
  return permutation;
}

std::optional<Conflict> FabricConflict(const LabSettings& settings,
                                       const Permutation& permutation) {
  // The permutation must be made for these same settings, as ChosenPermutation does, since the
  // radix and stages given here fix how many ports are walked.
  if (settings.Fabric != load::FabricKind::Banyan) return std::nullopt;
  return FirstConflict(settings.Wires, settings.Radix, settings.Stages, permutation);
}

}  // namespace banyan::lab
