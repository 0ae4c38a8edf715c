// The Beneš network's looping algorithm: every permutation it is given
// passes, element by element through the network's own wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "core/fabrics/benes.h"

namespace banyan::load {
namespace {

// Whether the setting routes every packet of `destination` to its output.
bool Delivers(const std::vector<std::uint32_t>& destination) {
  const BenesSetting setting = RouteBenes(destination);
  for (std::uint32_t input = 0; input < destination.size(); ++input) {
    if (destination[input] == kBenesUnused) continue;
    if (BenesOutput(setting, input) != destination[input]) return false;
  }
  return true;
}

// All 24 permutations of 4 ports and all 40,320 of 8 pass.
TEST(BenesTest, EveryPermutationOfFourAndEightPortsPasses) {
  for (const std::uint32_t ports : {2U, 4U, 8U}) {
    std::vector<std::uint32_t> permutation(ports);
    std::iota(permutation.begin(), permutation.end(), 0U);
    int passed = 0;
    int tried = 0;
    do {
      ++tried;
      passed += Delivers(permutation) ? 1 : 0;
    } while (std::next_permutation(permutation.begin(), permutation.end()));
    EXPECT_EQ(passed, tried) << ports << " ports";
  }
}

// Random permutations of 16 to 1,024 ports pass, whole or with inputs left
// empty; the network has 2 log2 N - 1 stages of N/2 elements.
TEST(BenesTest, RandomPermutationsWholeAndPartialPassUpTo1024Ports) {
  std::mt19937 random(11);
  for (std::uint32_t ports = 16; ports <= 1024; ports *= 2) {
    EXPECT_EQ(BenesStages(ports), 2 * std::countr_zero(ports) - 1);
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<std::uint32_t> permutation(ports);
      std::iota(permutation.begin(), permutation.end(), 0U);
      std::shuffle(permutation.begin(), permutation.end(), random);
      if (trial % 2 == 1) {
        for (std::uint32_t& output : permutation) {
          if (random() % 3 == 0) output = kBenesUnused;
        }
      }
      ASSERT_TRUE(Delivers(permutation)) << ports << " ports, trial " << trial;
      EXPECT_EQ(RouteBenes(permutation).size(), static_cast<std::size_t>(BenesStages(ports)));
    }
  }
}

// The picture's wiring, stage by stage, leads every packet where the
// recursive definition does: the two are written apart, and agree for
// every setting the looping algorithm makes, and each stage's wiring is a
// permutation of its ports.
TEST(BenesTest, TheStageByStageWiringMeetsTheRecursiveOne) {
  std::mt19937 random(2);
  for (std::uint32_t ports = 4; ports <= 64; ports *= 2) {
    const int stages = BenesStages(ports);
    for (int stage = 0; stage + 1 < stages; ++stage) {
      std::vector<bool> reached(ports, false);
      for (std::uint32_t port = 0; port < ports; ++port)
        reached[BenesNext(ports, stage, port)] = true;
      EXPECT_EQ(std::count(reached.begin(), reached.end(), true), ports) << ports << ", " << stage;
    }
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::uint32_t> permutation(ports);
      std::iota(permutation.begin(), permutation.end(), 0U);
      std::shuffle(permutation.begin(), permutation.end(), random);
      const BenesSetting setting = RouteBenes(permutation);
      for (std::uint32_t input = 0; input < ports; ++input) {
        std::uint32_t port = input;
        for (int stage = 0; stage < stages; ++stage) {
          port ^= setting[static_cast<std::size_t>(stage)][port / 2] ? 1U : 0U;
          if (stage + 1 < stages) port = BenesNext(ports, stage, port);
        }
        ASSERT_EQ(port, permutation[input]) << ports << " ports, input " << input;
      }
    }
  }
}

// The looping algorithm's decisions, told one by one, set the network as
// the algorithm does; each packet is sent once at every level; a loop goes
// from a packet to its input element's partner, then to the packet that
// shares the partner's output element, and so on.
TEST(BenesTest, TheLoopingAlgorithmsStepsRemakeItsSetting) {
  std::mt19937 random(6);
  for (const std::uint32_t ports : {4U, 8U, 32U}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::uint32_t> permutation(ports);
      std::iota(permutation.begin(), permutation.end(), 0U);
      std::shuffle(permutation.begin(), permutation.end(), random);
      if (trial % 2 == 1) permutation[random() % ports] = kBenesUnused;
      std::vector<LoopStep> steps;
      const BenesSetting setting = RouteBenes(permutation, &steps);
      const auto levels = static_cast<std::size_t>(std::countr_zero(ports) - 1);
      EXPECT_EQ(steps.size(), levels * ports + ports / 2);
      BenesSetting replayed(setting.size(), std::vector<bool>(ports / 2, false));
      for (std::size_t k = 0; k < steps.size(); ++k) {
        const LoopStep& step = steps[k];
        replayed[static_cast<std::size_t>(step.First)][step.InputElement] = step.InputCrossed;
        replayed[static_cast<std::size_t>(step.Last)][step.OutputElement] = step.OutputCrossed;
        if (step.Why == LoopStep::Reason::InputPartner) {
          ASSERT_GT(k, 0U);
          EXPECT_EQ(step.InputElement, steps[k - 1].InputElement) << "its input element's partner";
          EXPECT_NE(step.Half, steps[k - 1].Half);
        }
        if (step.Why == LoopStep::Reason::OutputPartner) {
          EXPECT_EQ(step.OutputElement, steps[k - 1].OutputElement)
              << "the packet that shares the partner's output element";
          EXPECT_EQ(step.Half, 0);
        }
        if (step.Packet != kBenesUnused) {
          EXPECT_EQ(step.Destination, permutation[step.Packet]);
        }
      }
      EXPECT_EQ(replayed, setting) << ports << " ports, trial " << trial;
    }
  }
}

