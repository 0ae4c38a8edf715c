// The network of the load study: its wiring against the window's, routing by
// one address bit per stage for every size, and two packets behaving exactly
// as in the window's model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/fabrics/load_network.h"
#include "core/study/load_study.h"
#include "model/messages.h"
#include "model/packet.h"
#include "tests/run_helpers.h"

namespace banyan::load {
namespace {

using testing_support::RunFixture;

using testing_support::IsBlockingLine;

// Where a window contact is, as a port of its stage: row r holds 2(r-1) and
// 2(r-1)+1.
std::uint32_t PortOf(const Scheme& scheme, int stage, const KNt* contact) {
  for (int row = 1; row <= Scheme::kRows; ++row) {
    if (contact == &scheme(row, stage).In0) return 2U * static_cast<std::uint32_t>(row - 1);
    if (contact == &scheme(row, stage).In1) return 2U * static_cast<std::uint32_t>(row - 1) + 1;
  }
  ADD_FAILURE() << "contact not at stage " << stage;
  return 0;
}

TEST(LoadNetworkTest, ThreeStagesAreWiredAsTheWindowsSixteenWires) {
  Scheme scheme;
  BuildScheme(scheme, kDesignPanelHeight);
  const BanyanNetwork network(3, Buffering::Single, Contention::Alternate);
  for (int stage = 1; stage <= 2; ++stage) {
    for (std::uint32_t port = 0; port < 8; ++port) {
      const Kel& element = scheme(static_cast<int>(port / 2) + 1, stage);
      const KNt& out = port % 2 == 0 ? element.Out0 : element.Out1;
      ASSERT_NE(out.Link, nullptr);
      EXPECT_EQ(network.NextInput(stage, port), PortOf(scheme, stage + 1, out.Link))
          << "stage " << stage << " port " << port;
    }
  }
}

// Following bit b_s at stage s leads from any input to output sum b_s 2^(n-s).
TEST(LoadNetworkTest, FollowingTheAddressBitsReachesTheAddressFromEveryInput) {
  for (int stages = 1; stages <= 12; ++stages) {
    const BanyanNetwork network(stages, Buffering::Single, Contention::Alternate);
    const std::uint32_t ports = network.Ports();
    // Every pair up to 1024 ports, every input to a spread of addresses above.
    const std::uint32_t addressStep = stages <= 10 ? 1 : 61;
    for (std::uint32_t input = 0; input < ports; ++input) {
      for (std::uint32_t address = 0; address < ports; address += addressStep) {
        std::uint32_t port = input;
        for (int stage = 1; stage <= stages; ++stage) {
          const std::uint32_t bit = (address >> (stages - stage)) & 1U;
          const std::uint32_t out = (port & ~1U) | bit;
          port = stage < stages ? network.NextInput(stage, out) : out;
        }
        ASSERT_EQ(port, address) << stages << " stages, from input " << input;
      }
    }
  }
}

// A packet alone is read out at its address, n + 1 cycles after it entered:
// n cycles to the outputs, and the next reads it out.
TEST(LoadNetworkTest, APacketAloneIsReadOutAtItsAddressAfterNPlusOneCycles) {
  std::mt19937 random(7);
  for (int stages = 1; stages <= 12; ++stages) {
    for (int trial = 0; trial < 16; ++trial) {
      BanyanNetwork network(stages, Buffering::Single, Contention::Alternate);
      const auto input = static_cast<std::uint32_t>(random() % network.Ports());
      const auto address = static_cast<std::uint32_t>(random() % network.Ports());
      ASSERT_TRUE(network.Offer(input, MakeCell(address, 77)));
      EXPECT_FALSE(network.Offer(input, MakeCell(address, 78))) << "the input is taken";
      std::vector<std::pair<int, std::uint32_t>> readOuts;  // cycle, output
      for (int cycle = 1; cycle <= stages + 2; ++cycle) {
        network.RunCycle(
            [&](std::uint32_t output, Cell packet) {
              EXPECT_EQ(Stamp(packet), 77U);
              EXPECT_EQ(Destination(packet), address);
              readOuts.emplace_back(cycle, output);
            },
            [](int, std::uint32_t) { return 0; });
      }
      const std::vector<std::pair<int, std::uint32_t>> expected = {{stages + 1, address}};
      EXPECT_EQ(readOuts, expected) << stages << " stages, " << input << " -> " << address;
      EXPECT_EQ(network.InNetwork(), 0U);
    }
  }
}

// The window logs a read-out as "КЭ<row>3: пакет [...] считан с выхода n."; the
// load network reports the output and the packet. Both runs must read out the
// same packets at the same outputs in the same cycles, whatever waits where.
TEST(LoadNetworkTest, TwoPacketsReachTheSameOutputsInTheSameCyclesAsInTheWindow) {
  const std::string texts[2] = {"1", "2"};
  int conflicts = 0;
  for (int inA = 0; inA < 8; ++inA) {
    for (int inB = 0; inB < 8; ++inB) {
      if (inA == inB) continue;
      for (int outA = 0; outA < 8; ++outA) {
        for (int outB = 0; outB < 8; ++outB) {
          const std::string packetA = EncodePacket(std::to_string(outA), texts[0]);
          const std::string packetB = EncodePacket(std::to_string(outB), texts[1]);
          RunFixture window({inA, packetA}, {inB, packetB});
          BanyanNetwork network(3, Buffering::Single, Contention::Alternate);
          ASSERT_TRUE(network.Offer(static_cast<std::uint32_t>(inA),
                                    MakeCell(static_cast<std::uint32_t>(outA), 0)));
          ASSERT_TRUE(network.Offer(static_cast<std::uint32_t>(inB),
                                    MakeCell(static_cast<std::uint32_t>(outB), 1)));
          for (int cycle = 1; cycle <= 6; ++cycle) {
            const std::size_t before = window.Lines().size();
            window.Cycle();
            std::vector<std::string> windowReadOuts;
            for (std::size_t i = before; i < window.Lines().size(); ++i) {
              const std::string& line = window.Lines()[i];
              if (line.find('[') != std::string::npos) windowReadOuts.push_back(line);
              if (IsBlockingLine(line)) ++conflicts;
            }
            std::vector<std::string> loadReadOuts;
            network.RunCycle(
                [&](std::uint32_t output, Cell packet) {
                  const int row = static_cast<int>(output / 2) + 1;
                  loadReadOuts.push_back(ReadOutMessage(
                      row, 3, Stamp(packet) == 0 ? packetA : packetB, static_cast<int>(output)));
                },
                [](int, std::uint32_t) { return 0; });
            ASSERT_EQ(loadReadOuts, windowReadOuts) << "A " << inA << "->" << outA << ", B " << inB
                                                    << "->" << outB << ", cycle " << cycle;
          }
          EXPECT_EQ(network.InNetwork(), 0U);
        }
      }
    }
  }
  EXPECT_GT(conflicts, 0) << "the pairs include conflicts, where one packet waits";
}

}  // namespace
}  // namespace banyan::load

