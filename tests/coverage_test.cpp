// An interval the load study prints is a promise: over many seeds of a short
// run, the 95% intervals of each kind of fabric cover a known true value
// about 95 times in a hundred. The bound below is wide enough that correct
// intervals fail it about once in ten thousand runs of the test (a binomial
// tail: 15 or more misses of 100 at a 5% miss rate has probability 8e-5),
// while intervals left low by a warm-up too short, or too narrow, miss far
// more often.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>

#include "core/study/load_study.h"

namespace banyan::load {
namespace {

constexpr int kSeeds = 100;
constexpr int kMostMisses = 14;

struct CoverageCase {
  std::string name;
  StudySettings settings;
  double load;
  double throughput;  // the true value, or NaN where none is checked
  double delay;
  std::string source;  // where the true value comes from
  int seeds = kSeeds;
  int mostMisses = kMostMisses;
};

StudySettings Short(FabricKind fabric, int radix, int stages, int depth, Contention priority) {
  StudySettings s;
  s.Fabric = fabric;
  s.Radix = radix;
  s.Stages = stages;
  s.Depth = depth;
  s.Priority = priority;
  s.Cycles = 20'000;
  s.Warmup = kDefaultWarmup;
  s.MaxWarmup = kDefaultMaxWarmup;
  s.ExtendWarmup = true;
  return s;
}

std::vector<CoverageCase> Cases() {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::vector<CoverageCase> cases;
  {
    StudySettings s = Short(FabricKind::Banyan, 2, 3, 0, Contention::Random);
    cases.push_back({"UnbufferedBanyan", s, 1.0, PatelThroughput(3, 1.0), kNone,
                     "Patel's recursion, exact for a banyan's disjoint trees"});
    s.Simulator = Engine::Fast;
    cases.push_back({"UnbufferedBanyanFastEngine", s, 1.0, PatelThroughput(3, 1.0), kNone,
                     "Patel's recursion"});
  }
  {
    // Batches long enough for the fast engine to pack copies of the 8 x 8
    // network side by side (sixteen, 1,250 cycles each), unbuffered against
    // Patel, and buffered against one run of 40 million cycles on the
    // reference engine after 500,000 of warm-up (intervals +-0.00006 and
    // +-0.0003).
    StudySettings s = Short(FabricKind::Banyan, 2, 3, 0, Contention::Random);
    s.Simulator = Engine::Fast;
    s.Cycles = 200'000;
    cases.push_back({"UnbufferedBanyanPackedCopies", s, 1.0, PatelThroughput(3, 1.0), kNone,
                     "Patel's recursion"});
    s = Short(FabricKind::Banyan, 2, 3, 1, Contention::Alternate);
    s.Simulator = Engine::Fast;
    s.Cycles = 200'000;
    cases.push_back(
        {"BufferedBanyanPackedCopies", s, 0.8, 0.50119, 5.3144, "a run of 40 million cycles"});
  }
  cases.push_back({"UnbufferedFourByFourElements",
                   Short(FabricKind::Banyan, 4, 2, 0, Contention::Alternate), 0.8,
                   PatelThroughput(2, 0.8, 4), kNone, "Patel's recursion for 4x4 elements"});
  cases.push_back({"UnbufferedCrossbar", Short(FabricKind::Crossbar, 2, 3, 0, Contention::Random),
                   1.0, CrossbarThroughput(3, 1.0), kNone, "1 - (1 - p/N)^N"});
  {
    // Karol, Hluchyj and Morgan: an output queue fed by N inputs at load p
    // waits (N - 1)/N * p / (2 (1 - p)) on average; crossing and read-out
    // add two cycles.
    const double p = 0.8;
    const double ports = 8;
    cases.push_back({"OutputQueuedCrossbar",
                     Short(FabricKind::CrossbarOutput, 2, 3, 0, Contention::Alternate), p, p,
                     2 + (ports - 1) / ports * p / (2 * (1 - p)),
                     "every packet is carried; Karol, Hluchyj and Morgan's mean wait"});
  }
  // Saturated FIFOs at every input of a 4 x 4 fabric with random choice
  // among the heads: the head-of-line limit of Karol, Hluchyj and Morgan's
  // Table I for N = 4, 0.6553; the sorter and banyan behind it act as a
  // crossbar.
  cases.push_back({"InputQueuedCrossbar",
                   Short(FabricKind::CrossbarInput, 2, 2, 64, Contention::Random), 1.0, 0.6553,
                   kNone, "Karol, Hluchyj and Morgan, N = 4"});
  {
    // Virtual output queues, 16 ports, 64 packets a queue: PIM of one
    // iteration with every queue full matches 1 - (1 - 1/N)^N of the ports
    // (Anderson, Owicki, Saxe and Thacker); iSLIP carries every packet of a
    // uniform load below 1 (McKeown).
    StudySettings pim = Short(FabricKind::CrossbarVoq, 2, 4, 64, Contention::Alternate);
    pim.Schedule = Scheduler::Pim;
    cases.push_back({"PimOfOneIterationWithFullQueues", pim, 1.0, CrossbarThroughput(4, 1.0), kNone,
                     "1 - (1 - 1/N)^N of the ports matched"});
    StudySettings islip = Short(FabricKind::CrossbarVoq, 2, 4, 64, Contention::Alternate);
    islip.Schedule = Scheduler::Islip;
    cases.push_back(
        {"IslipCarriesEveryPacketOffered", islip, 0.9, 0.9, kNone, "every packet is carried"});
  }
  cases.push_back({"BatcherBanyan", Short(FabricKind::BatcherBanyan, 2, 2, 64, Contention::Random),
                   1.0, 0.6553, kNone, "as the input-queued crossbar of 4 ports"});
  // Deep FIFOs near saturation, where the queues take thousands of cycles to
  // fill: the true values from one run of 40 million cycles after 500,000 of
  // warm-up (banyan-load --sweep of one point, intervals +-0.00006 and
  // +-0.06, a tenth of these runs').
  cases.push_back({"DeepInputQueuesNearSaturation",
                   Short(FabricKind::CrossbarInput, 2, 3, 64, Contention::Random), 0.6, 0.60003,
                   14.850, "a run of 40 million cycles"});
  cases.push_back({"DeepFifosInABanyan", Short(FabricKind::Banyan, 2, 2, 64, Contention::Alternate),
                   0.72, 0.72005, 17.006, "a run of 40 million cycles"});
  {
    // 8 x 8 elements with FIFOs of 64 near saturation, at banyan-load's
    // default 100,000 cycles: the queues fill for thousands of cycles while
    // the waits read out stay short, so a warm-up that looked only at them
    // stopped at 1,000 and the interval covered the truth 13 times in 40.
    // The truth from one run of 4 million cycles after 200,000 of warm-up
    // (+-0.00007 and +-0.42). Sixty seeds, at most ten misses (3e-4 for
    // correct intervals).
    StudySettings s = Short(FabricKind::Banyan, 8, 2, 64, Contention::Alternate);
    s.Cycles = 100'000;
    cases.push_back({"DeepQueuesOfLargeElementsNearSaturation", s, 0.6, 0.59973, 36.889,
                     "a run of 4 million cycles", 60, 10});
  }
  {
    // Output queues just below a packet a cycle, at banyan-load's default
    // 100,000 cycles: the busiest queue relaxes over tens of thousands of
    // cycles while its waits stay in the hundreds, so warm-ups sized by the
    // waits stopped short and the interval covered the truth 15 times in 40
    // (the hot spot) and 30 (uniform). Karol, Hluchyj and Morgan's mean wait
    // for each output, weighted by its share of the packets. Forty seeds, at
    // most eight misses (2e-4 for correct intervals).
    const auto exactDelay = [](double ports, double load, double hot) {
      double waited = 0;
      for (int output = 0; output < static_cast<int>(ports); ++output) {
        const double each = load * ((output == 0 ? hot : 0.0) + (1.0 - hot) / ports);
        const double offered = ports * each;
        waited += offered * (ports - 1) * each / (2 * (1 - offered));
      }
      return 2 + waited / load / ports;
    };
    StudySettings s = Short(FabricKind::CrossbarOutput, 2, 4, 0, Contention::Alternate);
    s.Cycles = 100'000;
    s.Pattern = {TrafficKind::Hotspot, 0.02};
    cases.push_back({"OutputQueueOfAHotSpotNearSaturation", s, 0.765, 0.765,
                     exactDelay(16, 0.765, 0.02), "every packet is carried; the exact mean wait",
                     40, 8});
    s = Short(FabricKind::CrossbarOutput, 2, 6, 0, Contention::Alternate);
    s.Cycles = 100'000;
    cases.push_back({"OutputQueuesNearSaturation", s, 0.99, 0.99, exactDelay(64, 0.99, 0),
                     "every packet is carried; the exact mean wait", 40, 8});
  }
  return cases;
}

void PrintTo(const CoverageCase& c, std::ostream* out) {
  *out << c.name;
}

class CoverageTest : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, IntervalsCoverTheTruthNinetyFiveTimesInAHundred) {
#if defined(BANYAN_SANITIZED)
  GTEST_SKIP() << "a long statistical run; the sanitizers look at the same code in shorter ones";
#endif
  const CoverageCase& c = GetParam();
  int throughputMisses = 0;
  int delayMisses = 0;
  int unsettled = 0;
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  for (int seed = 1; seed <= c.seeds; ++seed) {
    StudySettings settings = c.settings;
    settings.Seed = static_cast<std::uint64_t>(seed) * 7919;
    const LoadPointResult r = RunStudy(settings, {c.load}, threads).front();
    if (!r.DelaySettled) ++unsettled;
    if (!std::isnan(c.throughput) && std::abs(r.Throughput - c.throughput) > r.ThroughputCi95) {
      ++throughputMisses;
    }
    if (!std::isnan(c.delay) && std::abs(r.DelayMean - c.delay) > r.DelayCi95) ++delayMisses;
  }
  EXPECT_LE(throughputMisses, c.mostMisses) << c.name << " against " << c.source;
  EXPECT_LE(delayMisses, c.mostMisses) << c.name << " against " << c.source;
  EXPECT_LE(unsettled, c.mostMisses) << c.name << ": marked unsettled";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfFabric, CoverageTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CoverageCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace banyan::load
