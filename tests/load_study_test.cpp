// The load study: packets are conserved every cycle, the traffic patterns
// address as they promise, and the unbuffered network carries what Patel's
// analysis says it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <thread>

#include "core/engines/sliced_run.h"
#include "core/study/load_study.h"
#include "core/study/statistics.h"
#include "tests/counters_helpers.h"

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
  settings.Depth = c.buffer == Buffering::None ? 0 : 1;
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
  settings.Depth = 0;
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

// The same on the fast engine, whose permutation is drawn over its storage
// order of the inputs; a destination in copy c of a small network is told as
// c times the ports on.
std::vector<std::uint32_t> Arrivals(const SlicedRun& run) {
  const SlicedNetwork::Draws& draws = run.LastDraws();
  const std::size_t words = run.Network().Words();
  const auto bits = static_cast<std::size_t>(run.Network().Stages());
  std::vector<std::uint32_t> destinations;
  for (std::uint32_t row = 0; row < run.Network().Rows(); ++row) {
    for (std::size_t side = 0; side < 2; ++side) {
      if (((draws.arrive[side * words + row / 64] >> (row % 64)) & 1U) == 0) continue;
      std::uint32_t destination = 0;
      for (std::size_t bit = 0; bit < bits; ++bit) {
        const std::uint64_t plane =
            draws.destination[(std::size_t{row / 64} * 2 + side) * bits + bit];
        destination |= static_cast<std::uint32_t>((plane >> (row % 64)) & 1U) << bit;
      }
      const std::uint32_t copy =
          run.Network().InputAt(row, static_cast<std::uint32_t>(side)) / run.Network().Ports();
      destinations.push_back(copy * run.Network().Ports() + destination);
    }
  }
  return destinations;
}

TEST(TrafficTest, FastPermutationArrivalsOfACycleHaveDistinctDestinations) {
  for (const int stages : {1, 5, 8}) {
    StudySettings settings;
    settings.Stages = stages;
    settings.Wires = Wiring::Omega;
    settings.Pattern = {TrafficKind::Permutation, 0};
    SlicedRun run(settings, 0.8, 0);
    std::vector<std::uint64_t> byOutput(std::size_t{run.Copies()} << stages, 0);
    std::size_t total = 0;
    for (int cycle = 0; cycle < 400; ++cycle) {
      run.Step();
      const std::vector<std::uint32_t> arrivals = Arrivals(run);
      ASSERT_EQ(std::set<std::uint32_t>(arrivals.begin(), arrivals.end()).size(), arrivals.size())
          << stages << " stages, cycle " << cycle;
      for (const std::uint32_t d : arrivals) ++byOutput[d];
      total += arrivals.size();
    }
    // Each output of each copy addressed as often, within five standard
    // errors.
    const double share = 1.0 / static_cast<double>(byOutput.size());
    const double spread = 5 * std::sqrt(share * (1 - share) * static_cast<double>(total));
    for (std::size_t output = 0; output < byOutput.size(); ++output) {
      EXPECT_NEAR(static_cast<double>(byOutput[output]), share * static_cast<double>(total), spread)
          << stages << " stages, output " << output;
    }
  }
}

// A hot spot sends its fraction to its output, 0 or any other, on both
// engines.
TEST(TrafficTest, HotspotSendsItsFractionToTheHotOutput) {
  for (const std::uint32_t output : {0U, 11U}) {
    StudySettings settings;
    settings.Stages = 4;
    settings.Depth = 0;
    settings.Pattern = {TrafficKind::Hotspot, 0.25, output};
    LoadRun reference(settings, 1.0, 0);
    SlicedRun fast(settings, 1.0, 0);
    double toHot[2] = {0, 0};
    double total[2] = {0, 0};
    for (int cycle = 0; cycle < 4000; ++cycle) {
      reference.Step();
      fast.Step();
      for (std::uint32_t destination : Arrivals(reference)) {
        total[0] += 1;
        toHot[0] += destination == output ? 1 : 0;
      }
      for (std::uint32_t destination : Arrivals(fast)) {
        total[1] += 1;
        toHot[1] += destination % 16 == output ? 1 : 0;
      }
    }
    EXPECT_EQ(total[1], 16.0 * fast.Copies() * 4000) << "every input, every cycle, at full load";
    for (int engine = 0; engine < 2; ++engine) {
      // F of them, and a 1/16 share of the uniform rest: 0.296875.
      EXPECT_NEAR(toHot[engine] / total[engine], 0.25 + 0.75 / 16, 0.01)
          << "output " << output << (engine == 0 ? ", reference" : ", fast");
    }
  }
}

