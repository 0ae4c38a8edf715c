// The load study's networks and fabrics: the k x k element rule against the
// window's two-by-two one, the delta network against BanyanNetwork, the
// wirings' routes, the Batcher front end, and the counting of every fabric.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <tuple>

#include "core/fabrics/batcher_banyan.h"
#include "core/fabrics/crossbar.h"
#include "core/fabrics/delta_network.h"
#include "core/fabrics/element_kxk.h"
#include "core/study/load_study.h"
#include "model/element_rule.h"

namespace banyan::load {
namespace {

// Every case a two-by-two element meets: which packet goes first and where it
// goes must be the window's rule, under either priority.
TEST(KaryElementTest, TwoInputsFollowTheWindowsRule) {
  for (unsigned i = 0; i < 32; ++i) {
    const bool hasA = (i & 1U) != 0;
    const bool hasB = (i & 4U) != 0;
    const unsigned bitA = (i >> 1) & 1U;
    const unsigned bitB = (i >> 3) & 1U;
    const auto priority = static_cast<std::int32_t>((i >> 4) & 1U);
    const ElementSetting window =
        DecideElement(hasA, bitA != 0 ? '1' : '0', hasB, bitB != 0 ? '1' : '0', priority);
    KaryElementInputs in;
    in.Radix = 2;
    in.Has = {hasA, hasB};
    in.Digit = {static_cast<std::uint8_t>(bitA), static_cast<std::uint8_t>(bitB)};
    const KaryWinners rotating = DecideKaryElement(in, priority, false, 0);
    const KaryWinners random =
        DecideKaryElement(in, 0, true, 0xABCD00U | static_cast<std::uint32_t>(priority));
    for (const KaryWinners& goes : {rotating, random}) {
      if (hasA) {
        EXPECT_EQ(goes[0], window.Blocked != 0) << "case " << i;
        if (goes[0]) {
          EXPECT_EQ(window.State == Cross, bitA == 1) << "case " << i;
        }
      }
      if (hasB) {
        EXPECT_EQ(goes[1], window.Blocked != 1) << "case " << i;
        if (goes[1]) {
          EXPECT_EQ(window.State == Cross, bitB == 0) << "case " << i;
        }
      }
    }
  }
}

// Larger elements: one packet per output asked for, the rotating priority
// and the draw choosing among the askers.
TEST(KaryElementTest, OnePacketGoesPerOutput) {
  KaryElementInputs in;
  in.Radix = 4;
  in.Has = {true, true, true, true};
  in.Digit = {2, 0, 2, 2};  // three ask for output 2, one for output 0
  const KaryWinners fromZero = DecideKaryElement(in, 0, false, 0);
  EXPECT_EQ(fromZero, (KaryWinners{true, true, false, false}));
  const KaryWinners fromThree = DecideKaryElement(in, 3, false, 0);
  EXPECT_EQ(fromThree, (KaryWinners{false, true, false, true}));
  const KaryWinners wrapped = DecideKaryElement(in, 1, false, 0);
  EXPECT_EQ(wrapped, (KaryWinners{false, true, true, false}));
  // At random the low byte picks among the three askers of output 2, in order.
  for (std::uint32_t pick = 0; pick < 3; ++pick) {
    const KaryWinners drawn = DecideKaryElement(in, 0, true, pick);
    EXPECT_TRUE(drawn[1]) << "output 0 has one asker";
    constexpr std::array<std::size_t, 3> kAskers = {0, 2, 3};
    EXPECT_TRUE(drawn[kAskers[pick]]) << pick;
    EXPECT_EQ(drawn[0] + drawn[2] + drawn[3], 1) << pick;
  }
}

std::uint32_t Coin(int stage, std::uint32_t place, std::uint32_t cycle) {
  std::uint64_t x = (std::uint64_t{cycle} << 32) ^ (std::uint64_t(stage) << 24) ^ place;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}

struct Recorder final : FabricSink {
  std::uint32_t cycle = 0;
  std::vector<std::pair<std::uint32_t, Cell>> readOuts;
  void ReadOut(std::uint32_t output, Cell packet) override {
    readOuts.emplace_back(output, packet);
  }
  std::uint32_t Draw(int stage, std::uint32_t place) override { return Coin(stage, place, cycle); }
};

// Fed the same arrivals and coins, the delta network of two-by-two elements
// with single contacts and the banyan wiring is BanyanNetwork, cycle by cycle.
TEST(DeltaNetworkTest, TwoByTwoIsBanyanNetwork) {
  for (int stages = 1; stages <= 8; ++stages) {
    for (const int depth : {0, 1}) {
      for (const Contention priority : {Contention::Alternate, Contention::Random}) {
        const Buffering buffer = depth == 0 ? Buffering::None : Buffering::Single;
        BanyanNetwork reference(stages, buffer, priority);
        DeltaNetwork delta(2, stages, depth, Wiring::Banyan, priority);
        std::mt19937 random(static_cast<unsigned>(stages * 10 + depth));
        Recorder sink;
        for (std::uint32_t cycle = 0; cycle < 300; ++cycle) {
          sink.cycle = cycle;
          sink.readOuts.clear();
          std::vector<std::pair<std::uint32_t, Cell>> expected;
          reference.RunCycle(
              [&](std::uint32_t output, Cell packet) { expected.emplace_back(output, packet); },
              [&](int stage, std::uint32_t row) {
                return static_cast<std::int32_t>(Coin(stage, row, cycle) & 1U);
              });
          delta.RunCycle(sink);
          ASSERT_EQ(sink.readOuts, expected) << stages << " stages, cycle " << cycle;
          for (std::uint32_t input = 0; input < reference.Ports(); ++input) {
            if (random() % 4 == 0) continue;
            const Cell packet =
                MakeCell(static_cast<std::uint32_t>(random() % reference.Ports()), cycle);
            ASSERT_EQ(delta.Offer(input, packet), reference.Offer(input, packet));
          }
          ASSERT_EQ(delta.Occupied(), reference.Occupied()) << stages << " stages, cycle " << cycle;
          ASSERT_EQ(delta.Dropped(), reference.Dropped());
        }
      }
    }
  }
}

// Every wiring leads every input to every output by the destination's digits,
// and each stage's wiring is a permutation of the ports.
TEST(WiringTest, EveryRouteEndsAtItsDestination) {
  for (const Wiring wiring : {Wiring::Banyan, Wiring::Omega, Wiring::Baseline, Wiring::Butterfly}) {
    for (const auto& [radix, stages] :
         std::vector<std::pair<int, int>>{{2, 1}, {2, 4}, {2, 6}, {4, 1}, {4, 3}, {8, 2}, {8, 3}}) {
      const DigitWiring wires(wiring, radix, stages);
      const std::uint32_t ports = wires.Ports();
      for (int stage = 1; stage < stages; ++stage) {
        std::vector<bool> reached(ports, false);
        for (std::uint32_t port = 0; port < ports; ++port) reached[wires.Next(stage, port)] = true;
        EXPECT_EQ(std::count(reached.begin(), reached.end(), true), ports) << stage;
      }
      for (std::uint32_t input = 0; input < ports; ++input) {
        for (std::uint32_t destination = 0; destination < ports; ++destination) {
          std::uint32_t port = wires.First(input);
          for (int stage = 1; stage <= stages; ++stage) {
            port = wires.Output(port, wires.Digit(destination, stage));
            if (stage < stages) port = wires.Next(stage, port);
          }
          ASSERT_EQ(port, destination) << static_cast<int>(wiring) << ", radix " << radix << ", "
                                       << stages << " stages, input " << input;
        }
      }
    }
  }
}

StudySettings Short(int stages, int radix = 2) {
  StudySettings settings;
  settings.Stages = stages;
  settings.Radix = radix;
  settings.Cycles = 2000;
  settings.Warmup = 200;
  return settings;
}

// The wirings differ where a permutation is given: the identity meets a
// conflict at the first stage wherever an element holds inputs 2r and 2r+1,
// and passes the omega network, whose shuffle parts them; the bit reversal
// passes the banyan.
TEST(WiringTest, AGivenPermutationPassesOneWiringAndBlocksAnother) {
  const struct {
    Wiring wiring;
    TrafficKind traffic;
    bool passes;
  } cases[] = {{Wiring::Omega, TrafficKind::Identity, true},
               {Wiring::Banyan, TrafficKind::Identity, false},
               {Wiring::Baseline, TrafficKind::Identity, false},
               {Wiring::Butterfly, TrafficKind::Identity, false},
               {Wiring::Banyan, TrafficKind::Reversal, true}};
  for (const auto& c : cases) {
    for (const int radix : {2, 4}) {
      StudySettings settings = Short(3, radix);
      settings.Wires = c.wiring;
      settings.Pattern = {c.traffic, 0.0};
      const LoadPointResult r = RunStudy(settings, {1.0}, 2).front();
      if (c.passes) {
        EXPECT_EQ(r.Throughput, 1.0) << static_cast<int>(c.wiring) << ", radix " << radix;
        EXPECT_EQ(r.Refused, 0.0);
      } else {
        EXPECT_LT(r.Throughput, 0.9) << static_cast<int>(c.wiring) << ", radix " << radix;
      }
    }
  }
}

// Behind the sorter every packet reaches its output without a conflict in
// the banyan, whatever the traffic; a permutation passes in full.
TEST(BatcherBanyanTest, TheBanyanBehindTheSorterNeverBlocks) {
  for (const int radix : {2, 4}) {
    BatcherBanyan fabric(radix, 3, 1, Contention::Alternate);
    const std::uint32_t ports = fabric.Ports();
    std::mt19937 random(static_cast<unsigned>(radix));
    Recorder sink;
    std::vector<std::uint32_t> permutation(ports);
    for (std::uint32_t cycle = 0; cycle < 2000; ++cycle) {
      sink.cycle = cycle;
      sink.readOuts.clear();
      fabric.RunCycle(sink);
      for (const auto& [output, packet] : sink.readOuts) ASSERT_EQ(output, Destination(packet));
      const bool permuted = cycle >= 1000;
      std::iota(permutation.begin(), permutation.end(), 0U);
      std::shuffle(permutation.begin(), permutation.end(), random);
      for (std::uint32_t input = 0; input < ports; ++input) {
        const auto drawn = static_cast<std::uint32_t>(random() % ports);
        fabric.Offer(input, MakeCell(permuted ? permutation[input] : drawn, cycle));
      }
      if (permuted && cycle > 1200) {
        ASSERT_EQ(sink.readOuts.size(), ports) << "a whole permutation every cycle, once the "
                                                  "uniform traffic's last packets have left";
      }
    }
    EXPECT_EQ(fabric.ForbiddenConflicts(), 0U) << "radix " << radix;
  }
}

// One of every fabric and wiring, at radixes and depths that differ.
std::vector<StudySettings> EveryKindOfFabric() {
  const auto configured = [](FabricKind fabric, int radix, int depth, Wiring wiring) {
    StudySettings settings = Short(3, radix);
    settings.Fabric = fabric;
    settings.Wires = wiring;
    settings.Depth = depth;
    settings.Priority = Contention::Random;
    return settings;
  };
  return {
      configured(FabricKind::Banyan, 4, 0, Wiring::Banyan),
      configured(FabricKind::Banyan, 8, 3, Wiring::Omega),
      configured(FabricKind::Banyan, 2, 16, Wiring::Baseline),
      configured(FabricKind::Banyan, 2, 2, Wiring::Butterfly),
      configured(FabricKind::Crossbar, 2, 0, Wiring::Banyan),
      configured(FabricKind::CrossbarInput, 4, 4, Wiring::Banyan),
      configured(FabricKind::CrossbarOutput, 2, 0, Wiring::Banyan),
      configured(FabricKind::BatcherBanyan, 2, 0, Wiring::Banyan),
      configured(FabricKind::BatcherBanyan, 4, 2, Wiring::Banyan),
      configured(FabricKind::Benes, 2, 0, Wiring::Banyan),
      configured(FabricKind::Benes, 2, 2, Wiring::Banyan),
      configured(FabricKind::Clos, 2, 1, Wiring::Banyan),
  };
}

// Every fabric counts every packet: what it took in is read out, dropped or
// still inside, after every cycle.
TEST(FabricsTest, EveryAcceptedPacketIsAccountedFor) {
  for (const StudySettings& settings : EveryKindOfFabric()) {
    LoadRun run(settings, 0.9, 0);
    for (int cycle = 0; cycle < 400; ++cycle) {
      run.Step();
      const Counters& n = run.Count();
      ASSERT_EQ(n.Accepted, n.ReadOut + n.Dropped + n.InFlightAtEnd)
          << static_cast<int>(settings.Fabric) << ", radix " << settings.Radix << ", cycle "
          << cycle;
      ASSERT_EQ(n.Offered, n.Accepted + n.Refused);
    }
    EXPECT_GT(run.Count().ReadOut, 0U);
  }
}

// A picture hears what became of every packet: what crossed onto the
// outputs in one cycle is what is read out in the next, every loss is
// counted as dropped, and no place is told of twice in a cycle.
TEST(FabricsTest, EveryMoveOfAPacketIsTold) {
  struct Listener final : CycleObserver {
    std::vector<std::pair<std::uint32_t, Cell>> readOut, ontoOutputs;
    std::vector<std::pair<int, std::uint32_t>> told;  // the places told of
    std::uint64_t lost = 0;
    int lastStage = 0;
    void ReadOut(std::uint32_t output, Cell packet) override {
      readOut.emplace_back(output, packet);
    }
    void Element(int, std::uint32_t, const ElementMoves&) override {}
    void Move(const PacketMove& move) override {
      told.emplace_back(move.Stage, move.From);
      if (move.What == PacketMove::Kind::Lost) ++lost;
      if (move.What == PacketMove::Kind::Crossed && move.Stage == lastStage) {
        ontoOutputs.emplace_back(move.To, move.Packet);
      }
    }
  };
  for (const StudySettings& settings : EveryKindOfFabric()) {
    SCOPED_TRACE(static_cast<int>(settings.Fabric));
    LoadRun run(settings, 0.9, 0);
    Listener listener;
    listener.lastStage = TransitStages(settings);
    std::vector<std::pair<std::uint32_t, Cell>> expected;
    std::uint64_t crossed = 0;
    for (int cycle = 0; cycle < 300; ++cycle) {
      listener.readOut.clear();
      listener.ontoOutputs.clear();
      listener.told.clear();
      run.Step(listener);
      std::sort(listener.readOut.begin(), listener.readOut.end());
      ASSERT_EQ(listener.readOut, expected) << "cycle " << cycle;
      expected = listener.ontoOutputs;
      std::sort(expected.begin(), expected.end());
      crossed += expected.size();
      std::sort(listener.told.begin(), listener.told.end());
      ASSERT_EQ(std::adjacent_find(listener.told.begin(), listener.told.end()), listener.told.end())
          << "cycle " << cycle;
      if (settings.Fabric != FabricKind::CrossbarOutput) {
        ASSERT_EQ(listener.lost, run.Count().Dropped) << "cycle " << cycle;
      }
    }
    EXPECT_GT(crossed, 0U);
  }
}

// What deeper buffers buy: at full load every doubling of the FIFOs carries
// more, well beyond the intervals.
TEST(FabricsTest, DeeperBuffersCarryMore) {
  double before = 0;
  for (const int depth : {1, 2, 8}) {
    StudySettings settings = Short(4);
    settings.Cycles = 20000;
    settings.Depth = depth;
    const LoadPointResult r = RunStudy(settings, {1.0}, 4).front();
    EXPECT_GT(r.Throughput - 3 * r.ThroughputCi95, before) << "depth " << depth;
    before = r.Throughput + 3 * r.ThroughputCi95;
  }
}

}  // namespace
}  // namespace banyan::load

