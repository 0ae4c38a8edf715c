// The Clos network's routing by edge colouring, its connections made and
// released one at a time (Clos's and Slepian and Duguid's conditions), and
// both rearrangeable networks under the load study's traffic.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/fabrics/clos.h"
#include "core/fabrics/rearrangeable.h"
#include "core/study/load_study.h"

namespace banyan::load {
namespace {

// The routing's own check against the links it fills, counted here afresh.
bool LinksUsedOnce(const ClosShape& shape, const std::vector<std::uint32_t>& destination,
                   const std::vector<std::uint32_t>& middle) {
  std::vector<int> fromInputSwitch(static_cast<std::size_t>(shape.Switches * shape.Middle), 0);
  std::vector<int> toOutputSwitch(fromInputSwitch.size(), 0);
  for (std::uint32_t input = 0; input < destination.size(); ++input) {
    if (destination[input] == kClosUnused) {
      if (middle[input] != kClosUnused) return false;
      continue;
    }
    if (middle[input] >= static_cast<std::uint32_t>(shape.Middle)) return false;
    const auto n = static_cast<std::uint32_t>(shape.PerSwitch);
    ++fromInputSwitch[(input / n) * static_cast<std::uint32_t>(shape.Middle) + middle[input]];
    ++toOutputSwitch[(destination[input] / n) * static_cast<std::uint32_t>(shape.Middle) +
                     middle[input]];
  }
  return std::all_of(fromInputSwitch.begin(), fromInputSwitch.end(),
                     [](int uses) { return uses <= 1; }) &&
         std::all_of(toOutputSwitch.begin(), toOutputSwitch.end(),
                     [](int uses) { return uses <= 1; });
}

// Every permutation of 4 and 8 ports is routed with m = n (the fewest that
// can), and so are random ones of 64 and 1,024 ports, whole and partial;
// the routing's check agrees with a count of the links.
TEST(ClosTest, EdgeColouringRoutesEveryPermutationWithMEqualToN) {
  for (const ClosShape shape : {ClosShape{2, 2, 2}, ClosShape{2, 2, 4}, ClosShape{4, 4, 2}}) {
    std::vector<std::uint32_t> permutation(shape.Ports());
    std::iota(permutation.begin(), permutation.end(), 0U);
    int routed = 0;
    int tried = 0;
    do {
      ++tried;
      const std::vector<std::uint32_t> middle = RouteClos(shape, permutation);
      const bool holds = LinksUsedOnce(shape, permutation, middle);
      ASSERT_EQ(ClosRoutingHolds(shape, permutation, middle), holds);
      routed += holds ? 1 : 0;
    } while (std::next_permutation(permutation.begin(), permutation.end()));
    EXPECT_EQ(routed, tried) << ClosShapeText(shape);
  }
  std::mt19937 random(5);
  for (const ClosShape shape : {ClosShape{8, 8, 8}, ClosShape{32, 32, 32}, ClosShape{3, 2, 32}}) {
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<std::uint32_t> permutation(shape.Ports());
      std::iota(permutation.begin(), permutation.end(), 0U);
      std::shuffle(permutation.begin(), permutation.end(), random);
      if (trial % 2 == 1) {
        for (std::uint32_t& output : permutation) {
          if (random() % 3 == 0) output = kClosUnused;
        }
      }
      ASSERT_TRUE(LinksUsedOnce(shape, permutation, RouteClos(shape, permutation)))
          << ClosShapeText(shape) << ", trial " << trial;
    }
  }
}

// The check itself refuses a middle switch reached twice from one input
// switch, or left twice to one output switch, and a connection with none.
// The colouring takes a colour free at both switches where there is one,
// and swaps a chain only where there is none: with m = 2n - 1 there always
// is one (n - 1 busy at each end leave one of 2n - 1), so no step of any of
// the 8! permutations of C(3,2,4) swaps, and a step that swaps none names
// one colour free at both ends; with m = n some must swap.
TEST(ClosTest, TheColouringSwapsAChainOnlyWhereNoColourIsFreeAtBothEnds) {
  std::vector<std::uint32_t> permutation(8);
  std::iota(permutation.begin(), permutation.end(), 0U);
  std::uint64_t swapsStrict = 0;
  std::uint64_t swapsRearrangeable = 0;
  do {
    for (const auto& [shape, swaps] : {std::pair{ClosShape{3, 2, 4}, &swapsStrict},
                                       std::pair{ClosShape{2, 2, 4}, &swapsRearrangeable}}) {
      std::vector<ColouringStep> steps;
      RouteClos(shape, permutation, &steps);
      for (const ColouringStep& step : steps) {
        if (!step.Swapped.empty()) {
          ++*swaps;
          continue;
        }
        ASSERT_EQ(step.FreeAtInput, step.FreeAtOutput);
        ASSERT_EQ(step.Middle, step.FreeAtInput);
      }
    }
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  EXPECT_EQ(swapsStrict, 0U);
  EXPECT_GT(swapsRearrangeable, 0U);
}

TEST(ClosTest, TheRoutingCheckRefusesALinkUsedTwice) {
  const ClosShape shape{2, 2, 2};
  const std::vector<std::uint32_t> identity = {0, 1, 2, 3};
  EXPECT_TRUE(ClosRoutingHolds(shape, identity, {0, 1, 0, 1}));
  EXPECT_FALSE(ClosRoutingHolds(shape, identity, {0, 0, 1, 1}));  // input switch 0 twice
  const std::vector<std::uint32_t> crossing = {2, 0, 3, 1};
  EXPECT_TRUE(ClosRoutingHolds(shape, crossing, {0, 1, 1, 0}));
  EXPECT_FALSE(ClosRoutingHolds(shape, crossing, {0, 1, 0, 1}));  // into output switch 1 twice
  EXPECT_FALSE(ClosRoutingHolds(shape, identity, {0, 1, kClosUnused, 1}));
}

// Each step of the colouring tells the colours free at both ends and the
// connections it swapped; following the steps remakes the routing.
TEST(ClosTest, TheColouringsStepsRemakeItsRouting) {
  const ClosShape shape{2, 2, 4};
  std::vector<std::uint32_t> permutation(8);
  std::iota(permutation.begin(), permutation.end(), 0U);
  std::mt19937 random(3);
  int swaps = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::shuffle(permutation.begin(), permutation.end(), random);
    std::vector<ColouringStep> steps;
    const std::vector<std::uint32_t> middle = RouteClos(shape, permutation, &steps);
    ASSERT_EQ(steps.size(), 8U);
    std::vector<std::uint32_t> replayed(8, kClosUnused);
    for (const ColouringStep& step : steps) {
      EXPECT_EQ(permutation[step.Input], step.Output);
      const auto a = static_cast<std::uint32_t>(step.FreeAtInput);
      const auto b = static_cast<std::uint32_t>(step.FreeAtOutput);
      for (const std::uint32_t moved : step.Swapped) {
        ASSERT_TRUE(replayed[moved] == a || replayed[moved] == b);
        replayed[moved] = replayed[moved] == a ? b : a;
      }
      swaps += step.Swapped.empty() ? 0 : 1;
      EXPECT_EQ(step.Middle, step.FreeAtInput);
      replayed[step.Input] = a;
    }
    EXPECT_EQ(replayed, middle);
  }
  EXPECT_GT(swaps, 0) << "some permutations need a swap with m = n";
}

// Clos 1953: with m >= 2n - 1, connections made and released at random in
// any order never block, however they were routed before; with one middle
// switch fewer, the same calls block.
TEST(ClosTest, StrictlyNonBlockingFromTwoNMinusOneMiddleSwitches) {
  for (const ClosShape strict : {ClosShape{3, 2, 4}, ClosShape{5, 3, 3}, ClosShape{7, 4, 4}}) {
    ASSERT_TRUE(strict.StrictlyNonBlocking());
    ClosShape fewer = strict;
    --fewer.Middle;
    ASSERT_FALSE(fewer.StrictlyNonBlocking());
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      EXPECT_EQ(BlockedCalls(strict, seed, 20'000), 0U) << ClosShapeText(strict);
      EXPECT_FALSE(FindBlockingSequence(strict, seed).has_value());
    }
    EXPECT_GT(BlockedCalls(fewer, 1, 20'000), 0U) << ClosShapeText(fewer);
  }
}

// Whether every call can be made as the sequence says (a release of a
// connection made, a connection of free ends that does not block) and the
// last one blocks.
bool PlaysAndBlocks(const ClosShape& shape, const std::vector<ClosStep>& steps) {
  ClosConnections network(shape);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ClosStep& step = steps[i];
    if (!step.Connect) {
      if (!network.Connected(step.Input) || network.OutputOf(step.Input) != step.Output) {
        return false;
      }
      network.Release(step.Input);
    } else if (network.Connected(step.Input) || network.OutputBusy(step.Output) ||
               network.Connect(step.Input, step.Output).has_value() == (i + 1 == steps.size())) {
      return false;
    }
  }
  return !steps.empty();
}

// With n <= m < 2n - 1 a short sequence of calls blocks a new one; moving
// the connections Paull's swap names frees it, every route still whole.
TEST(ClosTest, ARearrangeableNetworkBlocksUntilAConnectionIsMoved) {
  for (const ClosShape shape : {ClosShape{2, 2, 3}, ClosShape{2, 2, 4}, ClosShape{4, 3, 3}}) {
    SCOPED_TRACE(ClosShapeText(shape));
    const auto steps = FindBlockingSequence(shape, 7);
    ASSERT_TRUE(steps.has_value());
    // No call of it can go: without any one, the sequence cannot be played
    // or no longer ends blocked.
    for (std::size_t cut = 0; cut + 1 < steps->size(); ++cut) {
      std::vector<ClosStep> shorter = *steps;
      shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(PlaysAndBlocks(shape, shorter)) << "step " << cut << " is not needed";
    }
    EXPECT_TRUE(PlaysAndBlocks(shape, *steps));
    ClosConnections network(shape);
    for (std::size_t i = 0; i + 1 < steps->size(); ++i) {
      const ClosStep& step = (*steps)[i];
      if (step.Connect) {
        ASSERT_TRUE(network.Connect(step.Input, step.Output).has_value()) << "step " << i;
      } else {
        network.Release(step.Input);
      }
    }
    const ClosStep& last = steps->back();
    ASSERT_TRUE(last.Connect);
    EXPECT_TRUE(network.FreeMiddles(last.Input, last.Output).empty());
    EXPECT_FALSE(network.Connect(last.Input, last.Output).has_value());
    const auto moved = network.ConnectMoving(last.Input, last.Output);
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(moved->empty());
    std::vector<std::uint32_t> destination(shape.Ports(), kClosUnused);
    std::vector<std::uint32_t> middle(shape.Ports(), kClosUnused);
    for (std::uint32_t input = 0; input < shape.Ports(); ++input) {
      if (!network.Connected(input)) continue;
      destination[input] = network.OutputOf(input);
      middle[input] = network.MiddleOf(input);
    }
    EXPECT_TRUE(LinksUsedOnce(shape, destination, middle));
    EXPECT_EQ(destination[last.Input], last.Output);
    for (const ClosConnections::Moved& move : *moved) {
      EXPECT_NE(move.From, move.To);
      EXPECT_EQ(middle[move.Input], static_cast<std::uint32_t>(move.To));
    }
  }
}

// Both rearrangeable networks carry what the crossbar carries, packet for
// packet on one stream: the outputs' contention is the crossbar's, and the
// routing never loses a packet the contention let through. Under
// permutation traffic every packet passes.
TEST(RearrangeableNetworkTest, CarriesAsTheCrossbarOnTheSameStream) {
  for (const int depth : {0, 1, 4}) {
    StudySettings crossbar;
    crossbar.Stages = 4;
    crossbar.Cycles = 4000;
    crossbar.Depth = depth;
    crossbar.Fabric = depth == 0 ? FabricKind::Crossbar : FabricKind::CrossbarInput;
    StudySettings benes = crossbar;
    benes.Fabric = FabricKind::Benes;
    StudySettings clos = crossbar;
    clos.Fabric = FabricKind::Clos;
    clos.Clos = {4, 4, 4};
    const Counters expected = RunStudy(crossbar, {0.9}, 2).front().Total;
    for (const StudySettings& settings : {benes, clos}) {
      SCOPED_TRACE(static_cast<int>(settings.Fabric));
      const Counters got = RunStudy(settings, {0.9}, 2).front().Total;
      EXPECT_EQ(got.ReadOut, expected.ReadOut) << "depth " << depth;
      EXPECT_EQ(got.Dropped, expected.Dropped);
      EXPECT_EQ(got.Refused, expected.Refused);
      EXPECT_EQ(got.DelaySum, expected.DelaySum);
      EXPECT_EQ(got.ForbiddenConflicts, 0U);
      StudySettings permuted = settings;
      permuted.Pattern = {TrafficKind::Permutation};
      const Counters all = RunStudy(permuted, {1.0}, 2).front().Total;
      EXPECT_EQ(all.Dropped + all.Refused, 0U);
      EXPECT_GT(all.ReadOut, 0U);
    }
  }
}

}  // namespace
}  // namespace banyan::load
