// Networks of two-by-two elements set by hand: the permutation a setting
// realises, and the first element at fault in a setting meant for another.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "core/fabrics/benes.h"
#include "core/fabrics/element_wiring.h"

namespace banyan::load {
namespace {

std::vector<std::uint32_t> Shuffled(std::uint32_t ports, std::mt19937& random) {
  std::vector<std::uint32_t> permutation(ports);
  std::iota(permutation.begin(), permutation.end(), 0U);
  std::shuffle(permutation.begin(), permutation.end(), random);
  return permutation;
}

// The Beneš network's wiring realises what the looping algorithm set it
// for, as the network's own recursive wiring does.
TEST(ElementWiringTest, TheBenesSettingRealisesItsPermutation) {
  std::mt19937 random(4);
  for (std::uint32_t ports = 2; ports <= 64; ports *= 2) {
    const ElementWiring wiring = ElementWiring::Benes(ports);
    EXPECT_EQ(wiring.Stages(), BenesStages(ports));
    for (int trial = 0; trial < 20; ++trial) {
      const std::vector<std::uint32_t> permutation = Shuffled(ports, random);
      EXPECT_EQ(Realised(wiring, RouteBenes(permutation)), permutation) << ports;
      EXPECT_FALSE(FirstFault(wiring, RouteBenes(permutation), permutation).has_value());
    }
  }
}

// Every one of the 2^12 settings of the 8x8 banyan realises its own
// permutation, and those 4,096 are exactly the permutations whose packets
// never meet in it: in every wiring.
TEST(ElementWiringTest, TheBanyansSettingsRealiseExactlyThePermutationsItPasses) {
  for (const Wiring kind : {Wiring::Banyan, Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    const ElementWiring wiring = ElementWiring::Banyan(kind, 3);
    std::set<std::vector<std::uint32_t>> realised;
    for (std::uint32_t bits = 0; bits < (1U << 12); ++bits) {
      NetworkSetting setting = StraightSetting(wiring);
      for (std::uint32_t b = 0; b < 12; ++b) setting[b / 4][b % 4] = (bits >> b & 1U) != 0;
      realised.insert(Realised(wiring, setting));
    }
    EXPECT_EQ(realised.size(), 4096U) << static_cast<int>(kind);
    std::vector<std::uint32_t> permutation(8);
    std::iota(permutation.begin(), permutation.end(), 0U);
    const DigitWiring digits(kind, 2, 3);
    do {
      const auto first = FirstMeeting(digits, permutation);
      EXPECT_EQ(realised.count(permutation) == 1, !first.has_value());
      // Every meeting, the first of them the first one.
      const std::vector<Meeting> all = AllMeetings(digits, permutation);
      ASSERT_EQ(all.empty(), !first.has_value());
      if (first) {
        EXPECT_EQ(all.front().Stage, first->Stage);
        EXPECT_EQ(all.front().Port, first->Port);
        EXPECT_EQ(all.front().Inputs, first->Inputs);
      }
    } while (std::next_permutation(permutation.begin(), permutation.end()));
  }
}

// One element set wrong: in a banyan, where each packet has one path, the
// element itself is at fault; in the Beneš network's last half the same,
// and a wrong element of its first half shows only where the packet can no
// longer reach its output, in the middle stage or after.
TEST(ElementWiringTest, OneElementSetWrongIsFoundWhereItMisroutes) {
  std::mt19937 random(9);
  const ElementWiring banyan = ElementWiring::Banyan(Wiring::Banyan, 4);
  for (int trial = 0; trial < 50; ++trial) {
    NetworkSetting setting = StraightSetting(banyan);
    for (auto& stage : setting) {
      for (auto&& crossed : stage) crossed = random() % 2 == 1;
    }
    const std::vector<std::uint32_t> wanted = Realised(banyan, setting);
    const int stage = static_cast<int>(random() % 4);
    const std::uint32_t element = random() % 8;
    setting[static_cast<std::size_t>(stage)][element] =
        !setting[static_cast<std::size_t>(stage)][element];
    const auto fault = FirstFault(banyan, setting, wanted);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Stage, stage);
    EXPECT_EQ(fault->Element, element);
  }
  const ElementWiring benes = ElementWiring::Benes(16);
  for (int trial = 0; trial < 200; ++trial) {
    const std::vector<std::uint32_t> wanted = Shuffled(16, random);
    NetworkSetting setting = RouteBenes(wanted);
    const int stage = static_cast<int>(random() % 7);
    const std::uint32_t element = random() % 8;
    setting[static_cast<std::size_t>(stage)][element] =
        !setting[static_cast<std::size_t>(stage)][element];
    const auto fault = FirstFault(benes, setting, wanted);
    ASSERT_TRUE(fault.has_value()) << "a flip moves two packets";
    EXPECT_NE(Realised(benes, setting)[fault->Input], wanted[fault->Input]);
    if (stage >= 3) {
      EXPECT_EQ(fault->Stage, stage);
      EXPECT_EQ(fault->Element, element);
    } else {
      EXPECT_GE(fault->Stage, 3) << "both sides of the first half still reach every output";
    }
  }
  // Inputs with no packet are nobody's fault.
  const std::vector<std::uint32_t> none(16, kNoDestination);
  EXPECT_FALSE(FirstFault(benes, StraightSetting(benes), none).has_value());
}

}  // namespace
}  // namespace banyan::load
