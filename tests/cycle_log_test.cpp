// The lab's log of an 8x8 network, sentence for sentence the designed
// window's log of the same two packets, cycle by cycle.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/lab/cycle_log.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "model/packet.h"
#include "tests/run_helpers.h"

namespace banyan::lab {
namespace {

// The window's log after the two fixed lines: a block per cycle, each
// starting with an empty line.
std::vector<std::vector<std::string>> CycleBlocks(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> blocks;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(lines[i]);
    }
  }
  return blocks;
}

TEST(CycleLogTest, TellsACycleAsTheDesignedWindowDoes) {
  const struct {
    std::uint32_t inputA, outputA, inputB, outputB;
  } cases[] = {
      {1, 1, 2, 5},  // the window's initial example
      {0, 1, 1, 3},  // both want Out0 of the first element: one waits
      {0, 6, 4, 7},  // they meet at the second stage
      {3, 0, 6, 0},  // the same output: they meet at the last stage
  };
  for (const auto& c : cases) {
    const std::string a = EncodePacket(std::to_string(c.outputA), "11");
    const std::string b = EncodePacket(std::to_string(c.outputB), "8");
    testing_support::RunFixture window({static_cast<int>(c.inputA), a},
                                       {static_cast<int>(c.inputB), b});
    window.Cycles(8);
    const auto blocks = CycleBlocks(window.Lines());
    ASSERT_EQ(blocks.size(), 8U);

    LabSettings settings;
    settings.Stages = 3;
    settings.Load = 0;
    LabSession lab(settings);
    lab.RecordEvents(true);
    ASSERT_TRUE(lab.PlacePacket(c.inputA, c.outputA));
    ASSERT_TRUE(lab.PlacePacket(c.inputB, c.outputB));
    for (std::size_t cycle = 0; cycle < blocks.size(); ++cycle) {
      lab.Step();
      std::vector<std::string> expected = blocks[cycle];
      // The lab's packets carry an address and no information byte.
      for (std::string& line : expected) {
        for (const auto& [full, address] :
             {std::pair{a, a.substr(0, 3)}, std::pair{b, b.substr(0, 3)}}) {
          const std::size_t at = line.find("[" + full + "]");
          if (at != std::string::npos) line.replace(at + 1, full.size(), address);
        }
      }
      EXPECT_EQ(DescribeCycle(lab.LastEvents(), settings), expected)
          << "A " << c.inputA << "->" << c.outputA << ", B " << c.inputB << "->" << c.outputB
          << ", cycle " << cycle + 1;
    }
  }
}

