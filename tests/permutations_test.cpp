// The lab's permutations: the ready-made ones, a typed list and its faults,
// and which permutations the banyan passes without a conflict, held against
// the network itself run cycle by cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"

namespace banyan::lab {
namespace {

TEST(PermutationsTest, ReadyMadeOnesOfEightPorts) {
  EXPECT_EQ(Identity(3), (Permutation{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(BitReversal(3), (Permutation{0, 4, 2, 6, 1, 5, 3, 7}));
  EXPECT_EQ(PerfectShuffle(3), (Permutation{0, 2, 4, 6, 1, 3, 5, 7}));
  for (int stages = 1; stages <= kMaxStages; ++stages) {
    Permutation random = RandomPermutation(stages, 7);
    EXPECT_EQ(random, RandomPermutation(stages, 7)) << "the same seed, the same permutation";
    std::sort(random.begin(), random.end());
    EXPECT_EQ(random, Identity(stages)) << "every output once";
  }
  EXPECT_NE(RandomPermutation(6, 7), RandomPermutation(6, 8));
}

TEST(PermutationsTest, ATypedListIsReadWithSpacesOrCommas) {
  const ParsedPermutation parsed = ParsePermutation(" 3, 7 0 1\t2,4 5 6 ", 8);
  ASSERT_TRUE(parsed.Value) << parsed.Problem;
  EXPECT_EQ(*parsed.Value, (Permutation{3, 7, 0, 1, 2, 4, 5, 6}));
  EXPECT_TRUE(parsed.Problem.empty());
}

// A dash leaves its input empty; the rest still may not share an output.
TEST(PermutationsTest, ADashLeavesAnInputEmpty) {
  const ParsedPermutation parsed = ParsePermutation("3 - 0 — 2 – 5 6", 8);
  ASSERT_TRUE(parsed.Value) << parsed.Problem;
  EXPECT_EQ(*parsed.Value, (Permutation{3, kNoPacket, 0, kNoPacket, 2, kNoPacket, 5, 6}));
  // Inputs 0 and 1 share the first element; alone, input 0's packet passes.
  EXPECT_FALSE(PassesWithoutConflict(
      3, Permutation{1, 3, kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket}));
  EXPECT_TRUE(PassesWithoutConflict(3, Permutation{1, kNoPacket, kNoPacket, kNoPacket, kNoPacket,
                                                   kNoPacket, kNoPacket, kNoPacket}));
  LabSettings settings;
  settings.Load = 0;
  LabSession session(settings);
  EXPECT_EQ(session.PlacePermutation(*parsed.Value), 5U);
  EXPECT_EQ(session.Network().InNetwork(), 5U);
}

TEST(PermutationsTest, ABadListNamesItsProblem) {
  const struct {
    const char* typed;
    const char* problem;
  } cases[] = {
      {"3 7 0 1 2 4 5", "Нужно 8 номеров выходов, по одному на вход, а введено 7."},
      {"", "Нужно 8 номеров выходов, по одному на вход, а введено 0."},
      {"3 7 0 1 2 4 5 6 1",
       "Выход 1 назван дважды: в перестановке каждый выход встречается один раз."},
      {"3 7 0 1 2 4 5 8", "Число 8 вне диапазона выходов 0–7."},
      {"3 7 0 1 2 4 5 99999999999999", "Число 99999999999999 вне диапазона выходов 0–7."},
      {"3 7 0 1 2 4 5 x",
       "«x» — не номер выхода: нужны целые числа от 0 до 7 или «-» для пустого входа."},
      {"3 7 0 1 2 4 5 -6",
       "«-6» — не номер выхода: нужны целые числа от 0 до 7 или «-» для пустого входа."},
      {"3 7 0 1 2 4 5 6.0",
       "«6.0» — не номер выхода: нужны целые числа от 0 до 7 или «-» для пустого входа."},
      {"3 - 0 - 2 4 5", "Нужно 8 номеров выходов, по одному на вход, а введено 7."},
  };
  for (const auto& c : cases) {
    const ParsedPermutation parsed = ParsePermutation(c.typed, 8);
    EXPECT_FALSE(parsed.Value) << c.typed;
    EXPECT_EQ(parsed.Problem, c.problem) << c.typed;
  }
}

// Placed at once, with no traffic beside it, a permutation that meets no
// conflict is read out after the n stages and the read-out: n + 1 cycles.
std::uint64_t CyclesToPass(int stages, const Permutation& permutation) {
  LabSettings settings;
  settings.Stages = stages;
  settings.Load = 0;
  LabSession session(settings);
  EXPECT_EQ(session.PlacePermutation(permutation), permutation.size());
  while (session.PermutationPending()) session.Step();
  return session.PermutationCycles().value_or(0);
}

// A banyan has one path from each input to each output, and each of its
// n 2^(n-1) elements two settings: exactly 2^(n 2^(n-1)) of the N!
// permutations pass it, 16 of the 24 for 4x4 and 4096 of the 40320 for 8x8.
TEST(PermutationsTest, ExactlyTheSettingsOfTheElementsPass) {
  for (const auto& [stages, passing] : {std::pair{2, 16}, std::pair{3, 4096}}) {
    Permutation p = Identity(stages);
    int passed = 0;
    int checked = 0;
    do {
      const bool passes = PassesWithoutConflict(stages, p);
      passed += passes ? 1 : 0;
      if (checked++ % 97 == 0 || stages == 2) {
        const std::uint64_t cycles = CyclesToPass(stages, p);
        EXPECT_EQ(cycles == static_cast<std::uint64_t>(stages) + 1, passes)
            << "stages " << stages << ", permutation " << checked << ": " << cycles << " cycles";
        EXPECT_GE(cycles, static_cast<std::uint64_t>(stages) + 1);
      }
    } while (std::next_permutation(p.begin(), p.end()));
    EXPECT_EQ(passed, passing) << stages << " stages";
  }
}

// In this wiring bit reversal passes every size, and the identity, whose
// packets at inputs 0 and 1 both leave the first element by Out0, none
// beyond 2x2.
TEST(PermutationsTest, TheReadyMadeOnesPassOrBlock) {
  for (int stages = 2; stages <= kMaxStages; ++stages) {
    EXPECT_TRUE(PassesWithoutConflict(stages, BitReversal(stages))) << stages;
    EXPECT_FALSE(PassesWithoutConflict(stages, Identity(stages))) << stages;
    EXPECT_GT(CyclesToPass(stages, Identity(stages)), static_cast<std::uint64_t>(stages) + 1);
    for (const Permutation& p : {Identity(stages), BitReversal(stages), PerfectShuffle(stages)}) {
      const std::uint64_t cycles = CyclesToPass(stages, p);
      EXPECT_EQ(PassesWithoutConflict(stages, p), cycles == static_cast<std::uint64_t>(stages) + 1)
          << stages << " stages, " << cycles << " cycles";
    }
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// A blocking permutation names its first conflict: the cycle (its stage),
// the element as the log names it, the two inputs and the output they want;
// the verdict says so.
TEST(PermutationsTest, TheFirstConflictIsNamed) {
  // The identity: inputs 0 and 1 both leave КЭ11 by output 0 in cycle 1.
  const auto identity = FirstConflict(3, Identity(3));
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->Stage, 1);
  EXPECT_EQ(identity->Row, 0U);
  EXPECT_EQ(identity->Inputs, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(identity->Output, 0);
  EXPECT_EQ(PlacementMessage(identity, 8, 8, false),
            "Перестановка блокируется: в пути пакеты спорят за выход элемента. Первый конфликт: "
            "в цикле 1 в КЭ11 пакеты со входов 0 и 1 хотят на выход 0.");
  EXPECT_FALSE(FirstConflict(3, BitReversal(3)).has_value());
  // Apart at the first stage, together at the second: inputs 0 and 2 for
  // outputs 0 and 1 (00 and 01) share their first bit and then an element.
  const Permutation late{0, kNoPacket, 1, kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket};
  const auto second = FirstConflict(3, late);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Stage, 2);
  EXPECT_EQ(second->Inputs, (std::vector<std::uint32_t>{0, 2}));
  // The session meets it where it is named: a packet waits at that element.
  LabSettings settings;
  settings.Load = 0;
  LabSession session(settings);
  session.RecordEvents(true);
  session.PlacePermutation(late);
  bool blockedThere = false;
  for (std::uint64_t cycle = 1; cycle <= 2; ++cycle) {
    session.Step();
    for (const CycleEvent& e : session.LastEvents()) {
      blockedThere |= e.What == CycleEvent::Kind::Blocked && cycle == 2 &&
                      e.Stage == second->Stage && e.Row == second->Row;
    }
  }
  EXPECT_TRUE(blockedThere) << "blocked in cycle 2 at the named element";
}

// In a k x k element more than two packets can want one output: every one
// of them is named, not the first pair.
TEST(PermutationsTest, EveryPacketWantingTheOutputIsNamed) {
  // 16 ports of 4x4 elements: the first element holds inputs 0..3; inputs
  // 0, 1 and 3 are bound for outputs 0..3, whose first digit is 0.
  const Permutation three{0,         1,         4,         2,         kNoPacket, kNoPacket,
                          kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket,
                          kNoPacket, kNoPacket, kNoPacket, kNoPacket};
  const auto conflict = FirstConflict(load::Wiring::Banyan, 4, 2, three);
  ASSERT_TRUE(conflict.has_value());
  EXPECT_EQ(conflict->Stage, 1);
  EXPECT_EQ(conflict->Row, 0U);
  EXPECT_EQ(conflict->Inputs, (std::vector<std::uint32_t>{0, 1, 3}));
  EXPECT_EQ(conflict->Output, 0);
  EXPECT_EQ(PlacementMessage(conflict, 4, 4, false),
            "Перестановка блокируется: в пути пакеты спорят за выход элемента. Первый конфликт: "
            "в цикле 1 в КЭ11 пакеты со входов 0, 1 и 3 хотят на выход 0.");
  // The identity of 16 ports: four packets for output 0 of every element.
  const auto all = FirstConflict(load::Wiring::Banyan, 4, 2, Identity(4));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->Inputs, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace banyan::lab
