// Routing by hand: a permutation drawn by inputs and outputs, elements set
// one at a time, and the check that accepts every right setting and names
// the first element of a wrong one.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <numeric>

#include "core/fabrics/benes.h"
#include "core/fabrics/clos.h"
#include "core/lab/clos_board.h"
#include "core/lab/hand_board.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

using Target = HandBoard::Target;

LabSettings Fabric(load::FabricKind fabric, int stages) {
  LabSettings settings;
  settings.Fabric = fabric;
  settings.Stages = stages;
  return settings;
}

Target In(std::uint32_t i) {
  return {Target::Kind::Input, 0, i};
}
Target Out(std::uint32_t o) {
  return {Target::Kind::Output, 0, o};
}
Target Element(int stage, std::uint32_t e) {
  return {Target::Kind::Element, stage, e};
}

// An input and then an output make a connection; an output taken again
// moves to the new input; an input connected is let go of its output and
// chosen again.
TEST(HandBoardTest, AConnectionIsAnInputAndThenItsOutput) {
  ElementBoard board(Fabric(load::FabricKind::Benes, 3));
  EXPECT_EQ(board.Act(Out(2)), std::string(texts::kBoardNoInputChosen));
  board.Act(In(3));
  EXPECT_EQ(board.Chosen(), 3U);
  EXPECT_EQ(board.Act(Out(5)), "Вход 3 → выход 5");
  EXPECT_EQ(board.Drawn()[3], 5U);
  EXPECT_FALSE(board.Chosen().has_value());
  board.Act(In(1));
  board.Act(Out(5));
  EXPECT_EQ(board.Drawn()[1], 5U);
  EXPECT_EQ(board.Drawn()[3], kNoPacket) << "one input an output";
  board.Act(In(1));
  EXPECT_EQ(board.Drawn()[1], kNoPacket);
  EXPECT_EQ(board.Chosen(), 1U) << "chosen again, for another output";
  board.Act(In(1));
  EXPECT_FALSE(board.Chosen().has_value());
  EXPECT_EQ(board.Describe(Element(2, 1)), "КЭ23: прямо");
  board.Act(Element(2, 1));
  EXPECT_EQ(board.Describe(Element(2, 1)), "КЭ23: накрест");
  EXPECT_TRUE(board.Setting()[2][1]);
}

