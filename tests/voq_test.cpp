// The crossbar with virtual output queues: its schedulers' matchings, their
// pointers, and the results the scheduling papers state for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "core/fabrics/voq_scheduler.h"
#include "core/study/load_study.h"

namespace banyan::load {
namespace {

using Lengths = std::vector<std::uint32_t>;  // input i's queue for output o at i * N + o

VoqScheduler::Lengths LengthsOf(const Lengths& lengths, std::uint32_t ports) {
  return [&lengths, ports](std::uint32_t i, std::uint32_t o) { return lengths[i * ports + o]; };
}

VoqScheduler::Draws WordsOf(std::mt19937& random) {
  return [&random](int, std::uint32_t) { return static_cast<std::uint32_t>(random()); };
}

// The greatest total length of any matching, by trying every one: the
// permutations of the outputs, pairs of no length left out.
std::uint64_t BestWeight(const Lengths& lengths, std::uint32_t ports) {
  std::vector<std::uint32_t> outputs(ports);
  std::iota(outputs.begin(), outputs.end(), 0U);
  std::uint64_t best = 0;
  do {
    std::uint64_t weight = 0;
    for (std::uint32_t i = 0; i < ports; ++i) weight += lengths[i * ports + outputs[i]];
    best = std::max(best, weight);
  } while (std::next_permutation(outputs.begin(), outputs.end()));
  return best;
}

// On many random queue matrices, each scheduler's matching is a matching of
// queues that hold packets: no input and no output twice. iSLIP (and PIM)
// with N iterations leave no pair of an unmatched input and output with
// packets between them (maximal), and so does the wavefront arbiter in its
// one pass; MWM's total is the best of all matchings.
TEST(VoqSchedulerTest, EveryMatchingIsOneAndEachSchedulerKeepsItsPromise) {
  std::mt19937 random(7);
  for (const SchedulerRow& row : kSchedulers) {
    const Scheduler kind = row.Value;
    for (const std::uint32_t ports : {2U, 3U, 5U, 6U}) {
      VoqScheduler scheduler(ports, kind, static_cast<int>(ports));
      for (int trial = 0; trial < 300; ++trial) {
        Lengths lengths(static_cast<std::size_t>(ports) * ports);
        for (std::uint32_t& length : lengths) {
          length = random() % 3 == 0 ? static_cast<std::uint32_t>(random() % 5) : 0;
        }
        const std::vector<std::uint32_t>& match =
            scheduler.Match(LengthsOf(lengths, ports), WordsOf(random));
        std::vector<int> taken(ports, 0);
        std::uint64_t weight = 0;
        for (std::uint32_t i = 0; i < ports; ++i) {
          if (match[i] == VoqScheduler::kNone) continue;
          ASSERT_LT(match[i], ports);
          EXPECT_GT(lengths[i * ports + match[i]], 0U) << "an empty queue matched";
          EXPECT_EQ(++taken[match[i]], 1) << "output " << match[i] << " twice";
          weight += lengths[i * ports + match[i]];
        }
        if (kind == Scheduler::Mwm) {
          EXPECT_EQ(weight, BestWeight(lengths, ports));
        } else if (kind != Scheduler::Rrm) {
          for (std::uint32_t i = 0; i < ports; ++i) {
            for (std::uint32_t o = 0; o < ports; ++o) {
              EXPECT_FALSE(match[i] == VoqScheduler::kNone && taken[o] == 0 &&
                           lengths[i * ports + o] > 0)
                  << "input " << i << " and output " << o << " left apart after N iterations";
            }
          }
        }
      }
    }
  }
}

// The wavefront arbiter by its definition: the pairs of the priority
// diagonal (input i, output i + p mod N) go first, so every one of them that
// is requested is matched; the priority diagonal moves on by one each
// matching; and with every queue full the matching is that diagonal itself,
// so that in N cycles each input is paired with each output once.
TEST(VoqSchedulerTest, TheWavefrontGoesFromARotatingPriorityDiagonal) {
  std::mt19937 random(11);
  for (const std::uint32_t ports : {3U, 4U, 8U, 70U}) {
    VoqScheduler scheduler(ports, Scheduler::Wavefront, 1);
    for (std::uint32_t cycle = 0; cycle < 3 * ports; ++cycle) {
      const std::uint32_t priority = scheduler.PriorityDiagonal();
      EXPECT_EQ(priority, cycle % ports);
      Lengths lengths(static_cast<std::size_t>(ports) * ports);
      for (std::uint32_t& length : lengths) length = random() % 2;
      const std::vector<std::uint32_t> match =
          scheduler.Match(LengthsOf(lengths, ports), WordsOf(random));
      for (std::uint32_t i = 0; i < ports; ++i) {
        const std::uint32_t o = (i + priority) % ports;
        if (lengths[i * ports + o] > 0) {
          EXPECT_EQ(match[i], o) << ports << " ports, cycle " << cycle << ", input " << i;
        }
      }
    }
    VoqScheduler full(ports, Scheduler::Wavefront, 1);
    const Lengths every(static_cast<std::size_t>(ports) * ports, 1);
    std::vector<std::uint32_t> served(static_cast<std::size_t>(ports) * ports, 0);
    for (std::uint32_t cycle = 0; cycle < ports; ++cycle) {
      const std::vector<std::uint32_t>& match =
          full.Match(LengthsOf(every, ports), WordsOf(random));
      for (std::uint32_t i = 0; i < ports; ++i) {
        EXPECT_EQ(match[i], (i + cycle) % ports);
        ++served[i * ports + match[i]];
      }
    }
    EXPECT_TRUE(std::all_of(served.begin(), served.end(), [](std::uint32_t n) { return n == 1; }));
  }
}

// iSLIP's pointers on a table of small cases: an output grants the request
// at or after its pointer, an input accepts the grant at or after its own,
// and only a grant accepted in the first iteration moves the two pointers,
// to one beyond the port paired with. RRM moves an output's pointer past
// every input it grants, accepted or not.
TEST(VoqSchedulerTest, PointersMoveAsEachRoundRobinRuleSays) {
  const struct {
    Scheduler kind;
    int iterations;
    std::vector<std::uint32_t> lengths;  // 3 x 3
    int cycles;
    std::vector<std::uint32_t> match, grants, accepts;  // after the last cycle
  } cases[] = {
      // Every queue full, pointers at 0: all grant input 0, which takes
      // output 0; in the second iteration outputs 1 and 2 grant input 1,
      // which takes 1; in the third input 2 takes 2. Only the first
      // iteration's pair moved its pointers.
      {Scheduler::Islip, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {0, 1, 2}, {1, 0, 0}, {1, 0, 0}},
      // One iteration, two cycles: output 0's pointer has passed input 0,
      // so the second cycle pairs two, and the pointers part.
      {Scheduler::Islip,
       1,
       {1, 1, 1, 1, 1, 1, 1, 1, 1},
       2,
       {1, 0, VoqScheduler::kNone},
       {2, 1, 0},
       {2, 1, 0}},
      // RRM: every output's pointer passes input 0, granted by all; in the
      // next cycle all grant input 1, and stay in step.
      {Scheduler::Rrm,
       1,
       {1, 1, 1, 1, 1, 1, 1, 1, 1},
       2,
       {VoqScheduler::kNone, 0, VoqScheduler::kNone},
       {2, 2, 2},
       {1, 1, 0}},
      // Input 0 asks for outputs 0 and 1, input 2 for 1: input 0 takes 0,
      // and output 1's grant to it is lost; in the second iteration output
      // 1 grants input 2, and no pointer moves for it.
      {Scheduler::Islip,
       2,
       {1, 1, 0, 0, 0, 0, 0, 1, 0},
       1,
       {0, VoqScheduler::kNone, 1},
       {1, 0, 0},
       {1, 0, 0}},
  };
  std::mt19937 random(1);
  for (const auto& c : cases) {
    VoqScheduler scheduler(3, c.kind, c.iterations);
    std::vector<std::uint32_t> match;
    for (int cycle = 0; cycle < c.cycles; ++cycle) {
      match = scheduler.Match(LengthsOf(c.lengths, 3), WordsOf(random));
    }
    EXPECT_EQ(match, c.match) << static_cast<int>(c.kind) << " " << c.iterations;
    EXPECT_EQ(scheduler.GrantPointers(), c.grants) << static_cast<int>(c.kind);
    EXPECT_EQ(scheduler.AcceptPointers(), c.accepts) << static_cast<int>(c.kind);
  }
}

// The results the papers state, each against its known truth:
// - PIM of one iteration, every queue full, matches 1 - (1 - 1/N)^N of the
//   ports (0.6379 at N = 32);
// - iSLIP of one iteration carries a uniform load of 0.9 (and all below 1);
// - RRM falls apart above about 0.63 of it (McKeown: its pointers fall into
//   step);
// - under diagonal traffic at 0.9 maximum-weight matching carries it all and
//   iSLIP does not (about 0.81 here);
// - a speed-up of 2 brings iSLIP's delay to the output-queued crossbar's,
//   whose mean the queueing formula gives.
TEST(VoqStudyTest, TheSchedulersReachWhatThePapersState) {
  const auto point = [](Scheduler scheduler, int stages, Traffic traffic, double load,
                        int speedup = 1) {
    StudySettings settings;
    settings.Fabric = FabricKind::CrossbarVoq;
    settings.Stages = stages;
    settings.Depth = 64;
    settings.Schedule = scheduler;
    settings.Speedup = speedup;
    settings.Pattern = traffic;
    settings.Cycles = 20'000;
    settings.Warmup = 4'000;
    return RunStudy(settings, {load}, 4).front();
  };
  const LoadPointResult pim = point(Scheduler::Pim, 5, {}, 1.0);
  EXPECT_NEAR(pim.Throughput, 1 - std::pow(1 - 1.0 / 32, 32), 0.005);
  const LoadPointResult islip = point(Scheduler::Islip, 4, {}, 0.9);
  EXPECT_NEAR(islip.Throughput, 0.9, 0.005);
  EXPECT_LT(islip.Refused, 1e-4);
  const LoadPointResult rrmBelow = point(Scheduler::Rrm, 4, {}, 0.55);
  EXPECT_NEAR(rrmBelow.Throughput, 0.55, 0.005);
  const LoadPointResult rrmAbove = point(Scheduler::Rrm, 4, {}, 0.8);
  EXPECT_LT(rrmAbove.Throughput, 0.65) << "far below the 0.8 offered";
  const LoadPointResult mwm = point(Scheduler::Mwm, 4, {TrafficKind::Diagonal}, 0.9);
  EXPECT_NEAR(mwm.Throughput, 0.9, 0.005);
  const LoadPointResult islipDiagonal = point(Scheduler::Islip, 4, {TrafficKind::Diagonal}, 0.9);
  EXPECT_LT(islipDiagonal.Throughput, 0.85);
  // Output queues at 0.9 of 16 ports: a packet's wait is the queue's,
  // (N - 1)/N * p / (2 (1 - p)), and 2 cycles with none.
  const LoadPointResult doubled = point(Scheduler::Islip, 4, {}, 0.9, 2);
  const double outputQueued = 2 + 15.0 / 16 * 0.9 / (2 * 0.1);
  EXPECT_NEAR(doubled.DelayMean, outputQueued, 0.05 * outputQueued);
}

}  // namespace
}  // namespace banyan::load
