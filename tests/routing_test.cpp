// The network must deliver: for every pair of inputs and every pair of
// addresses (valid or not), no packet is lost or duplicated, every packet with
// a valid address is read out at its own output by cycle 5, and a run has at
// most one conflict.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/messages.h"
#include "tests/run_helpers.h"

namespace banyan {
namespace {

using testing_support::IsBlockingLine;
using testing_support::PacketsInNetwork;
using testing_support::RunFixture;

constexpr int kInvalid = 8;  // stands for an address that is no output
// Ends the loop when a packet is stuck: the run then returns with emptied still false, which the
// callers can assert on.
constexpr int kCycleBound = 10;

// Keeps the first three characters of an encoded packet, its address field; callers append their
// own eight data digits.
std::string Address(int address) {
  return EncodePacket(address == kInvalid ? "?" : std::to_string(address), "0").substr(0, 3);
}

struct Outcome {
  // Identical packets share one key, so two copies read out leave two entries in its list.
  std::map<std::string, std::vector<int>> readOutAt;  // packet -> outputs
  int lastReadOutCycle = 0;
  int conflicts = 0;
  bool emptied = false;
};

// Steps one run until the network is empty, checking after every cycle that the packets still
// inside are exactly those placed and not yet read out.
Outcome RunToEnd(const Placement& a, const Placement& b) {
  RunFixture run(a, b);
  std::multiset<std::string> expected;
  for (const Placement* placed : {&a, &b}) {
    if (placed->Input != kNoNetworkInput) expected.insert(placed->Packet);
  }
  Outcome outcome;
  for (int cycle = 1; cycle <= kCycleBound && !outcome.emptied; ++cycle) {
    // What sits at a network output now is read out in this cycle.
    std::vector<std::pair<int, std::string>> atOutputs;
    // This must be noted before the cycle runs, since the cycle reads these packets out.
    for (int n = 0; n < Scheme::kPorts; ++n) {
      if (!run.scheme.Output(n).Packet.empty())
        atOutputs.emplace_back(n, run.scheme.Output(n).Packet);
    }
    // The log grows over the whole run; the old length marks where this cycle's lines begin.
    const std::size_t before = run.Lines().size();
    run.Cycle();
    const std::vector<std::string> lines(run.Lines().begin() + static_cast<long>(before),
                                         run.Lines().end());
    for (const auto& [n, packet] : atOutputs) {
      // Two outputs share a row, and rows count from 1: output 5 gives 5 / 2 + 1 = 3.
      const int row = n / 2 + 1;
      EXPECT_EQ(std::count(lines.begin(), lines.end(), ReadOutMessage(row, 3, packet, n)), 1);
      outcome.readOutAt[packet].push_back(n);
      // Erasing through an iterator removes one copy; erasing by value would drop both of two
      // identical packets.
      expected.erase(expected.find(packet));
      outcome.lastReadOutCycle = cycle;
    }
    for (const std::string& line : lines) outcome.conflicts += IsBlockingLine(line) ? 1 : 0;
    EXPECT_EQ(PacketsInNetwork(run.scheme), expected) << "a packet was lost or duplicated";
    outcome.emptied = !HoldsPacket(run.scheme);
  }
  return outcome;
}

// Covers 8 * 7 input pairs times 9 * 9 address pairs, 4536 runs. The data parts differ so that
// packets with equal addresses keep separate keys in readOutAt.
TEST(RoutingInvariantTest, EveryValidAddressIsDeliveredToItsOwnOutput) {
  for (int inputA = 0; inputA < 8; ++inputA) {
    for (int inputB = 0; inputB < 8; ++inputB) {
      if (inputA == inputB) continue;
      for (int addressA = 0; addressA <= kInvalid; ++addressA) {
        for (int addressB = 0; addressB <= kInvalid; ++addressB) {
          SCOPED_TRACE("A at " + std::to_string(inputA) + " to " + Address(addressA) + ", B at " +
                       std::to_string(inputB) + " to " + Address(addressB));
          const Placement a{inputA, Address(addressA) + "00000001"};
          const Placement b{inputB, Address(addressB) + "00000010"};
          const Outcome outcome = RunToEnd(a, b);
          ASSERT_TRUE(outcome.emptied);
          EXPECT_LE(outcome.lastReadOutCycle, 5);
          EXPECT_LE(outcome.conflicts, 1);
          for (const auto& [placement, address] :
               {std::pair{a, addressA}, std::pair{b, addressB}}) {
            const auto& outputs = outcome.readOutAt.at(placement.Packet);
            ASSERT_EQ(outputs.size(), 1u);
            // An invalid address names no output, so that packet need only leave once, anywhere.
            if (address != kInvalid) {
              EXPECT_EQ(outputs[0], address);
            }
          }
        }
      }
    }
  }
}

// Both packets enter at inputs 0 and 1 and want the same way, so one waits a cycle: the last
// leaves in cycle 5, not 4.
TEST(RoutingInvariantTest, TwoIdenticalPacketsAreBothDelivered) {
  for (int address = 0; address <= kInvalid; ++address) {
    const std::string packet = Address(address) + "11111111";
    const Outcome outcome = RunToEnd({0, packet}, {1, packet});
    ASSERT_TRUE(outcome.emptied);
    EXPECT_EQ(outcome.conflicts, 1) << "same address at one element";
    EXPECT_EQ(outcome.readOutAt.at(packet).size(), 2u);
    EXPECT_EQ(outcome.lastReadOutCycle, 5);
  }
}

TEST(RoutingInvariantTest, LoneInvalidPacketIsCrossedAtEveryStage) {
  // Indexed by input: the three bits reversed, then each flipped. Input 1 is 001, reversed 100,
  // flipped 011, so output 3.
  const int expectedOutput[8] = {7, 3, 5, 1, 6, 2, 4, 0};
  for (int input = 0; input < 8; ++input) {
    const std::string packet = "???00000101";
    const Outcome outcome = RunToEnd({input, packet}, {kNoNetworkInput, ""});
    ASSERT_EQ(outcome.readOutAt.at(packet).size(), 1u);
    EXPECT_EQ(outcome.readOutAt.at(packet)[0], expectedOutput[input]) << "input " << input;
    // Three cycles bring the packet to a network output, and the fourth reads it out.
    EXPECT_EQ(outcome.lastReadOutCycle, 4);
  }
}

}  // namespace
}  // namespace banyan