// The traffics of the scheduling papers, as their definitions say: diagonal
// sends 2/3 of an input's packets to its own output and 1/3 to the next,
// unbalanced:W a share W to its own and the rest uniformly, and bursty:L
// bursts of L packets on average for one destination each, at the load
// offered. Counted at the inputs of an unbuffered 16x16 banyan, where every
// arrival of a cycle stands at its own input.
TEST(TrafficTest, DiagonalUnbalancedAndBurstyTrafficsAreAsDefined) {
  const auto run = [](Traffic traffic, double load, int cycles) {
    StudySettings settings;
    settings.Stages = 4;
    settings.Depth = 0;
    settings.Pattern = traffic;
    LoadRun reference(settings, load, 0);
    struct Seen {
      double Arrivals = 0, Own = 0, Next = 0, Bursts = 0;
    } seen;
    std::vector<std::int64_t> last(16, -1);  // the destination of each input's last cycle
    for (int cycle = 0; cycle < cycles; ++cycle) {
      reference.Step();
      for (std::uint32_t input = 0; input < 16; ++input) {
        const Cell cell = reference.Network().At(1, input);
        if (cell == 0) {
          last[input] = -1;
          continue;
        }
        const std::uint32_t to = Destination(cell);
        seen.Arrivals += 1;
        seen.Own += to == input ? 1 : 0;
        seen.Next += to == (input + 1) % 16 ? 1 : 0;
        seen.Bursts += last[input] != static_cast<std::int64_t>(to) ? 1 : 0;
        last[input] = to;
      }
    }
    const double offered = seen.Arrivals / (16.0 * cycles);
    return std::array<double, 4>{offered, seen.Own / seen.Arrivals, seen.Next / seen.Arrivals,
                                 seen.Arrivals / seen.Bursts};
  };
  const auto diagonal = run({TrafficKind::Diagonal}, 0.8, 20000);
  EXPECT_NEAR(diagonal[0], 0.8, 0.01);
  EXPECT_NEAR(diagonal[1], 2.0 / 3, 0.01);
  EXPECT_NEAR(diagonal[2], 1.0 / 3, 0.01);
  const auto unbalanced = run({TrafficKind::Unbalanced, 0.5}, 0.7, 20000);
  EXPECT_NEAR(unbalanced[0], 0.7, 0.01);
  EXPECT_NEAR(unbalanced[1], 0.5 + 0.5 / 16, 0.01);
  for (const double length : {1.0, 8.0, 32.0}) {
    Traffic bursty{TrafficKind::Bursty};
    bursty.BurstLength = length;
    const auto measured = run(bursty, 0.6, 200000);
    EXPECT_NEAR(measured[0], 0.6, 0.02) << "the load offered, bursts of " << length;
    // A burst that follows another to the same output (1 in 16) runs on.
    EXPECT_NEAR(measured[3], length, length * 0.06) << "packets a burst";
  }
}

