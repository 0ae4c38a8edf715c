#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/study/chart_model.h"
#include "core/study/theory.h"

namespace banyan::loadtool {

// The chart of the theory page: every fabric's throughput at full load under
// uniform traffic on 2^2 to 2^largestBits ports, beside the formulas and
// bounds it is held to.
inline constexpr int kLargestTheoryBits = 12;
ChartPage SaturationChart(std::uint64_t cycles, unsigned threads,
                          int largestBits = kLargestTheoryBits);

// The theory page in Markdown: a row for each result with its measurement
// and verdict, the count of rows that held, how they are measured, and the
// chart by its file's name.
struct TheoryPage {
  std::string Markdown;
  int Held = 0;     // checked rows whose theory lies within the interval
  int Checked = 0;  // rows held to their theory, not shown beside it
};
TheoryPage MakeTheoryPage(const std::vector<load::TheoryRow>& rows,
                          const std::vector<load::TheoryMeasurement>& measured,
                          std::uint64_t cycles, const std::string& chartName);
// A row's verdict as a progress line says it: within, OUTSIDE, or beside.
std::string RowVerdict(const load::TheoryRow& row, const load::TheoryMeasurement& measured);

}  // namespace banyan::loadtool