namespace banyan::load {
namespace {

// A sink whose draws run 0, 1, 2, ... and which keeps what is read out.
struct CountingSink final : FabricSink {
  std::uint32_t next = 0;
  std::vector<std::pair<std::uint32_t, Cell>> readOut;
  void ReadOut(std::uint32_t output, Cell packet) override { readOut.emplace_back(output, packet); }
  std::uint32_t Draw(int /*stage*/, std::uint32_t /*place*/) override { return next++; }
};

// An input holds exactly the packets its depth allows, whatever the fabric:
// depth 0 is a single contact.
TEST(FabricsTest, EachInputHoldsExactlyItsDepth) {
  for (const int depth : {0, 1, 3, 64}) {
    const int held = std::max(depth, 1);
    std::vector<std::pair<std::string, std::unique_ptr<SwitchFabric>>> fabrics;
    fabrics.emplace_back("delta network", std::make_unique<DeltaNetwork>(
                                              2, 2, depth, Wiring::Banyan, Contention::Alternate));
    fabrics.emplace_back("Batcher-banyan",
                         std::make_unique<BatcherBanyan>(2, 2, depth, Contention::Alternate));
    if (depth > 0) {
      fabrics.emplace_back(
          "input-queued crossbar",
          std::make_unique<Crossbar>(4, Crossbar::Queues::Input, depth, Contention::Alternate));
    }
    for (auto& [name, fabric] : fabrics) {
      for (int k = 0; k < held; ++k) {
        EXPECT_TRUE(fabric->Offer(1, MakeCell(2, static_cast<std::uint32_t>(k))))
            << name << ", depth " << depth << ", packet " << k;
      }
      EXPECT_FALSE(fabric->Offer(1, MakeCell(2, 99))) << name << ", depth " << depth;
      EXPECT_TRUE(fabric->Offer(0, MakeCell(2, 0))) << name << ": another input is free";
      EXPECT_EQ(fabric->InNetwork(), static_cast<std::uint64_t>(held) + 1) << name;
    }
  }
}

// The rotating pointer of a k x k element gives every input its turn: with
// all k asking for one output, the input the pointer names goes; with some,
// the first at or after it, wrapping round.
TEST(KaryElementTest, TheRotatingPointerGivesEveryInputItsTurn) {
  for (const int k : {2, 4, 8}) {
    KaryElementInputs all;
    all.Radix = k;
    for (int i = 0; i < k; ++i) all.Has[static_cast<std::size_t>(i)] = true;
    for (int pointer = 0; pointer < k; ++pointer) {
      const KaryWinners goes = DecideKaryElement(all, pointer, false, 0);
      for (int i = 0; i < k; ++i) {
        EXPECT_EQ(goes[static_cast<std::size_t>(i)], i == pointer)
            << k << "x" << k << ", pointer " << pointer << ", input " << i;
      }
    }
  }
  KaryElementInputs some;
  some.Radix = 4;
  some.Has[1] = some.Has[3] = true;
  const std::pair<int, int> turns[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}};
  for (const auto& [pointer, winner] : turns) {
    const KaryWinners goes = DecideKaryElement(some, pointer, false, 0);
    EXPECT_TRUE(goes[static_cast<std::size_t>(winner)]) << "pointer " << pointer;
    EXPECT_FALSE(goes[static_cast<std::size_t>(4 - winner)]) << "pointer " << pointer;
  }
}

// At random, an output's arbiter grants each of its askers alike: draws
// 0, 1, 2, ... give each of four askers a quarter of the grants.
TEST(CrossbarTest, ARandomChoiceGrantsEveryAskerAlike) {
  OutputArbiter arbiter(4, Contention::Random);
  CountingSink sink;
  const std::vector<std::uint32_t> asks(4, 2);  // every input asks for output 2
  std::vector<int> wins(4, 0);
  for (int cycle = 0; cycle < 400; ++cycle) {
    const auto& grants = arbiter.Decide(asks, sink);
    ASSERT_EQ(grants.size(), 1U);
    EXPECT_EQ(grants[0].Output, 2U);
    ++wins[grants[0].Input];
  }
  EXPECT_EQ(wins, std::vector<int>(4, 100));
  // The rotating pointer is the output's: every asker in turn.
  OutputArbiter rotating(4, Contention::Alternate);
  std::vector<std::uint32_t> order;
  order.reserve(8);
  for (int cycle = 0; cycle < 8; ++cycle) order.push_back(rotating.Decide(asks, sink)[0].Input);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 1, 2, 3}));
}