// At full load and alternating priority nothing is left to chance under a
// fixed permutation: both engines count the same, for every wiring.
TEST(TrafficTest, FixedPermutationsCountTheSameOnBothEngines) {
  for (const Wiring wiring : {Wiring::Banyan, Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    for (const TrafficKind kind :
         {TrafficKind::Identity, TrafficKind::Reversal, TrafficKind::Shuffle}) {
      for (const Buffering buffer : {Buffering::Single, Buffering::None}) {
        for (int stages = 1; stages <= 9; ++stages) {
          StudySettings settings;
          settings.Stages = stages;
          settings.Wires = wiring;
          settings.Depth = buffer == Buffering::None ? 0 : 1;
          settings.Pattern = {kind, 0};
          settings.Cycles = 200;
          settings.Warmup = 30;
          const Counters reference = RunBatch(settings, 1.0, 0);
          settings.Simulator = Engine::Fast;
          const Counters fast = RunBatch(settings, 1.0, 0);
          const std::string what = "wiring " + std::to_string(static_cast<int>(wiring)) +
                                   ", traffic " + std::to_string(static_cast<int>(kind)) + ", " +
                                   std::to_string(stages) + " stages, " +
                                   (buffer == Buffering::None ? "unbuffered" : "buffered");
          testing_support::ExpectSameCounters(fast, reference, what);
        }
      }
    }
  }
  // The lesson the wirings teach: the identity passes the omega network
  // whole and blocks in the banyan.
  StudySettings settings;
  settings.Stages = 3;
  settings.Depth = 0;
  settings.Pattern = {TrafficKind::Identity, 0};
  settings.Simulator = Engine::Fast;
  settings.Wires = Wiring::Omega;
  const Counters omega = RunBatch(settings, 1.0, 0);
  EXPECT_EQ(omega.Dropped, 0U);
  settings.Wires = Wiring::Banyan;
  EXPECT_GT(RunBatch(settings, 1.0, 0).Dropped, 0U);
}

// Random traffic on the fast engine is drawn from its own stream: the
// figures agree with the reference engine's within their noise, for each
// traffic and wiring, buffered and not.
TEST(TrafficTest, EveryTrafficGivesTheSameFiguresOnBothEngines) {
  struct Case {
    Traffic traffic;
    Wiring wiring;
    Buffering buffer;
  };
  const Case cases[] = {
      {{TrafficKind::Hotspot, 0.2}, Wiring::Banyan, Buffering::Single},
      {{TrafficKind::Hotspot, 0.1}, Wiring::Omega, Buffering::None},
      {{TrafficKind::Permutation, 0}, Wiring::Baseline, Buffering::Single},
      {{TrafficKind::Permutation, 0}, Wiring::Butterfly, Buffering::None},
      {{TrafficKind::Uniform, 0}, Wiring::Omega, Buffering::Single},
  };
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  for (const Case& c : cases) {
    StudySettings settings;
    settings.Stages = 5;
    settings.Wires = c.wiring;
    settings.Depth = c.buffer == Buffering::None ? 0 : 1;
    settings.Priority = Contention::Random;
    settings.Pattern = c.traffic;
    settings.Cycles = 40'000;
    settings.Seed = 5;
    const LoadPointResult reference = RunStudy(settings, {0.7}, threads)[0];
    settings.Simulator = Engine::Fast;
    const LoadPointResult fast = RunStudy(settings, {0.7}, threads)[0];
    const std::string what = "wiring " + std::to_string(static_cast<int>(c.wiring)) + ", traffic " +
                             std::to_string(static_cast<int>(c.traffic.Kind));
    const double t = 2.262;  // t at 9 degrees of freedom
    EXPECT_LE(std::abs(fast.Throughput - reference.Throughput),
              4 * std::hypot(fast.ThroughputCi95, reference.ThroughputCi95) / t)
        << what << ": " << fast.Throughput << " against " << reference.Throughput;
    EXPECT_LE(std::abs(fast.DelayMean - reference.DelayMean),
              4 * std::hypot(fast.DelayCi95, reference.DelayCi95) / t)
        << what << ": " << fast.DelayMean << " against " << reference.DelayMean;
    EXPECT_GT(fast.ThroughputCi95, 0) << what;
  }
}

// Patel's analysis is exact for the unbuffered network under uniform traffic:
// the measured throughput lies within 4 standard errors of it.
// Both engines, each on its own random stream.
TEST(PatelTest, UnbufferedThroughputMatchesTheTheoryForOneToTenStages) {
  EXPECT_NEAR(PatelThroughput(3, 1.0), 0.5166, 0.0001);
  const std::vector<double> loads = {0.25, 0.6, 1.0};
  for (int run = 0; run < 20; ++run) {
    const int stages = run % 10 + 1;
    StudySettings settings;
    settings.Simulator = run < 10 ? Engine::Reference : Engine::Fast;
    settings.Stages = stages;
    // Every wiring of two-by-two elements is the banyan relabelled, Patel's
    // network too.
    settings.Wires = std::array{Wiring::Banyan, Wiring::Omega, Wiring::Baseline,
                                Wiring::Butterfly}[static_cast<std::size_t>(run % 4)];
    settings.Depth = 0;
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
          << stages << " stages, wiring " << run % 4 << ", load " << r.OfferedLoad << ", engine "
          << (run < 10 ? "reference" : "fast") << ": " << r.Throughput << " against " << r.Patel;
      EXPECT_NEAR(r.Refused, 0, 1e-12);
      // Every packet offered is read out or dropped, but for the few still
      // in flight (the offered count, not the nominal load: with two inputs
      // the arrivals stray from it by a percent).
      EXPECT_NEAR(r.Dropped,
                  1 - static_cast<double>(r.Total.ReadOut) / static_cast<double>(r.Total.Offered),
                  0.005)
          << stages << " stages, load " << r.OfferedLoad << ", engine "
          << (run < 10 ? "reference" : "fast");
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

namespace banyan::load {
namespace {

struct IntervalCase {
  const char* name;
  std::vector<double> values;
  double mean;
  double halfWidth;  // computed by hand: t(0.975, n-1) * s / sqrt(n)
};

void PrintTo(const IntervalCase& c, std::ostream* out) {
  *out << c.name;
}

class IntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTest, HalfWidthIsStudentsOnTheSampleDeviation) {
  const IntervalCase& c = GetParam();
  const MeanAndHalfWidth interval = MeanInterval(c.values);
  EXPECT_NEAR(interval.Mean, c.mean, 1e-12);
  if (std::isnan(c.halfWidth)) {
    EXPECT_TRUE(std::isnan(interval.HalfWidth));
  } else {
    EXPECT_NEAR(interval.HalfWidth, c.halfWidth, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalTest,
    testing::Values(
        // s^2 = 26 / 2 = 13, s / sqrt(3) = 2.081666, t(2) = 4.303.
        IntervalCase{"ThreeValues", {2, 4, 9}, 5, 4.303 * 2.0816660},
        // s^2 = 82.5 / 9, s / sqrt(10) = 0.9574271, t(9) = 2.262.
        IntervalCase{"TenValues", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5.5, 2.262 * 0.9574271},
        // s = 0.0707107, s / sqrt(2) = 0.05, t(1) = 12.706.
        IntervalCase{"TwoValues", {0.45, 0.55}, 0.5, 12.706 * 0.05},
        IntervalCase{"OneValue", {0.5}, 0.5, std::nan("")}),
    [](const testing::TestParamInfo<IntervalCase>& test) { return test.param.name; });

// Over many seeds the 95% interval of the unbuffered throughput covers
// Patel's exact figure in about 95% of the runs. 2000 runs cover it 1900
// times on average with a standard deviation of 9.7; the bounds lie 4.1
// deviations away, so a correct interval fails this test about once in
// 25,000 choices of seeds, and one a tenth too narrow or too wide (a wrong
// quantile or divisor) shifts the count by about 15.
TEST(IntervalTest, CoversPatelsThroughputInNineteenRunsOfTwenty) {
  StudySettings settings;
  settings.Stages = 3;
  settings.Depth = 0;
  settings.Cycles = 1'000;
  settings.Warmup = 20;
  const double patel = PatelThroughput(3, 0.8);
  int covered = 0;
  constexpr int kRuns = 2000;
  for (int seed = 1; seed <= kRuns; ++seed) {
    settings.Seed = static_cast<std::uint64_t>(seed) * 7919;
    const LoadPointResult r =
        RunStudy(settings, {0.8}, std::max(1U, std::thread::hardware_concurrency()))[0];
    covered += std::abs(r.Throughput - patel) <= r.ThroughputCi95 ? 1 : 0;
  }
  EXPECT_GE(covered, 1860) << covered << " of " << kRuns;
  EXPECT_LE(covered, 1940) << covered << " of " << kRuns;
}

// The figures of a load point against its batches' own counters, added up
// here: every packet offered is refused or accepted, every one accepted read
// out, dropped or still in flight, and each fraction is of the offered.
struct AccountingCase {
  const char* name;
  int stages;
  double load;
  Buffering buffer;
  Traffic traffic;
};

void PrintTo(const AccountingCase& c, std::ostream* out) {
  *out << c.name;
}

class AccountingTest : public testing::TestWithParam<AccountingCase> {};

TEST_P(AccountingTest, FiguresAreTheCountersOverTheOffered) {
  const AccountingCase& c = GetParam();
  StudySettings settings;
  settings.Stages = c.stages;
  settings.Depth = c.buffer == Buffering::None ? 0 : 1;
  settings.Pattern = c.traffic;
  settings.Cycles = 3'000;
  settings.Warmup = 200;
  const LoadPointResult r = RunStudy(settings, {c.load}, 4)[0];
  Counters sum;
  for (std::uint32_t batch = 0; batch < BatchCount(settings.Cycles); ++batch) {
    const Counters b = RunBatch(settings, c.load, batch);
    ASSERT_EQ(b.Offered, b.Refused + b.Accepted);
    ASSERT_EQ(b.InFlightAtStart + b.Accepted, b.ReadOut + b.Dropped + b.InFlightAtEnd);
    sum.Offered += b.Offered;
    sum.Refused += b.Refused;
    sum.Dropped += b.Dropped;
    sum.ReadOut += b.ReadOut;
    sum.Cycles += b.Cycles;
  }
  ASSERT_GT(sum.Offered, 0U);
  EXPECT_EQ(r.Total.Offered, sum.Offered);
  EXPECT_EQ(r.Total.Cycles, settings.Cycles);
  const auto offered = static_cast<double>(sum.Offered);
  EXPECT_DOUBLE_EQ(r.Refused, static_cast<double>(sum.Refused) / offered);
  EXPECT_DOUBLE_EQ(r.Dropped, static_cast<double>(sum.Dropped) / offered);
  EXPECT_DOUBLE_EQ(r.Throughput, static_cast<double>(sum.ReadOut) /
                                     (std::ldexp(1.0, c.stages) * static_cast<double>(sum.Cycles)));
  if (c.buffer == Buffering::Single && c.load == 1.0) {
    EXPECT_GT(r.Refused, 0.1);
  }
  if (c.buffer == Buffering::None) {
    EXPECT_GT(r.Dropped, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountingTest,
    testing::Values(
        AccountingCase{"BufferedFull", 4, 1.0, Buffering::Single, {}},
        AccountingCase{"BufferedLight", 6, 0.3, Buffering::Single, {}},
        AccountingCase{"UnbufferedFull", 5, 1.0, Buffering::None, {}},
        AccountingCase{"Permutation", 3, 0.9, Buffering::Single, {TrafficKind::Permutation, 0}},
        AccountingCase{"Hotspot", 4, 0.7, Buffering::None, {TrafficKind::Hotspot, 0.3}}),
    [](const testing::TestParamInfo<AccountingCase>& test) { return test.param.name; });

// The 99th percentile of the buffered network at full load, against one
// taken from every delay of its batches, sorted.
TEST(PercentileTest, IsTheDelayNinetyNinePercentOfTheReadOutsWaitAtMost) {
  StudySettings settings;
  settings.Stages = 5;
  settings.Cycles = 2'000;
  settings.Warmup = 300;
  const LoadPointResult r = RunStudy(settings, {1.0}, 3)[0];
  std::vector<std::uint64_t> delays;
  for (std::uint32_t batch = 0; batch < BatchCount(settings.Cycles); ++batch) {
    const Counters b = RunBatch(settings, 1.0, batch);
    for (std::size_t d = 0; d < b.Delays.size(); ++d) delays.insert(delays.end(), b.Delays[d], d);
  }
  std::sort(delays.begin(), delays.end());
  ASSERT_GT(delays.size(), 1000U);
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(delays.size())));
  EXPECT_EQ(r.DelayP99, static_cast<double>(delays[rank - 1]));
  EXPECT_GT(r.DelayP99, r.DelayMean + 3) << "a full buffered network has a long tail";
  EXPECT_LT(r.DelayP99, static_cast<double>(delays.back()));
}

// A hot output makes packets wait far longer than a short warm-up: the delays
// of a run that began too recently are cut off. A fixed warm-up says so; an
// extended one grows until they settle, and its mean is the higher.
TEST(WarmupTest, DelaysOfAHotspotSettleOnlyAfterALongerWarmup) {
  StudySettings settings;
  settings.Stages = 4;
  settings.Pattern = {TrafficKind::Hotspot, 0.3};
  settings.Cycles = 2'000;
  settings.Warmup = 100;
  const LoadPointResult fixed = RunStudy(settings, {1.0}, 4)[0];
  EXPECT_FALSE(fixed.DelaySettled);
  EXPECT_EQ(fixed.Warmup, 100U);
  settings.ExtendWarmup = true;
  const LoadPointResult extended = RunStudy(settings, {1.0}, 4)[0];
  EXPECT_TRUE(extended.DelaySettled);
  EXPECT_GE(extended.Warmup, 400U);
  EXPECT_LE(extended.Warmup, settings.MaxWarmup);
  EXPECT_GT(extended.DelayMean, fixed.DelayMean);
  // Uniform traffic settles within the first warm-up and is not run longer.
  settings.Pattern = {};
  settings.Warmup = kDefaultWarmup;
  const LoadPointResult uniform = RunStudy(settings, {1.0}, 4)[0];
  EXPECT_TRUE(uniform.DelaySettled);
  EXPECT_EQ(uniform.Warmup, kDefaultWarmup);
}

TEST(WarmupTest, SettledWhenTheLongestWaitIsAtMostHalfTheWarmup) {
  Counters counted;
  counted.ReadOut = 1;
  counted.Warmup = 100;
  counted.Delays.assign(51, 0);  // the longest delay 50
  EXPECT_TRUE(WarmedUp(counted, 3));
  counted.Delays.assign(52, 0);
  EXPECT_FALSE(WarmedUp(counted, 3));
  counted.Warmup = 0;
  counted.Delays.assign(5, 0);  // a transit of 3 stages with no wait at all
  EXPECT_TRUE(WarmedUp(counted, 3));
  counted.ReadOut = 0;
  counted.Delays.clear();
  EXPECT_TRUE(WarmedUp(counted, 3)) << "nothing read out, nothing cut off";
  // A packet still inside that has waited longer than half the warm-up is a
  // tail the run has not seen, whatever was read out.
  counted.Warmup = 100;
  counted.OldestInside = 50;
  EXPECT_TRUE(WarmedUp(counted, 3));
  counted.OldestInside = 51;
  EXPECT_FALSE(WarmedUp(counted, 3));
}

// The same waits against the cycles counted: a wait longer than half of them
// comes and goes too seldom for its mean to be measured.
TEST(WarmupTest, SettledOnlyWhenTheCountIsTwiceTheLongestWait) {
  Counters total;
  total.ReadOut = 1;
  total.Cycles = 1000;
  total.Delays.assign(501, 0);
  EXPECT_TRUE(CountedLongEnough(total, 3));
  total.Delays.assign(502, 0);
  EXPECT_FALSE(CountedLongEnough(total, 3));
  total.Delays.assign(5, 0);
  total.OldestInside = 501;
  EXPECT_FALSE(CountedLongEnough(total, 3)) << "a packet starving inside";
  // A hot spot under the rotating priority starves a packet for tens of
  // thousands of cycles: 20,000 counted cycles do not settle it.
  StudySettings settings;
  settings.Radix = 8;
  settings.Stages = 2;
  settings.Pattern = {TrafficKind::Hotspot, 0.2};
  settings.Cycles = 20'000;
  settings.Warmup = 40'000;
  const LoadPointResult starved = RunStudy(settings, {1.0}, 4)[0];
  EXPECT_EQ(starved.State, Steadiness::NotSettled);
  EXPECT_GT(2 * starved.OldestInside, starved.Total.Cycles);
  settings.Priority = Contention::Random;
  const LoadPointResult fair = RunStudy(settings, {1.0}, 4)[0];
  EXPECT_LT(fair.OldestInside, 2'000U) << "random priority starves no packet that long";
}

// Batches whose occupancy grows from the early to the late half of the
// counting, or who gain packets from the first cycle to the last, beyond
// their noise, are still filling; the same growth drowned in noise is not.
TEST(WarmupTest, QueuesStillFillingAreToldFromNoise) {
  const auto batches = [](const std::vector<std::int64_t>& growth, std::int64_t gained) {
    std::vector<Counters> out;
    for (std::size_t b = 0; b < growth.size(); ++b) {
      Counters c;
      c.Cycles = 1000;
      c.InsideEarly = 50'000;
      c.InsideLate = static_cast<std::uint64_t>(500 * (100 + growth[b]));
      c.InFlightAtStart = 100;
      c.InFlightAtEnd = static_cast<std::uint64_t>(100 + (b % 2 == 0 ? gained : -gained));
      out.push_back(c);
    }
    return out;
  };
  const std::vector<std::int64_t> steady = {1, -1, 2, -2, 0, 1, -1, 0, 2, -2};
  EXPECT_FALSE(StillFilling(batches(steady, 3), Evidence::Suspected));
  EXPECT_FALSE(StillFilling(batches(steady, 3), Evidence::Shown));
  const std::vector<std::int64_t> filling = {3, 4, 2, 5, 3, 4, 3, 2, 4, 5};
  EXPECT_TRUE(StillFilling(batches(filling, 3), Evidence::Suspected));
  EXPECT_TRUE(StillFilling(batches(filling, 3), Evidence::Shown));
  const std::vector<std::int64_t> weak = {2, 0, 2, -1, 1, 1, 0, 1, 2, -1};
  EXPECT_TRUE(StillFilling(batches(weak, 3), Evidence::Suspected));
  EXPECT_FALSE(StillFilling(batches(weak, 3), Evidence::Shown))
      << "a hint of growth warms up longer, but marks nothing";
  // Packets gained in every batch, with a flat occupancy.
  std::vector<Counters> gaining = batches(steady, 0);
  for (std::size_t b = 0; b < gaining.size(); ++b) gaining[b].InFlightAtEnd = 120 + b % 3;
  EXPECT_TRUE(StillFilling(gaining, Evidence::Shown));
}

// Ten batches of a load point as the runs give them: steady, with a packet
// that waited `oldest` cycles, and occupancy that grows by `growth` packets
// a cycle from the early half of the count to the late one.
std::vector<Counters> Batches(std::uint64_t copies, std::uint64_t oldest, std::uint64_t growth) {
  std::vector<Counters> out;
  for (std::uint64_t b = 0; b < 10; ++b) {
    Counters c;
    c.Cycles = 1000;
    c.Copies = copies;
    c.Warmup = 100'000;
    c.ReadOut = copies * (4000 + 37 * b);  // 8 ports: about half a packet a cycle
    c.Offered = c.Accepted = c.ReadOut;
    c.DelaySum = 5 * c.ReadOut + 11 * b;
    c.Delays.assign(11, 0);
    c.Delays[5] = c.ReadOut;
    c.OldestInside = oldest;
    c.InFlightAtStart = c.InFlightAtEnd = 100 + b % 3;
    c.InsideEarly = 50'000 + 7 * (b % 4);
    c.InsideLate = c.InsideEarly + 500 * growth;
    out.push_back(c);
  }
  return out;
}

// What a load point's batches say of it: its interval is Student's over the
// batches' own throughputs, each per port and per cycle of every copy side
// by side; it is unsettled when its queues are shown to fill, or when a
// packet waited longer than half the cycles counted in all, whatever the
// warm-up.
TEST(SummariseTest, IntervalsAndSettlingComeFromTheBatches) {
  StudySettings settings;  // 8 ports
  settings.Depth = 8;
  for (const std::uint64_t copies : {1U, 8U}) {
    const std::vector<Counters> steady = Batches(copies, 10, 0);
    const LoadPointResult r = Summarise(settings, 0.5, steady);
    std::vector<double> throughputs;
    throughputs.reserve(steady.size());
    for (const Counters& c : steady) {
      throughputs.push_back(static_cast<double>(c.ReadOut) /
                            (8.0 * 1000.0 * static_cast<double>(copies)));
    }
    EXPECT_DOUBLE_EQ(r.ThroughputCi95, MeanInterval(throughputs).HalfWidth) << copies << " copies";
    EXPECT_NEAR(r.Throughput, 0.5 + 37 * 4.5 / 8000, 1e-12) << copies << " copies";
    EXPECT_EQ(r.State, Steadiness::Settled) << copies << " copies";
  }
  EXPECT_EQ(Summarise(settings, 0.5, Batches(1, 10, 3)).State, Steadiness::NotSettled)
      << "queues that fill in every batch";
  settings.Depth = 0;
  EXPECT_EQ(Summarise(settings, 0.5, Batches(1, 10, 3)).State, Steadiness::Settled)
      << "without buffers nothing can fill: the same growth is the stages' noise";
  // 10,000 cycles counted: a packet 4,000 cycles old is seen, one 6,000
  // cycles old comes too seldom to be measured, whatever the warm-up.
  EXPECT_EQ(Summarise(settings, 0.5, Batches(1, 4000, 0)).State, Steadiness::Settled);
  EXPECT_EQ(Summarise(settings, 0.5, Batches(1, 6000, 0)).State, Steadiness::NotSettled);
}

// When a point's queues seem to fill it warms up four times longer: on a
// hint the first time, after that only on growth shown, so that noise never
// climbs to the longest warm-up; never where nothing can fill or no steady
// state exists, nor beyond the longest allowed.
TEST(WarmupTest, AnotherWarmupNeedsGrowthAndAfterTheFirstGrowthShown) {
  StudySettings deep;
  deep.Depth = 4;
  deep.ExtendWarmup = true;
  const auto at = [](std::vector<Counters> batches, std::uint64_t warmup) {
    for (Counters& c : batches) c.Warmup = warmup;
    return batches;
  };
  // A hint: the late half fuller by a packet in all but a few batches.
  std::vector<Counters> hint = Batches(1, 10, 0);
  const std::int64_t hints[] = {2, 0, 2, -1, 1, 1, 0, 1, 2, -1};
  for (std::size_t b = 0; b < hint.size(); ++b) {
    hint[b].InsideLate =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(hint[b].InsideEarly) + 500 * hints[b]);
  }
  ASSERT_TRUE(StillFilling(hint, Evidence::Suspected));
  ASSERT_FALSE(StillFilling(hint, Evidence::Shown));
  const std::vector<Counters> shown = Batches(1, 10, 3);
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(hint, 1000), 0), 4000U);
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(hint, 4000), 1), std::nullopt) << "a second hint";
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(shown, 4000), 1), 16000U);
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(shown, 200'000), 3), deep.MaxWarmup);
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(shown, deep.MaxWarmup), 4), std::nullopt);
  EXPECT_EQ(LongerWarmup(deep, 0.5, at(Batches(1, 10, 0), 1000), 0), std::nullopt);
  StudySettings single = deep;
  single.Depth = 1;
  EXPECT_EQ(LongerWarmup(single, 0.5, at(shown, 1000), 0), std::nullopt)
      << "a single buffer settles within its waits";
  StudySettings fixed = deep;
  fixed.ExtendWarmup = false;
  EXPECT_EQ(LongerWarmup(fixed, 0.5, at(shown, 1000), 0), std::nullopt);
  StudySettings outputs;
  outputs.Fabric = FabricKind::CrossbarOutput;
  outputs.ExtendWarmup = true;
  EXPECT_EQ(LongerWarmup(outputs, 1.0, at(shown, 1000), 0), std::nullopt) << "no steady state";
  EXPECT_EQ(LongerWarmup(outputs, 0.9, at(shown, 1000), 0), 4000U);
}

