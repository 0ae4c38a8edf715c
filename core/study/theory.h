#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/study/load_study.h"

namespace banyan::load {

// One classic result of switching theory, as the load study reproduces it:
// where it comes from, what it says, the run that measures it and the value
// that run should give.
struct TheoryRow {
  std::string Result;  // what is shown, in a few words
  std::string Source;
  std::string Claim;  // the formula or the published figure
  StudySettings Settings;
  double Load = 1.0;
  // What the run measures: the throughput; the mean wait, the delay less
  // the fewest cycles a packet takes; whether a fixed permutation passes
  // unbuffered, every packet carried (1) or some lost (0); the conflicts
  // met where the design has none; or a count made by `Count` instead of a
  // run under traffic (the permutations a network passes, the calls that
  // block), exact.
  enum class Figure {
    Throughput,
    MeanWait,
    Passes,
    Conflicts,
    Count
  } Measured = Figure::Throughput;
  double Expected = 0;
  // A published figure from a model unlike this one is shown beside the
  // measurement, not held to it.
  bool Checked = true;
  std::function<double()> Count = nullptr;
};

// The rows of the theory page, each run with `cycles` measured cycles after
// a warm-up of `warmup` cycles or more, until the delays settle.
std::vector<TheoryRow> TheoryRows(std::uint64_t cycles, std::uint64_t warmup = kDefaultWarmup);

struct TheoryMeasurement {
  double Value = 0;
  double HalfWidth = 0;  // of its 95% interval
};
TheoryMeasurement MeasureRow(const TheoryRow& row, unsigned threads);
// Whether the theory lies within `halfWidths` half-widths of the measurement's
// 95% interval: one for the page, more for a short run's check. Passing and
// conflicts are exact.
bool LiesWithin(const TheoryRow& row, const TheoryMeasurement& measured, double halfWidths = 1.0);

}  // namespace banyan::load