// An output queue sends its packets in the order they came, one a cycle, and
// loses what arrives beyond its cap.
TEST(CrossbarTest, AnOutputQueueKeepsItsOrderAndItsCap) {
  Crossbar crossbar(2, Crossbar::Queues::Output, 0, Contention::Alternate);
  const auto cap = static_cast<std::uint32_t>(Crossbar::kOutputQueue);
  for (std::uint32_t k = 0; k <= cap; ++k) EXPECT_TRUE(crossbar.Offer(k % 2, MakeCell(1, k)));
  EXPECT_EQ(crossbar.Dropped(), 1U) << "the one beyond the cap";
  EXPECT_EQ(crossbar.InNetwork(), cap);
  CountingSink sink;
  for (std::uint32_t cycle = 0; cycle <= cap + 1; ++cycle) crossbar.RunCycle(sink);
  ASSERT_EQ(sink.readOut.size(), cap);
  for (std::uint32_t k = 0; k < cap; ++k) {
    EXPECT_EQ(sink.readOut[k].first, 1U);
    ASSERT_EQ(Stamp(sink.readOut[k].second), k) << "read out in the order of arrival";
  }
}

// Of the heads that share a destination, the sorter lets the same one go
// whether the others then wait or are lost.
TEST(BatcherBanyanTest, TheSameHeadGoesWithBuffersAndWithout) {
  for (const Contention priority : {Contention::Alternate, Contention::Random}) {
    std::vector<Cell> first;
    for (const int depth : {0, 1}) {
      BatcherBanyan fabric(2, 2, depth, priority);
      CountingSink sink;
      sink.next = 3;
      for (std::uint32_t input = 0; input < 4; ++input) {
        ASSERT_TRUE(fabric.Offer(input, MakeCell(2, 10 + input)));
      }
      fabric.RunCycle(sink);
      fabric.RunCycle(sink);
      ASSERT_FALSE(sink.readOut.empty());
      first.push_back(sink.readOut.front().second);
    }
    EXPECT_EQ(Stamp(first[0]), Stamp(first[1]))
        << (priority == Contention::Random ? "random" : "alternate");
  }
}

}  // namespace
}  // namespace banyan::load