// A load point whose queues filled is warmed up longer and then measured
// once more on fresh streams: the warm-up it reports was run twice, once to
// decide that the queues no longer fill and once for the figures, so that
// the figures are not the ones the choice was made on.
TEST(WarmupTest, AnExtendedPointIsMeasuredAgainAfterTheChoice) {
  StudySettings settings;
  settings.Radix = 8;
  settings.Stages = 2;
  settings.Depth = 64;
  settings.Cycles = 20'000;
  settings.ExtendWarmup = true;
  std::atomic<std::uint64_t> extra{0};
  const LoadPointResult r = RunStudy(settings, {0.6}, 4, nullptr, &extra)[0];
  ASSERT_GT(r.Warmup, settings.Warmup) << "deep FIFOs near saturation fill for longer";
  const std::uint64_t oneRound = BatchCount(settings.Cycles) * r.Warmup + settings.Cycles;
  EXPECT_GE(extra.load(), 2 * oneRound) << "the chosen warm-up ran once to decide, once to measure";
}

// The fixed permutations move the ports' base-k digits: none, all reversed,
// or all rotated left by one (the perfect shuffle).
TEST(TrafficTest, FixedPermutationsMoveTheDigitsAsNamed) {
  struct Case {
    int radix;
    int stages;
    TrafficKind kind;
    std::uint32_t input;
    std::uint32_t destination;
  };
  const Case cases[] = {
      {2, 3, TrafficKind::Identity, 5, 5},         {2, 3, TrafficKind::Reversal, 0b001, 0b100},
      {2, 3, TrafficKind::Reversal, 0b110, 0b011}, {2, 3, TrafficKind::Shuffle, 0b011, 0b110},
      {2, 3, TrafficKind::Shuffle, 0b100, 0b001},  {4, 2, TrafficKind::Reversal, 1, 4},
      {4, 2, TrafficKind::Reversal, 6, 9},         {4, 3, TrafficKind::Shuffle, 1, 4},
      {4, 3, TrafficKind::Shuffle, 16, 1},         {8, 2, TrafficKind::Shuffle, 15, 57},
  };
  for (const Case& c : cases) {
    StudySettings settings;
    settings.Radix = c.radix;
    settings.Stages = c.stages;
    settings.Pattern = {c.kind, 0};
    EXPECT_EQ(FixedDestination(settings, c.input), c.destination)
        << "radix " << c.radix << ", " << c.stages << " stages, input " << c.input;
  }
}