// Where a setting became impossible, against an exhaustive search on 8
// ports: of all 2^20 settings, those that realise the permutation; a prefix
// of a setting (stage by stage, element by element) can be completed iff
// one of them agrees with it there. For 3 7 0 1 2 4 5 6 only 4 of the 16
// first-stage patterns can be completed; and on random settings, and on the
// algorithm's own with one element turned, the earliest element after which
// none can is the search's.
TEST(BenesTest, TheEarliestImpossibleElementIsTheExhaustiveSearchs) {
  constexpr std::uint32_t kPorts = 8;
  constexpr int kStages = 5;
  constexpr std::uint32_t kElements = kStages * kPorts / 2;
  const auto settingOf = [&](std::uint32_t bits) {
    BenesSetting setting(kStages, std::vector<bool>(kPorts / 2, false));
    for (std::uint32_t k = 0; k < kElements; ++k) setting[k / 4][k % 4] = ((bits >> k) & 1U) != 0;
    return setting;
  };
  const auto realises = [&](const BenesSetting& setting, const std::vector<std::uint32_t>& wanted) {
    for (std::uint32_t input = 0; input < kPorts; ++input) {
      if (wanted[input] != kBenesUnused && BenesOutput(setting, input) != wanted[input])
        return false;
    }
    return true;
  };
  std::mt19937 random(5);
  for (const std::vector<std::uint32_t>& wanted :
       {std::vector<std::uint32_t>{3, 7, 0, 1, 2, 4, 5, 6},
        std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7},
        std::vector<std::uint32_t>{7, kBenesUnused, 5, 4, kBenesUnused, 2, 1, 0}}) {
    std::vector<std::uint32_t> right;
    for (std::uint32_t bits = 0; bits < (1U << kElements); ++bits) {
      if (realises(settingOf(bits), wanted)) right.push_back(bits);
    }
    ASSERT_FALSE(right.empty());
    // The fewest elements fixed, by the search, that no right setting agrees with.
    const auto searched = [&](std::uint32_t bits) -> std::optional<std::uint32_t> {
      std::uint32_t agree = 0;  // the longest prefix some right setting shares
      for (const std::uint32_t r : right) {
        const std::uint32_t differ = bits ^ r;
        agree = std::max(
            agree, differ == 0 ? kElements : static_cast<std::uint32_t>(std::countr_zero(differ)));
      }
      if (agree == kElements) return std::nullopt;
      return agree;  // element `agree` is the first no right setting shares
    };
    // The looping algorithm's own setting, and it with each element turned.
    const BenesSetting routed = RouteBenes(wanted);
    std::uint32_t own = 0;
    for (std::uint32_t k = 0; k < kElements; ++k) own |= (routed[k / 4][k % 4] ? 1U : 0U) << k;
    std::vector<std::uint32_t> cases = {own};
    for (std::uint32_t k = 0; k < kElements; ++k) cases.push_back(own ^ (1U << k));
    for (int k = 0; k < 3000; ++k) cases.push_back(random() & ((1U << kElements) - 1));
    for (const std::uint32_t bits : cases) {
      const BenesSetting setting = settingOf(bits);
      const std::optional<std::uint32_t> expected = searched(bits);
      const std::optional<BenesElement> got = FirstImpossible(setting, wanted);
      ASSERT_EQ(got.has_value(), expected.has_value()) << bits;
      if (got) {
        EXPECT_EQ(static_cast<std::uint32_t>(got->Stage) * 4 + got->Element, *expected) << bits;
      }
      for (std::uint32_t fixed = 0; fixed <= kElements; fixed += 5) {
        EXPECT_EQ(BenesCompletable(setting, fixed, wanted), !expected || fixed <= *expected)
            << bits << " with " << fixed << " fixed";
      }
    }
    if (wanted[0] == 3) {
      int completable = 0;
      for (std::uint32_t pattern = 0; pattern < 16; ++pattern) {
        completable += BenesCompletable(settingOf(pattern), 4, wanted) ? 1 : 0;
      }
      EXPECT_EQ(completable, 4);
    }
  }
}

}  // namespace
}  // namespace banyan::load
