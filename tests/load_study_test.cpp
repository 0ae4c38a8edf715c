// The load study: packets are conserved every cycle, the traffic patterns
// address as they promise, and the unbuffered network carries what Patel's
// analysis says it carries.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "model/load_study.h"

namespace banyan::load {
namespace {

struct ConservationCase {
  const char* name;
  int stages;
  double load;
  Buffering buffer;
  Contention priority;
  Traffic traffic;
};

void PrintTo(const ConservationCase& c, std::ostream* out) {
  *out << c.name;
}

class ConservationTest : public testing::TestWithParam<ConservationCase> {};

// Every packet offered is refused or accepted, and every packet accepted is
// read out, dropped or still in the network, after every single cycle.
TEST_P(ConservationTest, EveryPacketIsAccountedForEveryCycle) {
  const ConservationCase& c = GetParam();
  StudySettings settings;
  settings.Stages = c.stages;
  settings.Buffer = c.buffer;
  settings.Priority = c.priority;
  settings.Pattern = c.traffic;
  LoadRun run(settings, c.load, 0);
  for (int cycle = 0; cycle < 500; ++cycle) {
    run.Step();
    const Counters& n = run.Count();
    ASSERT_EQ(n.Offered, n.Accepted + n.Refused) << "cycle " << cycle;
    ASSERT_EQ(n.Accepted, n.ReadOut + n.Dropped + run.Network().InNetwork()) << "cycle " << cycle;
  }
  const Counters& n = run.Count();
  EXPECT_GT(n.ReadOut, 0U);
  if (c.buffer == Buffering::None) {
    EXPECT_EQ(n.Refused, 0U) << "an unbuffered network empties its inputs every cycle";
    EXPECT_GT(n.Dropped, 0U);
  } else {
    EXPECT_EQ(n.Dropped, 0U);
    if (c.load == 1.0) {
      EXPECT_GT(n.Refused, 0U);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConservationTest,
    testing::Values(
        ConservationCase{
            "BufferedUniformFull", 4, 1.0, Buffering::Single, Contention::Alternate, {}},
        ConservationCase{
            "BufferedRandomPriority", 5, 0.7, Buffering::Single, Contention::Random, {}},
        ConservationCase{"UnbufferedUniform", 6, 0.9, Buffering::None, Contention::Alternate, {}},
        ConservationCase{"UnbufferedPermutation",
                         3,
                         1.0,
                         Buffering::None,
                         Contention::Random,
                         {TrafficKind::Permutation, 0}},
        ConservationCase{"BufferedHotspot",
                         4,
                         0.5,
                         Buffering::Single,
                         Contention::Alternate,
                         {TrafficKind::Hotspot, 0.3}},
        ConservationCase{"TwoByTwo", 1, 1.0, Buffering::Single, Contention::Alternate, {}}),
    [](const testing::TestParamInfo<ConservationCase>& test) { return test.param.name; });

// Unbuffered, the inputs are empty at every arrival, so what stands at the
// inputs after a cycle is exactly that cycle's arrivals.
std::vector<std::uint32_t> Arrivals(const LoadRun& run) {
  std::vector<std::uint32_t> destinations;
  for (std::uint32_t port = 0; port < run.Network().Ports(); ++port) {
    const Cell cell = run.Network().At(1, port);
    if (cell != 0) destinations.push_back(Destination(cell));
  }
  return destinations;
}

TEST(TrafficTest, PermutationArrivalsOfACycleHaveDistinctDestinations) {
  StudySettings settings;
  settings.Stages = 5;
  settings.Buffer = Buffering::None;
  settings.Pattern = {TrafficKind::Permutation, 0};
  LoadRun run(settings, 0.8, 0);
  std::set<std::uint32_t> seen;
  for (int cycle = 0; cycle < 200; ++cycle) {
    run.Step();
    const std::vector<std::uint32_t> arrivals = Arrivals(run);
    EXPECT_EQ(std::set<std::uint32_t>(arrivals.begin(), arrivals.end()).size(), arrivals.size());
    seen.insert(arrivals.begin(), arrivals.end());
  }
  EXPECT_EQ(seen.size(), 32U) << "every output is addressed over time";
}

TEST(TrafficTest, HotspotSendsItsFractionToOutputZero) {
  StudySettings settings;
  settings.Stages = 4;
  settings.Buffer = Buffering::None;
  settings.Pattern = {TrafficKind::Hotspot, 0.25};
  LoadRun run(settings, 1.0, 0);
  double toZero = 0;
  double total = 0;
  for (int cycle = 0; cycle < 4000; ++cycle) {
    run.Step();
    for (std::uint32_t destination : Arrivals(run)) {
      total += 1;
      toZero += destination == 0 ? 1 : 0;
    }
  }
  // F of them, and a 1/16 share of the uniform rest: 0.296875.
  EXPECT_NEAR(toZero / total, 0.25 + 0.75 / 16, 0.01);
}

// Patel's analysis is exact for the unbuffered network under uniform traffic:
// the measured throughput lies within 4 standard errors of it.
TEST(PatelTest, UnbufferedThroughputMatchesTheTheoryForOneToTenStages) {
  EXPECT_NEAR(PatelThroughput(3, 1.0), 0.5166, 0.0001);
  const std::vector<double> loads = {0.25, 0.6, 1.0};
  for (int stages = 1; stages <= 10; ++stages) {
    StudySettings settings;
    settings.Stages = stages;
    settings.Buffer = Buffering::None;
    settings.Cycles = stages <= 6 ? 20'000 : 2'000;
    settings.Warmup = 20;
    settings.Seed = 11;
    const std::vector<LoadPointResult> results =
        RunStudy(settings, loads, std::max(1U, std::thread::hardware_concurrency()));
    ASSERT_EQ(results.size(), loads.size());
    for (const LoadPointResult& r : results) {
      const double standardError = r.ThroughputCi95 / 2.262;  // t at 9 degrees of freedom
      EXPECT_GT(standardError, 0);
      EXPECT_LE(std::abs(r.Throughput - r.Patel), 4 * standardError)
          << stages << " stages, load " << r.OfferedLoad << ": " << r.Throughput << " against "
          << r.Patel;
      EXPECT_NEAR(r.Refused, 0, 1e-12);
      EXPECT_NEAR(r.Dropped, 1 - r.Throughput / r.OfferedLoad, 0.01);
    }
  }
}

TEST(StudyTest, LightLoadIsDeliveredWithTheLeastDelay) {
  StudySettings settings;
  settings.Stages = 6;
  settings.Cycles = 5'000;
  const LoadPointResult r = RunStudy(settings, {0.01}, 2)[0];
  EXPECT_NEAR(r.Throughput, 0.01, 0.002);
  EXPECT_GE(r.DelayMean, 7.0) << "n + 1 cycles at the least";
  EXPECT_LT(r.DelayMean, 7.2);
  EXPECT_EQ(r.DelayP99, 8) << "a packet rarely waits, and then a cycle";
  EXPECT_NEAR(r.Crossbar, 1 - std::pow(1 - 0.01 / 64, 64), 1e-12);
}

TEST(StudyTest, NoTrafficMeansNoThroughputAndNoDelay) {
  const LoadPointResult r = RunStudy(StudySettings{}, {0.0}, 1)[0];
  EXPECT_EQ(r.Throughput, 0);
  EXPECT_TRUE(std::isnan(r.DelayMean));
  EXPECT_TRUE(std::isnan(r.DelayP99));
  EXPECT_EQ(r.Refused, 0);
}

TEST(StudyTest, ResultsDoNotDependOnTheThreadsOrTheirOrder) {
  StudySettings settings;
  settings.Stages = 5;
  settings.Cycles = 3'000;
  settings.Priority = Contention::Random;
  settings.Pattern = {TrafficKind::Hotspot, 0.1};
  const std::vector<double> loads = {0.2, 0.5, 0.9};
  const std::vector<LoadPointResult> one = RunStudy(settings, loads, 1);
  const std::vector<LoadPointResult> many = RunStudy(settings, loads, 7);
  const std::vector<LoadPointResult> alone = RunStudy(settings, {0.5}, 3);
  ASSERT_EQ(one.size(), many.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].Throughput, many[i].Throughput);
    EXPECT_EQ(one[i].DelayMean, many[i].DelayMean);
    EXPECT_EQ(one[i].DelayCi95, many[i].DelayCi95);
  }
  // A load's draws are keyed by the load itself: alone it gives what it
  // gives within the sweep.
  EXPECT_EQ(alone[0].Throughput, one[1].Throughput);
  EXPECT_EQ(alone[0].DelayMean, one[1].DelayMean);
}

}  // namespace
}  // namespace banyan::load