TEST(CycleLogTest, ALostPacketIsToldWhereItWasLost) {
  LabSettings settings;
  settings.Stages = 3;
  settings.Load = 0;
  settings.Depth = 0;
  LabSession lab(settings);
  lab.RecordEvents(true);
  ASSERT_TRUE(lab.PlacePacket(0, 1));
  ASSERT_TRUE(lab.PlacePacket(1, 3));
  lab.Step();
  EXPECT_EQ(DescribeCycle(lab.LastEvents(), settings),
            (std::vector<std::string>{"КЭ11: передан пакет с 0 входа на 0 выход",
                                      "КЭ11: пакет с входного контакта 1 потерян: буфера нет."}));
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// Each recorded cycle starts with its number and its arrivals, the
// traffic's as the counters have them, "поступило" as the figures' own
// (every packet offered, the refused among them): over the cycles the log
// adds up to the figures' count; a cycle not recorded adds nothing.
TEST(CycleLogTest, EachCycleIsNumberedWithItsArrivals) {
  LabSettings settings;
  settings.Load = 0.9;
  settings.Seed = 5;
  LabSession session(settings);
  session.Step();
  EXPECT_TRUE(CycleLogLines(session).empty()) << "not recorded";
  session.RecordEvents(true);
  for (int cycle = 2; cycle <= 4; ++cycle) {
    const load::Counters before = session.Count();
    session.Step();
    const std::vector<std::string> lines = CycleLogLines(session);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Цикл " + std::to_string(cycle) + ": поступило пакетов " +
                            std::to_string(session.Count().Offered - before.Offered) +
                            ", отказано " +
                            std::to_string(session.Count().Refused - before.Refused));
    EXPECT_EQ(lines.size(), 2 + session.LastEvents().size());
  }
  // An 8x8 element with FIFOs of 2, near full load, four cycles by hand: the
  // log's arrivals add up to the figures' "Поступило".
  LabSettings big;
  big.Radix = 8;
  big.Stages = 1;
  big.Depth = 2;
  big.Load = 0.9;
  LabSession element(big);
  element.RecordEvents(true);
  std::uint64_t logged = 0;
  for (int cycle = 1; cycle <= 4; ++cycle) {
    element.Step();
    const std::string line = CycleLogLines(element).at(1);
    const std::string after = "поступило пакетов ";
    logged += std::stoull(line.substr(line.find(after) + after.size()));
  }
  ASSERT_GT(element.Count().Refused, 0U) << "some refused, so that the two counts differ";
  const std::vector<std::string> figures = FigureLines(element);
  EXPECT_NE(std::find(figures.begin(), figures.end(), "Поступило: " + std::to_string(logged)),
            figures.end());
  EXPECT_EQ(PlacementLogLine(Permutation{3, kNoPacket, 0, 1}),
            "Поставлена перестановка (выходы входов 0, 1, 2, …): 3 - 0 1");
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// Every sentence names the element by its row and then its stage, and a
// port by its side: placed packets whose element, row, stage, input and
// output all differ, in the fabrics the designed window does not have.
TEST(CycleLogTest, EachSentenceNamesItsElementAndPortsByTheirSides) {
  struct Case {
    const char* what;
    load::FabricKind fabric;
    int radix;
    int stages;
    int depth;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> packets;  // input, output
    std::vector<std::string> firstCycle;
    std::vector<std::string> secondCycle;  // where it is checked
  };
  // clang-format off
  const Case cases[] = {
      // Input 9 is contact 1 of the third 4x4 element of the first stage;
      // output 14 is digit 3 there.
      {"4x4 elements", load::FabricKind::Banyan, 4, 2, 1, {{9, 14}},
       {"КЭ31: передан пакет с 1 входа на 3 выход"}, {}},
      {"4x4 elements, a loser waits", load::FabricKind::Banyan, 4, 2, 1, {{9, 14}, {10, 13}},
       {"КЭ31: передан пакет с 1 входа на 3 выход",
        "КЭ31: заблокирован входной контакт 2. Пакет ожидает в буфере."}, {}},
      // In the fourth 2x2 element of the first stage, unbuffered, the packet
      // of contact 1 loses to that of contact 0.
      {"2x2 elements, unbuffered", load::FabricKind::Banyan, 2, 3, 0, {{6, 0}, {7, 1}},
       {"КЭ41: передан пакет с 0 входа на 0 выход",
        "КЭ41: пакет с входного контакта 1 потерян: буфера нет."}, {}},
      {"the crossbar", load::FabricKind::Crossbar, 2, 3, 0, {{5, 2}},
       {"Вход 5: пакет передан на выход 2."}, {"Выход 2: пакет [010] считан."}},
      {"the crossbar, a loser", load::FabricKind::Crossbar, 2, 3, 0, {{5, 2}, {6, 2}},
       {"Вход 5: пакет передан на выход 2.",
        "Вход 6: пакет на выход 2 потерян: выход отдан другому, буфера нет."}, {}},
      {"the input-queued crossbar", load::FabricKind::CrossbarInput, 2, 3, 4, {{5, 2}, {6, 2}},
       {"Вход 5: пакет передан на выход 2.",
        "Вход 6: пакет ждёт в очереди: выход 2 отдан другому."},
       {"Выход 2: пакет [010] считан.", "Вход 6: пакет передан на выход 2."}},
  };
  // clang-format on
  for (const Case& c : cases) {
    LabSettings settings;
    settings.Fabric = c.fabric;
    settings.Radix = c.radix;
    settings.Stages = c.stages;
    settings.Depth = c.depth;
    settings.Load = 0;
    LabSession lab(settings);
    lab.RecordEvents(true);
    for (const auto& [input, output] : c.packets) ASSERT_TRUE(lab.PlacePacket(input, output));
    lab.Step();
    EXPECT_EQ(DescribeCycle(lab.LastEvents(), settings), c.firstCycle) << c.what;
    if (c.secondCycle.empty()) continue;
    lab.Step();
    EXPECT_EQ(DescribeCycle(lab.LastEvents(), settings), c.secondCycle) << c.what;
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// A cycle of virtual output queues stepped by hand tells its scheduler's
// phases in the window's sentences: each input's requests, each output's
// grant, each grant accepted; then what crossed.
TEST(CycleLogTest, AVoqCycleTellsItsRequestsGrantsAndAccepts) {
  LabSettings settings;
  settings.Fabric = load::FabricKind::CrossbarVoq;
  settings.Stages = 2;
  settings.Depth = 4;
  settings.Load = 0;
  LabSession session(settings);
  ASSERT_TRUE(session.PlacePacket(0, 1));
  ASSERT_TRUE(session.PlacePacket(0, 2));
  ASSERT_TRUE(session.PlacePacket(1, 1));
  const std::vector<std::string> lines = StepByHand(session);
  // iSLIP's pointers at 0: outputs 1 and 2 both grant input 0, which takes 1.
  const std::vector<std::string> phases = {
      "Вход 0: запрос на выходы 1, 2", "Вход 1: запрос на выход 1", "Выход 1: разрешение входу 0",
      "Выход 2: разрешение входу 0", "Вход 0: принято разрешение выхода 1"};
  ASSERT_GE(lines.size(), 2 + phases.size());
  const auto first = lines.begin() + 2;
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(phases.size())),
            phases);
}

}  // namespace
}  // namespace banyan::lab
