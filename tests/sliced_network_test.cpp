// The bit-sliced network against the reference one, fed the same draws:
// every counter equal, cycle after cycle, for every size from 2x2 to
// 4096x4096, every wiring of two-by-two elements, both buffer modes and both
// priorities, in each build of the hot loops that this machine runs.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/engines/cpu_builds.h"
#include "core/engines/sliced_network.h"
#include "core/engines/sliced_run.h"
#include "core/engines/word_stream.h"
#include "core/fabrics/delta_network.h"
#include "core/fabrics/load_network.h"
#include "core/study/load_study.h"

namespace banyan::load {
namespace {

// A Bernoulli mask: each bit set with probability numerator / 2^32.
std::uint64_t Mask(std::mt19937_64& random, std::uint32_t numerator) {
  std::uint64_t mask = 0;
  for (int k = 0; k < 32; ++k) {
    const std::uint64_t r = random();
    mask = ((numerator >> k) & 1U) != 0 ? (mask | r) : (mask & r);
  }
  return mask;
}

struct Case {
  int stages;
  Buffering buffer;
  Contention priority;
  double load;
  CpuLevel cpu = CpuLevel::Baseline;
  Wiring wiring = Wiring::Banyan;
  std::uint32_t copies = 1;
};

const char* WiringName(Wiring wiring) {
  switch (wiring) {
    case Wiring::Banyan:
      return "banyan";
    case Wiring::Omega:
      return "omega";
    case Wiring::Baseline:
      return "baseline";
    case Wiring::Butterfly:
      return "butterfly";
  }
  return "?";
}

// The reference networks' side of a cycle, one network for each copy: their
// read-outs counted, and each element's coin read from the draws where the
// fast network stores it.
class ReferenceSink final : public FabricSink {
 public:
  ReferenceSink(const SlicedNetwork& fast, const SlicedNetwork::Draws& draws)
      : fast_(fast), draws_(draws) {}
  std::uint32_t copy = 0;  // the copy now running
  void ReadOut(std::uint32_t /*output*/, Cell packet) override {
    const std::uint32_t delay = cycle - Stamp(packet);
    ++readOut;
    delaySum += delay;
    if (delays.size() <= delay) delays.resize(delay + 1, 0);
    ++delays[delay];
  }
  std::uint32_t Draw(int stage, std::uint32_t row) override {
    const std::uint32_t at = fast_.StoredRow(stage, copy * (fast_.Ports() / 2) + row);
    const std::uint64_t word =
        draws_.coins[(static_cast<std::size_t>(stage) - 1) * fast_.Words() + at / 64];
    return static_cast<std::uint32_t>((word >> (at % 64)) & 1U);
  }

  std::uint32_t cycle = 0;
  std::uint64_t readOut = 0;
  std::uint64_t delaySum = 0;
  std::vector<std::uint64_t> delays;

