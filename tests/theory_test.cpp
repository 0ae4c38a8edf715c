// Every row of the theory page holds on a short run: the classic result lies
// within the measurement's interval, widened to three half-widths so that a
// row the theory meets fails only on a real fault, not by chance.
#include <gtest/gtest.h>

#include <cmath>

#include "core/study/theory.h"

namespace banyan::load {
namespace {

// One test per row, so that each runs, and times out, on its own.
class TheoryRowTest : public testing::TestWithParam<std::size_t> {
 protected:
  static constexpr std::uint64_t kShortRun = 5000;
  static constexpr std::uint64_t kShortWarmup = 200;  // extended until the delays settle
};

TEST_P(TheoryRowTest, HoldsOnAShortRun) {
  const TheoryRow row = TheoryRows(kShortRun, kShortWarmup).at(GetParam());
  if (!row.Checked) GTEST_SKIP() << row.Result << ": another model's figure, shown beside";
  const TheoryMeasurement m = MeasureRow(row, 2);
  EXPECT_TRUE(LiesWithin(row, m, 3)) << row.Result << ": measured " << m.Value << " +- "
                                     << m.HalfWidth << ", theory " << row.Expected;
}

INSTANTIATE_TEST_SUITE_P(EveryClassicResult, TheoryRowTest,
                         testing::Range(std::size_t{0}, TheoryRows(1).size()));

// The page's figures come from the formulas themselves, not from numbers
// typed in: Patel's recursion for larger elements and the output queue's
// mean wait.
TEST(TheoryTest, TheFormulasAreTheTextbooks) {
  EXPECT_NEAR(PatelThroughput(1, 1.0, 4), 1.0 - std::pow(0.75, 4), 1e-15);
  EXPECT_NEAR(PatelThroughput(2, 1.0, 4), 1.0 - std::pow(1.0 - (1.0 - std::pow(0.75, 4)) / 4, 4),
              1e-15);
  EXPECT_NEAR(PatelThroughput(3, 1.0), 0.5165, 5e-5) << "the 8x8 network's figure";
  EXPECT_NEAR(CrossbarThroughput(3, 1.0, 4), 1.0 - std::pow(1.0 - 1.0 / 64, 64), 1e-15);
}

// The figures typed from the papers, and the formulas with a finite-N
// factor, hold on a long run of the small fabrics as well, tightly enough
// that a digit mistyped or a factor dropped shows: eight million cycles give
// intervals of a few ten-thousandths.
TEST(TheoryTest, TheSmallFabricsRowsHoldOnALongRun) {
#if defined(BANYAN_SANITIZED)
  GTEST_SKIP() << "a long statistical run; the sanitizers look at the same code in shorter ones";
#endif
  int checked = 0;
  for (const TheoryRow& row : TheoryRows(8'000'000)) {
    const bool figure = row.Measured == TheoryRow::Figure::Throughput ||
                        row.Measured == TheoryRow::Figure::MeanWait;
    if (!row.Checked || !figure || PortBits(row.Settings) > 4) continue;
    const TheoryMeasurement m = MeasureRow(row, 4);
    EXPECT_TRUE(LiesWithin(row, m, 3)) << row.Result << ": measured " << m.Value << " +- "
                                       << m.HalfWidth << ", theory " << row.Expected;
    EXPECT_LT(m.HalfWidth, 0.01 * std::abs(row.Expected)) << row.Result;
    ++checked;
  }
  EXPECT_GE(checked, 5) << "Patel's 8 ports, Karol's 4 and 8, the hot spot, the output queue";
}

}  // namespace
}  // namespace banyan::load
