#include "core/study/statistics.h"

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace banyan::load {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two-sided 95% quantiles of Student's t for 1..9 degrees of freedom: the
// batch means of at most ten batches.
double StudentT95(std::size_t degrees) {
  constexpr std::array<double, 9> kQuantiles = {12.706, 4.303, 3.182, 2.776, 2.571,
                                                2.447,  2.365, 2.306, 2.262};
  return kQuantiles.at(degrees - 1);
}

// One-sided quantiles of Student's t for 1..9 degrees of freedom for each
// of the two views of growth, so that either one alone is wrong at most
// half as often as the level allows: 95% for a suspicion (90% for the
// pair), 99.5% for growth shown (99%).
double StudentTOneSided(std::size_t degrees, Evidence evidence) {
  constexpr std::array<double, 9> kAt95 = {6.314, 2.920, 2.353, 2.132, 2.015,
                                           1.943, 1.895, 1.860, 1.833};
  constexpr std::array<double, 9> kAt995 = {63.657, 9.925, 5.841, 4.604, 4.032,
                                            3.707,  3.499, 3.355, 3.250};
  return (evidence == Evidence::Suspected ? kAt95 : kAt995).at(degrees - 1);
}

}  // namespace

MeanAndHalfWidth MeanInterval(const std::vector<double>& values) {
  MeanAndHalfWidth result{kNaN, kNaN};
  if (values.empty()) return result;
  const auto n = static_cast<double>(values.size());
  result.Mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  if (values.size() < 2) return result;
  double squares = 0;
  for (double v : values) squares += (v - result.Mean) * (v - result.Mean);
  result.HalfWidth = StudentT95(values.size() - 1) * std::sqrt(squares / (n - 1) / n);
  return result;
}

namespace {
// Whether every wait the run met, read out or still inside, lies within
// `span` twice over (or is a bare transit).
bool WaitsWithin(const Counters& counted, int transitStages, std::uint64_t span) {
  const auto fewest = static_cast<std::uint64_t>(transitStages) + 1;
  const auto seen = [&](std::uint64_t wait) { return wait <= fewest || 2 * wait <= span; };
  const std::uint64_t longest = counted.Delays.empty() ? 0 : counted.Delays.size() - 1;
  return (counted.ReadOut == 0 || seen(longest)) && seen(counted.OldestInside);
}
}  // namespace

bool WarmedUp(const Counters& counted, int transitStages) {
  return WaitsWithin(counted, transitStages, counted.Warmup);
}

bool CountedLongEnough(const Counters& total, int transitStages) {
  return WaitsWithin(total, transitStages, total.Cycles);
}

bool StillFilling(const std::vector<Counters>& batches, Evidence evidence) {
  // Two views of the same growth: the mean occupancy of the late half of the
  // counting against the early half's, and the packets gained from its first
  // cycle to its last, which is exactly what a filling network keeps from
  // the read-outs and so from the throughput.
  std::vector<double> halves;
  std::vector<double> gained;
  for (const Counters& batch : batches) {
    const std::uint64_t early = batch.Cycles / 2;
    const std::uint64_t late = batch.Cycles - early;
    if (early == 0) continue;
    halves.push_back(static_cast<double>(batch.InsideLate) / static_cast<double>(late) -
                     static_cast<double>(batch.InsideEarly) / static_cast<double>(early));
    gained.push_back(static_cast<double>(batch.InFlightAtEnd) -
                     static_cast<double>(batch.InFlightAtStart));
  }
  if (halves.size() < 2) return false;
  const double t = StudentTOneSided(halves.size() - 1, evidence);
  const auto grows = [t](const std::vector<double>& values) {
    const auto n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return mean > 0 && mean > t * std::sqrt(squares / (n - 1) / n);
  };
  return grows(halves) || grows(gained);
}

}  // namespace banyan::load