namespace banyan::load {
namespace {

// What an element will do is known before the cycle: the setting each
// element with a packet is told of in the next cycle, under either priority,
// buffered or not, is the one WillCross gave with the run's coming draw.
TEST(LoadNetworkTest, TheComingSettingIsTheOneTheCycleTakes) {
  struct Settings final : CycleObserver {
    std::vector<std::pair<std::uint64_t, bool>> crossed;  // (stage, row), crossed
    void ReadOut(std::uint32_t, Cell) override {}
    void Element(int stage, std::uint32_t row, const ElementMoves& moves) override {
      crossed.emplace_back((std::uint64_t{static_cast<unsigned>(stage)} << 32) | row,
                           moves.Crossed);
    }
  };
  for (const Contention priority : {Contention::Alternate, Contention::Random}) {
    for (const int depth : {0, 1}) {
      StudySettings settings;
      settings.Stages = 4;
      settings.Depth = depth;
      settings.Priority = priority;
      LoadRun run(settings, 0.9, 0);
      std::uint64_t compared = 0;
      for (int cycle = 0; cycle < 200; ++cycle) {
        std::vector<std::pair<std::uint64_t, bool>> coming;
        for (int stage = 1; stage <= settings.Stages; ++stage) {
          for (std::uint32_t row = 0; row < run.Ports() / 2; ++row) {
            const BanyanNetwork& network = run.Network();
            if (network.At(stage, 2 * row) == 0 && network.At(stage, 2 * row + 1) == 0) continue;
            coming.emplace_back((std::uint64_t{static_cast<unsigned>(stage)} << 32) | row,
                                network.WillCross(stage, row, run.ComingDraw(stage, row)));
          }
        }
        Settings told;
        run.Step(told);
        std::sort(coming.begin(), coming.end());
        std::sort(told.crossed.begin(), told.crossed.end());
        ASSERT_EQ(told.crossed, coming) << "cycle " << cycle;
        compared += coming.size();
      }
      EXPECT_GT(compared, 1000U);
    }
  }
}

}  // namespace
}  // namespace banyan::load