 private:
  const SlicedNetwork& fast_;
  const SlicedNetwork::Draws& draws_;
};

// The builds to try: the baseline always, whichever build the machine would
// pick, and x86-64-v3 where the CPU has it.
std::vector<CpuLevel> Builds() {
  std::vector<CpuLevel> builds = {CpuLevel::Baseline};
  if (CpuRuns(CpuLevel::X86_64_V3)) builds.push_back(CpuLevel::X86_64_V3);
  return builds;
}

// Fills a cycle's draws.
using DrawCycle = std::function<void(std::uint32_t cycle, SlicedNetwork::Draws& draws,
                                     std::mt19937_64& random, std::uint32_t numerator)>;

void DrawAtRandom(std::uint32_t /*cycle*/, SlicedNetwork::Draws& draws, std::mt19937_64& random,
                  std::uint32_t numerator) {
  for (auto& word : draws.arrive) word = Mask(random, numerator);
  for (auto& word : draws.destination) word = random();
  for (auto& word : draws.coins) word = random();
}

void ExpectEqualRuns(const Case& c, int cycles, const DrawCycle& draw = DrawAtRandom) {
  SlicedNetwork fast(c.stages, c.buffer, c.priority, c.wiring, c.cpu, c.copies);
  std::vector<DeltaNetwork> references(
      c.copies,
      DeltaNetwork(2, c.stages, c.buffer == Buffering::None ? 0 : 1, c.wiring, c.priority));
  const std::size_t words = fast.Words();
  const std::uint32_t rows = fast.Rows();
  const auto numerator = static_cast<std::uint32_t>(std::min(c.load * 4294967296.0, 4294967295.0));
  std::mt19937_64 random(static_cast<std::uint64_t>(c.stages) * 1000 + (c.load > 0.9 ? 7 : 3));
  SlicedNetwork::Draws draws = fast.MakeDraws();
  SlicedNetwork::CycleCount fastCount;
  std::vector<std::uint64_t> fastDelays;
  std::vector<std::uint64_t> fastOccupancy(static_cast<std::size_t>(c.stages), 0);
  ReferenceSink sink(fast, draws);
  std::uint64_t refAccepted = 0, refRefused = 0;
  std::vector<std::uint64_t> refOccupancy(static_cast<std::size_t>(c.stages), 0);
  const std::string what = std::to_string(c.stages) + " stages, " + std::to_string(c.copies) +
                           " copies, " + WiringName(c.wiring) + ", " +
                           (c.buffer == Buffering::None ? "unbuffered" : "buffered") + ", " +
                           (c.priority == Contention::Random ? "random" : "alternate") + ", load " +
                           std::to_string(c.load) + ", " + CpuLevelName(c.cpu) + " build";
  for (std::uint32_t cycle = 0; cycle < static_cast<std::uint32_t>(cycles); ++cycle) {
    draw(cycle, draws, random, numerator);
    fast.Cycle(cycle, draws, fastCount, fastDelays, fastOccupancy);

    // The packets at each stage's inputs as the cycle begins.
    for (const DeltaNetwork& reference : references) {
      for (int s = 0; s < c.stages; ++s)
        refOccupancy[static_cast<std::size_t>(s)] +=
            reference.Occupied()[static_cast<std::size_t>(s)];
    }
    sink.cycle = cycle;
    for (std::uint32_t copy = 0; copy < c.copies; ++copy) {
      sink.copy = copy;
      references[copy].RunCycle(sink);
    }
    for (std::uint32_t row = 0; row < rows; ++row) {
      for (std::uint32_t side = 0; side < 2; ++side) {
        const std::size_t word = side * words + row / 64;
        if (((draws.arrive[word] >> (row % 64)) & 1U) == 0) continue;
        std::uint32_t destination = 0;
        for (int bit = 0; bit < c.stages; ++bit) {
          const std::uint64_t plane =
              draws.destination[((row / 64) * 2 + side) * static_cast<std::size_t>(c.stages) +
                                static_cast<std::size_t>(bit)];
          destination |= static_cast<std::uint32_t>((plane >> (row % 64)) & 1U) << bit;
        }
        const std::uint32_t input = fast.InputAt(row, side);
        if (references[input / fast.Ports()].Offer(input % fast.Ports(),
                                                   MakeCell(destination, cycle))) {
          ++refAccepted;
        } else {
          ++refRefused;
        }
      }
    }
    std::uint64_t refDropped = 0;
    std::uint32_t refOldest = 0;
    for (const DeltaNetwork& reference : references) {
      refDropped += reference.Dropped();
      refOldest = std::max(refOldest, reference.OldestAge(cycle + 1));
    }

    ASSERT_EQ(fastCount.ReadOut, sink.readOut) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Accepted, refAccepted) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Refused, refRefused) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Dropped, refDropped) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.DelaySum, sink.delaySum) << what << ", cycle " << cycle;
    ASSERT_EQ(fastOccupancy, refOccupancy) << what << ", cycle " << cycle;
    ASSERT_EQ(fast.OldestAge(cycle + 1), refOldest) << what << ", cycle " << cycle;
  }
  EXPECT_EQ(fastDelays, sink.delays) << what;
  EXPECT_GT(sink.readOut, 0U) << what;
}