// At full load every input is offered a packet every cycle, and every
// offered packet is either accepted or refused, on both engines.
TEST(OfferedTest, EveryArrivalIsOfferedAndAcceptedOrRefused) {
  StudySettings settings;
  settings.Stages = 5;
  constexpr int kCycles = 300;
  const auto check = [&](const Counters& c, const char* engine) {
    EXPECT_EQ(c.Offered, 32U * c.Copies * kCycles) << engine;
    EXPECT_EQ(c.Offered, c.Accepted + c.Refused) << engine;
    EXPECT_GT(c.Refused, 0U) << engine << ": single contacts refuse under full load";
  };
  LoadRun reference(settings, 1.0, 0);
  SlicedRun fast(settings, 1.0, 0);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    reference.Step();
    fast.Step();
  }
  check(reference.Count(), "reference");
  check(fast.Count(), "fast");
  EXPECT_EQ(fast.Count().Copies, 8U) << "a batch of 10,000 cycles packs eight copies";
}

// An output queue offered a packet a cycle has no steady state: it is
// reported as such, with no interval and no delay; below that load, and on
// fabrics whose queues are bounded, it settles.
TEST(WarmupTest, AnOutputQueueOfferedAPacketACycleHasNoSteadyState) {
  StudySettings settings;
  settings.Fabric = FabricKind::CrossbarOutput;
  settings.Cycles = 4000;
  settings.ExtendWarmup = true;
  const std::vector<LoadPointResult> r = RunStudy(settings, {0.9, 1.0}, 4);
  EXPECT_EQ(r[0].State, Steadiness::Settled);
  EXPECT_FALSE(std::isnan(r[0].DelayCi95));
  EXPECT_EQ(r[1].State, Steadiness::Unbounded);
  EXPECT_FALSE(r[1].DelaySettled);
  EXPECT_TRUE(std::isnan(r[1].ThroughputCi95));
  EXPECT_TRUE(std::isnan(r[1].DelayMean));
  EXPECT_TRUE(std::isnan(r[1].DelayCi95));
  EXPECT_EQ(r[1].Warmup, settings.Warmup) << "no warm-up can settle it";
  EXPECT_GT(r[1].StillInside, 0U);
  // Output 0 takes 0.3 + 0.7 / 8 of every input's packets: 8 x 0.3 x 0.3875
  // is under one a cycle, 8 x 0.4 x 0.3875 over.
  settings.Pattern = {TrafficKind::Hotspot, 0.3};
  EXPECT_FALSE(HasNoSteadyState(settings, 0.3));
  EXPECT_TRUE(HasNoSteadyState(settings, 0.4));
  settings.Pattern = {TrafficKind::Permutation, 0};
  EXPECT_FALSE(HasNoSteadyState(settings, 1.0)) << "one packet a cycle for each output at most";
  settings.Fabric = FabricKind::CrossbarInput;
  settings.Pattern = {};
  EXPECT_FALSE(HasNoSteadyState(settings, 1.0)) << "its FIFOs are bounded";
}

