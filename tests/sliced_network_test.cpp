// The bit-sliced network against the reference one, fed the same draws:
// every counter equal, cycle after cycle, for every size from 2x2 to
// 4096x4096, both buffer modes and both priorities.
#include <gtest/gtest.h>

#include <random>

#include "model/load_network.h"
#include "model/sliced_network.h"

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
};

void ExpectEqualRuns(const Case& c, int cycles) {
  SlicedNetwork fast(c.stages, c.buffer, c.priority);
  BanyanNetwork reference(c.stages, c.buffer, c.priority);
  const std::size_t words = fast.Words();
  const std::uint32_t rows = fast.Ports() / 2;
  const auto numerator = static_cast<std::uint32_t>(std::min(c.load * 4294967296.0, 4294967295.0));
  std::mt19937_64 random(static_cast<std::uint64_t>(c.stages) * 1000 + (c.load > 0.9 ? 7 : 3));
  SlicedNetwork::Draws draws = fast.MakeDraws();
  SlicedNetwork::CycleCount fastCount;
  std::vector<std::uint64_t> fastDelays;
  std::vector<std::uint64_t> fastOccupancy(static_cast<std::size_t>(c.stages), 0);
  std::uint64_t refReadOut = 0, refDelaySum = 0, refAccepted = 0, refRefused = 0;
  std::vector<std::uint64_t> refDelays;
  std::vector<std::uint64_t> refOccupancy(static_cast<std::size_t>(c.stages), 0);
  const std::string what = std::to_string(c.stages) + " stages, " +
                           (c.buffer == Buffering::None ? "unbuffered" : "buffered") + ", " +
                           (c.priority == Contention::Random ? "random" : "alternate") + ", load " +
                           std::to_string(c.load);
  for (std::uint32_t cycle = 0; cycle < static_cast<std::uint32_t>(cycles); ++cycle) {
    for (auto& word : draws.arrive) word = Mask(random, numerator);
    for (auto& word : draws.destination) word = random();
    for (auto& word : draws.coins) word = random();
    fast.Cycle(cycle, draws, fastCount, fastDelays, fastOccupancy);

    reference.RunCycle(
        [&](std::uint32_t /*output*/, Cell packet) {
          const std::uint32_t delay = cycle - Stamp(packet);
          ++refReadOut;
          refDelaySum += delay;
          if (refDelays.size() <= delay) refDelays.resize(delay + 1, 0);
          ++refDelays[delay];
        },
        [&](int stage, std::uint32_t row) {
          const std::uint32_t at = fast.StoredRow(stage, row);
          const std::uint64_t word =
              draws.coins[(static_cast<std::size_t>(stage) - 1) * words + at / 64];
          return static_cast<std::int32_t>((word >> (at % 64)) & 1U);
        });
    for (std::uint32_t row = 0; row < rows; ++row) {
      for (std::uint32_t side = 0; side < 2; ++side) {
        const std::size_t word = side * words + row / 64;
        if (((draws.arrive[word] >> (row % 64)) & 1U) == 0) continue;
        std::uint32_t destination = 0;
        for (int bit = 0; bit < c.stages; ++bit) {
          const std::uint64_t plane =
              draws.destination[(static_cast<std::size_t>(bit) * 2 + side) * words + row / 64];
          destination |= static_cast<std::uint32_t>((plane >> (row % 64)) & 1U) << bit;
        }
        if (reference.Offer(2 * row + side, MakeCell(destination, cycle))) {
          ++refAccepted;
        } else {
          ++refRefused;
        }
      }
    }
    for (int s = 0; s < c.stages; ++s)
      refOccupancy[static_cast<std::size_t>(s)] +=
          reference.Occupied()[static_cast<std::size_t>(s)];

    ASSERT_EQ(fastCount.ReadOut, refReadOut) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Accepted, refAccepted) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Refused, refRefused) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.Dropped, reference.Dropped()) << what << ", cycle " << cycle;
    ASSERT_EQ(fastCount.DelaySum, refDelaySum) << what << ", cycle " << cycle;
    ASSERT_EQ(fastOccupancy, refOccupancy) << what << ", cycle " << cycle;
  }
  EXPECT_EQ(fastDelays, refDelays) << what;
  EXPECT_GT(refReadOut, 0U) << what;
  EXPECT_TRUE(fast.StampsInRange(static_cast<std::uint32_t>(cycles))) << what;
}

TEST(SlicedNetworkTest, CountsAsTheReferenceOnTheSameDraws) {
  for (int stages = 1; stages <= 12; ++stages) {
    for (const Buffering buffer : {Buffering::Single, Buffering::None}) {
      for (const Contention priority : {Contention::Alternate, Contention::Random}) {
        for (const double load : {0.3, 1.0}) {
          ExpectEqualRuns({stages, buffer, priority, load}, stages <= 8 ? 300 : 60);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// A packet's stamp tells its age only within 2^16 cycles: any packet half
// that old is caught, so that none reaches the range unseen.
TEST(SlicedNetworkTest, StampsAreCheckedBeforeTheyCouldWrap) {
  SlicedNetwork network(4, Buffering::Single, Contention::Alternate);
  SlicedNetwork::Draws draws = network.MakeDraws();
  for (auto& word : draws.arrive) word = ~std::uint64_t{0};
  SlicedNetwork::CycleCount count;
  std::vector<std::uint64_t> delays;
  std::vector<std::uint64_t> occupancy(4, 0);
  network.Cycle(100, draws, count, delays, occupancy);
  ASSERT_GT(network.At(1), 0U);
  const std::uint32_t half = 1U << (SlicedNetwork::kStampBits - 1);
  EXPECT_TRUE(network.StampsInRange(100 + half - 1));
  EXPECT_FALSE(network.StampsInRange(100 + half));
  EXPECT_FALSE(network.StampsInRange(100 + 2 * half - 1)) << "just before the stamps wrap";
}

}  // namespace
}  // namespace banyan::load