// Level 0 holds every network input once, whatever the wiring.
TEST(SlicedNetworkTest, EveryInputHasOneStoredContact) {
  for (const Wiring wiring : {Wiring::Banyan, Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    for (int stages = 1; stages <= 10; ++stages) {
      for (const std::uint32_t copies : {1U, 4U}) {
        SlicedNetwork network(stages, Buffering::Single, Contention::Alternate, wiring,
                              BestCpuLevel(), copies);
        std::vector<int> seen(std::size_t{network.Ports()} * copies, 0);
        for (std::uint32_t row = 0; row < network.Rows(); ++row) {
          for (std::uint32_t side = 0; side < 2; ++side) ++seen[network.InputAt(row, side)];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), network.Ports() * copies)
            << WiringName(wiring) << ", " << stages << " stages, " << copies << " copies";
      }
    }
  }
}

TEST(SlicedNetworkTest, CountsAsTheReferenceOnTheSameDraws) {
  for (int stages = 1; stages <= 12; ++stages) {
    for (const Buffering buffer : {Buffering::Single, Buffering::None}) {
      for (const Contention priority : {Contention::Alternate, Contention::Random}) {
        for (const double load : {0.3, 1.0}) {
          for (const CpuLevel cpu : Builds()) {
            ExpectEqualRuns({stages, buffer, priority, load, cpu}, stages <= 8 ? 300 : 60);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// The omega, baseline and butterfly networks run the banyan's loops on their
// own storage orders; the builds are held equal on the banyan above.
TEST(SlicedNetworkTest, EveryWiringCountsAsItsReference) {
  for (const Wiring wiring : {Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    for (int stages = 1; stages <= 12; ++stages) {
      for (const Buffering buffer : {Buffering::Single, Buffering::None}) {
        for (const Contention priority : {Contention::Alternate, Contention::Random}) {
          for (const double load : {0.3, 1.0}) {
            ExpectEqualRuns({stages, buffer, priority, load, BestCpuLevel(), wiring},
                            stages <= 8 ? 200 : 40);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// Small networks packed side by side, within a word and across words, each
// copy counting as a network of its own.
TEST(SlicedNetworkTest, CopiesSideBySideCountAsSeparateNetworks) {
  struct Packing {
    int stages;
    std::uint32_t copies;
  };
  for (const Packing p : {Packing{1, 64}, Packing{3, 16}, Packing{3, 64}, Packing{5, 8},
                          Packing{6, 8}, Packing{8, 2}}) {
    for (const Buffering buffer : {Buffering::Single, Buffering::None}) {
      for (const Contention priority : {Contention::Alternate, Contention::Random}) {
        for (const Wiring wiring : {Wiring::Banyan, Wiring::Omega}) {
          ExpectEqualRuns({p.stages, buffer, priority, 0.8, BestCpuLevel(), wiring, p.copies}, 150);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Stamps start narrow and widen as packets grow old. Here the coins hold
// every even input's packet back for 3000 cycles, past two widenings; the
// delays read out afterwards are still every one exact.
TEST(SlicedNetworkTest, StampsWidenBeforeAnyDelayComesOutWrong) {
  constexpr std::uint32_t kHeld = 3000;
  SlicedNetwork probe(3, Buffering::Single, Contention::Random);
  ASSERT_EQ(probe.StampBits(), SlicedNetwork::kFirstStampBits);
  const auto holdBack = [](std::uint32_t cycle, SlicedNetwork::Draws& draws,
                           std::mt19937_64& random, std::uint32_t numerator) {
    DrawAtRandom(cycle, draws, random, numerator);
    if (cycle >= kHeld) return;
    for (auto& word : draws.destination) word = 0;            // every packet for output 0
    for (auto& word : draws.coins) word = ~std::uint64_t{0};  // In1 always goes first
  };
  for (const int stages : {1, 3, 8}) {
    for (const CpuLevel cpu : Builds()) {
      ExpectEqualRuns({stages, Buffering::Single, Contention::Random, 1.0, cpu}, kHeld + 200,
                      holdBack);
      if (HasFatalFailure()) return;
    }
  }
}

// The widening itself: a network that had to widen counts on as one that
// never needed to.
TEST(SlicedNetworkTest, WidenedStampsKeepEveryStamp) {
  SlicedNetwork network(1, Buffering::Single, Contention::Random);
  SlicedNetwork::Draws draws = network.MakeDraws();
  draws.arrive = {~std::uint64_t{0}, ~std::uint64_t{0}};
  draws.coins = {~std::uint64_t{0}};  // In0 waits behind In1 for ever
  SlicedNetwork::CycleCount count;
  std::vector<std::uint64_t> delays;
  std::vector<std::uint64_t> occupancy(1, 0);
  std::uint32_t cycle = 0;
  for (; cycle < 300; ++cycle) network.Cycle(cycle, draws, count, delays, occupancy);
  EXPECT_EQ(network.StampBits(), SlicedNetwork::kFirstStampBits + SlicedNetwork::kStampStep)
      << "the packet at In0 was 255 cycles old at the second check";
  draws.arrive = {0, 0};
  draws.coins = {0};
  for (int c = 0; c < 3; ++c, ++cycle) network.Cycle(cycle, draws, count, delays, occupancy);
  ASSERT_EQ(delays.size(), 302U) << "In0's packet, stamped 0, read out at cycle 301";
  EXPECT_EQ(delays[301], 1U);
  EXPECT_EQ(delays[2], 299U) << "In1's packets, one a cycle, two cycles each";
  EXPECT_EQ(delays[3], 1U) << "In1's last packet, held a cycle while In0's went first";
}

// The memory the threads are sized by holds a network whose stamps widen as
// fast as they can: a packet held at In0 for ever makes them widen at every
// check, and the network never outgrows what a run that long was promised.
TEST(SlicedNetworkTest, StampsNeverOutgrowThePeakARunWasSizedFor) {
  SlicedNetwork network(1, Buffering::Single, Contention::Random);
  SlicedNetwork::Draws draws = network.MakeDraws();
  draws.arrive = {~std::uint64_t{0}, ~std::uint64_t{0}};
  draws.coins = {~std::uint64_t{0}};
  SlicedNetwork::CycleCount count;
  std::vector<std::uint64_t> delays;
  std::vector<std::uint64_t> occupancy(1, 0);
  for (std::uint32_t cycle = 0; cycle < 20'000; ++cycle) {
    network.Cycle(cycle, draws, count, delays, occupancy);
    ASSERT_LE(network.StampBits(), SlicedNetwork::WidestStamps(cycle + 1))
        << "after cycle " << cycle;
    const std::uint64_t held = network.StateWords() * sizeof(std::uint64_t);
    ASSERT_LE(held, SlicedNetwork::PeakBytes(1, Buffering::Single, 1, cycle + 1))
        << "after cycle " << cycle << ", with stamps of " << network.StampBits() << " bits";
  }
  EXPECT_GE(network.StampBits(), 15) << "the stamps widened all the way";
}

// Each build of the fast engine draws the same words and runs the same
// batch: a fault in one build alone shows here, whichever the machine picks.
TEST(SlicedNetworkTest, EveryBuildRunsTheSameBatch) {
  const std::vector<CpuLevel> builds = Builds();
  if (builds.size() < 2) GTEST_SKIP() << "this CPU runs only the baseline build";
  for (const std::size_t count : {std::size_t{4}, std::size_t{7}, std::size_t{64}}) {
    WordStream baseline(9, 123, 4, CpuLevel::Baseline);
    WordStream v3(9, 123, 4, CpuLevel::X86_64_V3);
    for (int round = 0; round < 3; ++round) {
      std::vector<std::uint64_t> a(count, 0), b(count, 0);
      baseline.Fill(a.data(), count);
      v3.Fill(b.data(), count);
      EXPECT_EQ(a, b) << count << " words, round " << round;
    }
  }
  StudySettings settings;
  settings.Stages = 7;
  settings.Priority = Contention::Random;
  SlicedRun baseline(settings, 0.8, 2, CpuLevel::Baseline);
  SlicedRun v3(settings, 0.8, 2, CpuLevel::X86_64_V3);
  for (int cycle = 0; cycle < 500; ++cycle) {
    baseline.Step();
    v3.Step();
  }
  EXPECT_EQ(baseline.Count().Offered, v3.Count().Offered);
  EXPECT_EQ(baseline.Count().ReadOut, v3.Count().ReadOut);
  EXPECT_EQ(baseline.Count().DelaySum, v3.Count().DelaySum);
  EXPECT_EQ(baseline.Count().Delays, v3.Count().Delays);
  EXPECT_GT(baseline.Count().ReadOut, 0U);
}

}  // namespace
}  // namespace banyan::load