// An output queue near a packet a cycle forgets its start over thousands of
// cycles while its packets wait only tens: no wait a run shows tells it, so
// the warm-up outlasts three of the queue's relaxation times from the start,
// and a fixed warm-up shorter than that is not called settled.
TEST(WarmupTest, AQueueNearSaturationWarmsUpForItsRelaxationTime) {
  StudySettings settings;
  settings.Fabric = FabricKind::CrossbarOutput;
  settings.Stages = 4;
  settings.Cycles = 4000;
  // Sixteen inputs each send output 0 a packet with probability 0.95 / 16:
  // variance 0.95 (1 - 0.95 / 16), relaxation 2 x 0.8936 / 0.05^2.
  EXPECT_EQ(RelaxationCycles(settings, 0.95), 715U);
  EXPECT_EQ(RelaxationCycles(settings, 0.5), 4U);
  settings.ExtendWarmup = true;
  const LoadPointResult extended = RunStudy(settings, {0.95}, 4)[0];
  EXPECT_EQ(extended.State, Steadiness::Settled);
  EXPECT_GE(extended.Warmup, kWarmupRelaxations * 715);
  settings.ExtendWarmup = false;
  const LoadPointResult fixed = RunStudy(settings, {0.95}, 4)[0];
  EXPECT_EQ(fixed.Warmup, kDefaultWarmup);
  EXPECT_EQ(fixed.State, Steadiness::NotSettled);
  // No queue builds where each output has one input.
  settings.Pattern = {TrafficKind::Permutation, 0};
  EXPECT_EQ(RelaxationCycles(settings, 0.95), 0U);
  settings.Fabric = FabricKind::Banyan;
  settings.Pattern = {};
  EXPECT_EQ(RelaxationCycles(settings, 0.95), 0U) << "its queues' loads are not known";
}

}  // namespace
}  // namespace banyan::load
