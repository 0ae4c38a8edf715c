#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"

namespace banyan::lab {

// The speeds the lab offers, in cycles per second; 0 is as fast as the
// machine goes.
inline constexpr int kSpeeds[] = {1, 2, 5, 10, 30, 100, 300, 1000, 10000, 0};
// The fastest a log of every event is kept at: a person reads it, no more.
inline constexpr int kMaxLoggedSpeed = 100;

// A text with %1, %2, ... replaced by the values, in order.
std::string Fill(std::string_view text, const std::vector<std::string>& values);
// An element's name in a network of `stages` stages: the designed window's
// КЭ, its row and its stage, where the stages are one digit; from ten
// stages on the row and the stage stand apart (КЭ1.11), since row 11 of
// stage 1 and row 1 of stage 11 would read alike.
std::string ElementName(int row, int stage, int stages);
// A control's label without its mnemonic's "&".
std::string WithoutMnemonic(std::string_view label);

// The figures the lab shows beside the network, one line each: the counts
// since the counting began, the throughput with its interval and the
// theory's, the delay, the stages' occupancy and a placed permutation's
// progress.
std::vector<std::string> FigureLines(const LabSession& session);
// A slide's caption: the network's size and cycle, then every setting that
// applies, named and shown as its control shows it.
std::string SlideCaption(const LabSession& session);

// The theory the fabric is measured against at the settings' load, as the
// figures and the chart name it: Patel's unbuffered banyan of k x k elements
// and the unbuffered crossbar for a network of elements; the crossbar's own
// for a crossbar; head-of-line blocking's 2 - sqrt 2 (large N) wherever the
// heads of input queues contend; the offered load itself for output queues.
// Under a hot spot: the bound the hot output sets where inputs hold their
// blocked heads, the output queues' exact figure, and nothing where losers
// are dropped.
struct TheoryLine {
  std::string_view ChartName;
  std::string_view Figure;  // %1: the value
  double Value = 0;
};
std::vector<TheoryLine> TheoryLines(const LabSettings& settings);

// The least delay at least `share` of the read-outs had (the median at 0.5).
std::uint64_t DelayQuantile(const load::Counters& counted, double share);

// The figures as CSV for a spreadsheet, one "name,value" row each, named as
// banyan-load's columns are: the settings, the counts, the throughput with
// its interval and the theory, the delay, the packets at each stage's inputs
// (per input, on average), the losses at each stage and bound for each
// output, each output's read-outs, and the delays' histogram.
std::string FiguresCsv(const LabSession& session);
// The throughput since the counting began at the cycles the chart shows:
// "cycle,throughput" rows.
std::string HistoryCsv(const LabSession& session);

// A tick step of 1, 2 or 5 times a power of ten, whole and at least 1, that
// gives at most about `count` ticks over `range`: every tick's label is then
// the tick's value, whole.
double WholeTickStep(double range, int count);

// The speed as the lab names it: "10 цикл./с", or "as fast as it goes".
std::string SpeedText(int cyclesPerSecond);

// What placing a permutation said: whether it passes without conflict, and
// if not where it first meets one; how many of its packets found their
// input free when not all did; and that the traffic was turned off for it
// when it was on.
std::string PlacementMessage(const std::optional<Conflict>& conflict, std::uint32_t placed,
                             std::uint32_t wanted, bool trafficTurnedOff);
// The longest such verdict: the largest network of the largest elements,
// all eight packets of an element naming the conflict, not every packet
// placed, the traffic turned off. A surface keeps room for it from the
// start, so that no verdict moves what stands below it.
std::string LongestPlacementMessage();

// Whether the log records every event at these settings, and if not, the
// line that says why (empty when it records).
bool RecordsEvents(const LabSettings& settings, int cyclesPerSecond);
std::string LogNotice(const LabSettings& settings, int cyclesPerSecond);

// The permutation a ready-made choice names (0 identity, 1 the ports' digits
// reversed, 2 rotated by one digit, the perfect shuffle, 3 random), for the
// fabric of the settings; the random one is drawn from `seed`.
Permutation ChosenPermutation(int choice, const LabSettings& settings, std::uint64_t seed);
// Where a permutation placed at once first meets a conflict in the fabric:
// in a network of elements as FirstConflict finds it; never in a crossbar or
// behind the sorter, where distinct destinations never contend.
std::optional<Conflict> FabricConflict(const LabSettings& settings, const Permutation& permutation);

}  // namespace banyan::lab