// Of the 64 settings of the 4-port Beneš network, every one that realises
// a permutation is accepted for it, and every other is refused, naming the
// element where a packet first goes astray; the network's own routing is
// one of the right ones.
TEST(HandBoardTest, TheCheckAcceptsEveryRightSettingAndRefusesEveryWrongOne) {
  ElementBoard board(Fabric(load::FabricKind::Benes, 2));
  Permutation permutation = {0, 1, 2, 3};
  int accepted = 0;
  do {
    board.Draw(permutation);
    for (std::uint32_t bits = 0; bits < 64; ++bits) {
      load::NetworkSetting setting = board.Setting();
      for (std::uint32_t b = 0; b < 6; ++b) setting[b / 2][b % 2] = (bits >> b & 1U) != 0;
      std::string text;
      for (const auto& stage : setting) {
        for (const bool crossed : stage) text += crossed ? '1' : '0';
      }
      ASSERT_TRUE(board.ReadSetting(text));
      const bool right = board.Realised() == permutation;
      const std::string said = board.Check();
      EXPECT_EQ(said == texts::kBoardRight, right) << text << ": " << said;
      accepted += right ? 1 : 0;
      if (!right) {
        EXPECT_EQ(said.rfind("Не так: КЭ", 0), 0U) << said;
      }
    }
    board.Solve();
    EXPECT_EQ(board.Check(), texts::kBoardRight);
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  EXPECT_EQ(accepted, 64) << "each setting realises one permutation";
}

// In the banyan each packet has one path: one element flipped in the
// setting that routes a permutation is the element the check names.
TEST(HandBoardTest, AWrongElementOfABanyanIsNamed) {
  ElementBoard board(Fabric(load::FabricKind::Banyan, 3));
  // A permutation the banyan passes: one its setting realises.
  ASSERT_TRUE(board.ReadSetting("101101100011"));
  const std::vector<std::uint32_t> passing = board.Realised();
  board.Clear();
  board.Draw(passing);
  ASSERT_EQ(board.Check().rfind("Не так:", 0), 0U) << "every element straight is wrong";
  EXPECT_EQ(board.Solve(), texts::kBoardSolved);
  EXPECT_EQ(board.Check(), texts::kBoardRight);
  EXPECT_EQ(board.SettingText(), "101101100011") << "a banyan's setting is its packets' own";
  for (int stage = 0; stage < 3; ++stage) {
    for (std::uint32_t element = 0; element < 4; ++element) {
      board.Act(Element(stage, element));
      const std::string name = ElementLabel(static_cast<int>(element) + 1, stage + 1);
      EXPECT_NE(board.Check().find(name), std::string::npos) << board.Check();
      board.Act(Element(stage, element));
    }
  }
}

// The looping algorithm at a teacher's pace: each step says which packet
// goes to which half and why, and sets its elements; at the end the setting
// is the algorithm's, and right. A hand on an element starts it again.
TEST(HandBoardTest, TheAlgorithmStepsOneDecisionAtATime) {
  ElementBoard board(Fabric(load::FabricKind::Benes, 3));
  EXPECT_EQ(board.StepAlgorithm(), texts::kBoardNothingDrawn);
  board.Draw({3, 7, 0, 1, 2, 4, 5, 6});
  EXPECT_EQ(board.StepAlgorithm(),
            "Ступени 1–5, новая петля: пакет входа 0 (на выход 3) — в верхнюю половину: КЭ11 "
            "прямо, КЭ25 накрест.");
  EXPECT_EQ(board.StepAlgorithm(),
            "Пакет входа 1 (на выход 7) делит с ним входной элемент — в нижнюю половину: КЭ11 "
            "прямо, КЭ45 прямо.");
  EXPECT_EQ(board.StepAlgorithm().rfind("Пакет входа 7 (на выход 6) идёт в тот же выходной", 0),
            0U);
  std::string last;
  for (int step = 3; step < 8 * 2 + 4; ++step) last = board.StepAlgorithm();
  EXPECT_NE(last.find(texts::kLoopDone), std::string::npos) << last;
  EXPECT_EQ(board.Check(), texts::kBoardRight);
  const std::string told = board.SettingText();
  board.Solve();
  EXPECT_EQ(board.SettingText(), told) << "the steps make the algorithm's setting";
  board.Act(Element(0, 0));
  EXPECT_EQ(board.StepAlgorithm().rfind("Ступени 1–5, новая петля", 0), 0U)
      << "a hand on an element starts it again";
  // A banyan's packets set their elements by their address digits.
  ElementBoard banyan(Fabric(load::FabricKind::Banyan, 3));
  banyan.Draw({kNoPacket, kNoPacket, 5, kNoPacket, kNoPacket, kNoPacket, kNoPacket, kNoPacket});
  EXPECT_EQ(
      banyan.StepAlgorithm().rfind("Пакет входа 2 (на выход 5) идёт по цифрам адреса 101:", 0), 0U);
  EXPECT_EQ(banyan.Check(), texts::kBoardRight);
}

// The banyan has no setting for a permutation it blocks, and says so; the
// Beneš network has one for every permutation, whole or partial.
TEST(HandBoardTest, TheRoutingSolvesWhatTheNetworkCanCarry) {
  ElementBoard banyan(Fabric(load::FabricKind::Banyan, 3));
  banyan.Draw({0, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(banyan.Solve().rfind("Баньян не пропускает", 0), 0U);
  ElementBoard benes(Fabric(load::FabricKind::Benes, 3));
  benes.Draw({0, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(benes.Solve(), texts::kBoardSolved);
  EXPECT_EQ(benes.Check(), texts::kBoardRight);
  benes.Draw({kNoPacket, 6, kNoPacket, 0, 2, kNoPacket, kNoPacket, 1});
  benes.Solve();
  EXPECT_EQ(benes.Check(), texts::kBoardRight);
  EXPECT_FALSE(benes.ReadSetting("01")) << "not this network's";
  EXPECT_FALSE(benes.ReadSetting(std::string(20, '2')));
  EXPECT_FALSE(ElementBoard::Applies(Fabric(load::FabricKind::Clos, 3)));
  EXPECT_TRUE(HandBoard::Applies(Fabric(load::FabricKind::Clos, 3)));
  EXPECT_TRUE(HandBoard::Applies(Fabric(load::FabricKind::Banyan, 6)));
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

LabSettings ClosOf(int middle, int perSwitch, int stages) {
  LabSettings settings;
  settings.Fabric = load::FabricKind::Clos;
  settings.Stages = stages;
  settings.Clos = {middle, perSwitch, 1};
  return settings;
}

// Calls by hand in a Clos network: made on the lowest middle switch free at
// both ends, cleared by the input; with m = 2n - 1 no call ever blocks,
// whatever was made and cleared before.
TEST(ClosBoardTest, CallsAreMadeAndClearedAndNeverBlockFromTwoNMinusOne) {
  ClosBoard board(ClosOf(3, 2, 3));  // C(3, 2, 4)
  ASSERT_EQ(board.Shape(), (load::ClosShape{3, 2, 4}));
  board.Act({HandBoard::Target::Kind::Input, 0, 0});
  EXPECT_EQ(board.Act({HandBoard::Target::Kind::Output, 0, 2}),
            "Вызов: вход 0 → выход 2 через ср1");
  EXPECT_EQ(PermutationText(board.Drawn()), "2 - - - - - - -");
  board.Act({HandBoard::Target::Kind::Input, 0, 1});
  EXPECT_EQ(board.Act({HandBoard::Target::Kind::Output, 0, 2}),
            "Выход 2 уже занят вызовом входа 0");
  EXPECT_EQ(board.Act({HandBoard::Target::Kind::Output, 0, 3}),
            "Вызов: вход 1 → выход 3 через ср2");
  EXPECT_EQ(board.Act({HandBoard::Target::Kind::Input, 0, 0}),
            "Вызов входа 0 (на выход 2) снят, ср1 у них свободен");
  EXPECT_EQ(board.ShowBlocking(), std::optional<std::string>(texts::kClosNeverBlocks));
  EXPECT_EQ(board.Check().rfind("Вызовов: 1. m = 3 ≥ 2n − 1 = 3", 0), 0U) << board.Check();
}

// With m = n the board plays a sequence of calls that ends in a blocked
// one; the rearrangement frees it, and the calls then stand on links used
// once each. Every call of a permutation drawn whole is routed, and the
// edge colouring told a call at a time ends where the routing does.
TEST(ClosBoardTest, ABlockedCallIsFreedByMovingCalls) {
  ClosBoard board(ClosOf(2, 2, 3));  // C(2, 2, 4)
  const std::optional<std::string> shown = board.ShowBlocking();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->rfind("Вызовы по очереди: +", 0), 0U) << *shown;
  ASSERT_TRUE(board.Blocked().has_value());
  const auto [input, output] = *board.Blocked();
  EXPECT_TRUE(board.Connections().FreeMiddles(input, output).empty());
  const std::string moved = board.Solve();
  EXPECT_EQ(moved.rfind("Перестановка соединений (Полл): вход ", 0), 0U) << moved;
  EXPECT_FALSE(board.Blocked().has_value());
  EXPECT_EQ(board.Drawn()[input], output);
  std::vector<std::uint32_t> middles(8, load::kClosUnused);
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (board.Connections().Connected(i)) middles[i] = board.Connections().MiddleOf(i);
  }
  EXPECT_TRUE(load::ClosRoutingHolds(board.Shape(), board.Drawn(), middles));

  board.Draw({3, 7, 0, 1, 2, 4, 5, 6});
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(board.Connections().Connected(i)) << i;
  const std::string whole = board.SettingText();
  std::string last;
  for (int step = 0; step < 8; ++step) last = board.StepAlgorithm();
  EXPECT_NE(last.find(texts::kClosColourDone), std::string::npos) << last;
  EXPECT_EQ(board.SettingText(), whole) << "the steps end in the routing's colouring";
  // A setting read back must route the calls drawn, each link once.
  EXPECT_FALSE(board.ReadSetting("0,0,0,0,0,0,0,0"));
  EXPECT_TRUE(board.ReadSetting(whole));
}

// F8 after a blocked call: the call is coloured with the others, said so,
// and stands connected when the colouring ends.
TEST(ClosBoardTest, ABlockedCallJoinsTheColouringAndSaysSo) {
  ClosBoard board(ClosOf(2, 2, 3));  // C(2, 2, 4)
  ASSERT_TRUE(board.ShowBlocking().has_value());
  ASSERT_TRUE(board.Blocked().has_value());
  const auto [input, output] = *board.Blocked();
  const std::string first = board.StepAlgorithm();
  EXPECT_EQ(first.rfind(
                Fill(texts::kClosBlockedJoins, {std::to_string(input), std::to_string(output)}), 0),
            0U)
      << first;
  std::string last = first;
  for (int step = 0; step < 8 && last.find(texts::kClosColourDone) == std::string::npos; ++step) {
    last = board.StepAlgorithm();
  }
  EXPECT_NE(last.find(texts::kClosColourDone), std::string::npos) << last;
  EXPECT_TRUE(board.Connections().Connected(input));
  EXPECT_EQ(board.Connections().OutputOf(input), output);
}

// The check names where the setting became impossible beside where a packet
// is first seen astray: the algorithm's setting for 3 7 0 1 2 4 5 6 with its
// first element turned shows a packet astray only at КЭ13, but no setting
// of the elements after an earlier one of the first stage completes it.
TEST(HandBoardTest, TheCheckSaysWhereTheSettingBecameImpossible) {
  ElementBoard board(Fabric(load::FabricKind::Benes, 3));
  board.Draw({3, 7, 0, 1, 2, 4, 5, 6});
  board.Solve();
  std::string turned = board.SettingText();
  turned[0] = turned[0] == '1' ? '0' : '1';
  ASSERT_TRUE(board.ReadSetting(turned));
  const std::string said = board.Check();
  EXPECT_EQ(said.rfind("Не так: КЭ13", 0), 0U) << said;
  const std::optional<load::BenesElement> impossible =
      load::FirstImpossible(board.Setting(), board.Drawn());
  ASSERT_TRUE(impossible.has_value());
  EXPECT_EQ(impossible->Stage, 0) << "within the first stage, before where it shows";
  EXPECT_NE(said.find(Fill(texts::kBoardImpossibleAfter,
                           {"КЭ" + std::to_string(impossible->Element + 1) + "1"})),
            std::string::npos)
      << said;
}

// Every element of a board is told apart by its name: the designed window's
// КЭ, row and stage where the stages are one digit, and the row and the
// stage apart by a dot from ten stages on (the 64-port Beneš network's 11).
TEST(ElementBoardTest, EveryElementHasANameOfItsOwn) {
  for (const auto& [fabric, stages] :
       {std::pair{load::FabricKind::Benes, 3}, std::pair{load::FabricKind::Benes, 6},
        std::pair{load::FabricKind::Banyan, 6}}) {
    ElementBoard board(Fabric(fabric, stages));
    std::set<std::string> names;
    std::size_t elements = 0;
    for (const HandBoard::Target& target : board.Targets()) {
      if (target.What != HandBoard::Target::Kind::Element) continue;
      ++elements;
      names.insert(board.Describe(target));
    }
    EXPECT_EQ(names.size(), elements) << load::FabricName(fabric) << " " << stages;
  }
  ElementBoard small(Fabric(load::FabricKind::Benes, 3));
  EXPECT_NE(small.Describe({HandBoard::Target::Kind::Element, 0, 0}).find("КЭ11"),
            std::string::npos);
  ElementBoard large(Fabric(load::FabricKind::Benes, 6));
  EXPECT_NE(large.Describe({HandBoard::Target::Kind::Element, 10, 0}).find("КЭ1.11"),
            std::string::npos)
      << large.Describe({HandBoard::Target::Kind::Element, 10, 0});
}

// On every shape the lab offers below Clos's bound (4 to 64 ports, n a
// power of two, r >= 2, n <= m < 2n - 1) the board's button answers with a
// call that is blocked: one no middle switch is free for at both ends,
// between a free input and a free output, after calls laid on links used
// once each; never the strictly non-blocking network's verdict. At the
// bound the verdict is that none blocks.
TEST(ClosBoardTest, EveryShapeBelowTheBoundShowsABlockedCall) {
  int shapes = 0;
  for (int stages = 2; stages <= 6; ++stages) {
    for (int n = 1; 2 * n <= (1 << stages); n *= 2) {
      for (int m = n; m <= MostMiddles(n); ++m) {
        ClosBoard board(ClosOf(m, n, stages));
        ASSERT_EQ(board.Shape().Middle, m);
        const std::optional<std::string> shown = board.ShowBlocking();
        ASSERT_TRUE(shown.has_value());
        const std::string shape = load::ClosShapeText(board.Shape());
        if (board.Shape().StrictlyNonBlocking()) {
          EXPECT_EQ(*shown, texts::kClosNeverBlocks) << shape;
          continue;
        }
        ++shapes;
        EXPECT_EQ(shown->find(texts::kClosNeverBlocks), std::string::npos) << shape;
        ASSERT_TRUE(board.Blocked().has_value()) << shape << ": " << *shown;
        const auto [input, output] = *board.Blocked();
        EXPECT_FALSE(board.Connections().Connected(input)) << shape;
        EXPECT_FALSE(board.Connections().OutputBusy(output)) << shape;
        EXPECT_TRUE(board.Connections().FreeMiddles(input, output).empty()) << shape;
        std::vector<std::uint32_t> middles(board.Drawn().size(), load::kClosUnused);
        for (std::uint32_t i = 0; i < middles.size(); ++i) {
          if (board.Connections().Connected(i)) middles[i] = board.Connections().MiddleOf(i);
        }
        EXPECT_TRUE(load::ClosRoutingHolds(board.Shape(), board.Drawn(), middles)) << shape;
      }
    }
  }
  EXPECT_GT(shapes, 90) << "the lab's shapes below the bound";
}

}  // namespace
}  // namespace banyan::lab
