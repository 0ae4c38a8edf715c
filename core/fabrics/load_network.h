#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/fabrics/cell.h"
#include "core/fabrics/fabric.h"
#include "model/element_rule.h"

namespace banyan::load {

// A banyan network of n stages of 2^(n-1) two-by-two elements, with 2^n inputs
// and outputs, wired as the window's 8x8 network generalised: output port p of
// stage s leads to input port rotl(p) of stage s+1, the low s+1 bits of p
// rotated left by one. An element routes by one address bit per stage, the
// most significant first, so following bits b_1..b_n from any input reaches
// network output b_1...b_n.
//
// Ports of a stage are numbered 0..2^n-1: element row r (from 0) holds ports
// 2r (In0/Out0) and 2r+1 (In1/Out1), so network input i enters row i/2 at
// port i mod 2, and network output j leaves the last stage at port j.
//
// As a fabric of the load study it is driven like every other, through its
// sink; the window's session and the tests drive it directly, with the read-
// out, the coin and the element observer inlined.
class BanyanNetwork final : public SwitchFabric {
 public:
  BanyanNetwork(int stages, Buffering buffering, Contention contention);

  int Stages() const { return stages_; }
  std::unique_ptr<SwitchFabric> Clone() const override {
    return std::make_unique<BanyanNetwork>(*this);
  }
  std::uint32_t Ports() const override { return ports_; }

  // The input port of stage+1 that output port `port` of stage `stage`
  // (1..n-1) is wired to.
  std::uint32_t NextInput(int stage, std::uint32_t port) const {
    const std::uint32_t mask = (2U << stage) - 1;  // the low stage+1 bits
    const std::uint32_t low = port & mask;
    return (port & ~mask) | (((low << 1) | (low >> stage)) & mask);
  }

  // Places a packet at a network input; false, placing nothing, when the
  // input's contact still holds one.
  bool Offer(std::uint32_t input, Cell packet) override {
    Cell& contact = levels_[0][input];
    if (contact != 0) return false;
    contact = packet;
    ++occupied_[0];
    return true;
  }

  // The packet at a stage's input port (stage 1..n), or at a network output
  // (stage n+1); 0 when there is none.
  Cell At(int stage, std::uint32_t port) const {
    return levels_[static_cast<std::size_t>(stage) - 1][port];
  }
  // Packets now at the inputs of each stage (index 0 is stage 1), and at the
  // network outputs (index n).
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override;
  // How long the oldest packet inside has been there at cycle `now`, or 0.
  std::uint32_t OldestAge(std::uint32_t now) const override;

  // One packet cycle: stages from the last to the first, each element set by
  // the element rule for the packets now at its inputs and its priority. The
  // last stage first reads out its network outputs (readOut(output, packet)).
  // A packet moves onto its output wire only when the wire is free (it still
  // holds a packet waiting at the next stage: then it stays, as a blocked one
  // does); the loser of a conflict waits or, unbuffered, is dropped. Every element that held a
  // packet toggles its priority; with random contention coin() (0 or 1) stands in for the priority.
  //
  // Evaluating an element when it is visited gives the same setting as
  // evaluating every element after the previous cycle: nothing touches an
  // element's inputs or priority in between.
  //
  // observe(stage, row, moves), when given, hears every element that held
  // a packet, as it was carried out (ElementMoves).
  template <typename ReadOut, typename Coin, typename Observe = NoElementObserver>
  void RunCycle(ReadOut&& readOut, Coin&& coin, Observe&& observe = {});
  // The same cycle told to `sink`: its read-outs, the low bit of its draw as
  // an element's coin, and every element when it hears them.
  void RunCycle(FabricSink& sink) override;
  // Whether the element will cross in the next cycle, set by the element
  // rule for the packets now at its inputs and its priority (or, with random
  // contention, the low bit of `draw`); false when it holds no packet.
  bool WillCross(int stage, std::uint32_t row, std::uint32_t draw) const;
  // The output of its element (0 the upper, 1 the lower) that the packet at
  // a stage's input port asks for: its destination's digit for the stage.
  std::uint32_t Wants(int stage, std::uint32_t port) const {
    const Cell packet = levels_[static_cast<std::size_t>(stage) - 1][port];
    return static_cast<std::uint32_t>(packet >> (1 + stages_ - stage)) & 1U;
  }
  // Losers of conflicts dropped so far, unbuffered.
  std::uint64_t Dropped() const override { return dropped_; }

 private:
  template <bool Last, typename ReadOut, typename Coin, typename Observe>
  void RunStage(int stage, ReadOut& readOut, Coin& coin, Observe& observe);

  int stages_;
  std::uint32_t ports_;
  Buffering buffering_;
  Contention contention_;
  // levels_[s] for s = 0..n-1 holds the inputs of stage s+1 (for s >= 1 these
  // are also the output wires of stage s, indexed by where they lead);
  // levels_[n] holds the network outputs.
  std::vector<std::vector<Cell>> levels_;
  std::vector<std::vector<std::uint8_t>> priority_;  // [stage-1][row]
  std::vector<std::uint64_t> occupied_;              // packets per level
  std::uint64_t dropped_ = 0;
};

// The element rule for every case a load-study element can meet, indexed by
// a packet's presence and address bit at In0 (bits 0 and 1), the same at In1
// (bits 2 and 3) and the priority (bit 4): bit 0 of an entry is set when the
// element crosses, bit 1 when In0 waits and bit 2 when In1 waits. Drawn from
// the rule itself, so both networks decide alike, and looked up without a
// branch, since under heavy traffic the cases come at random.
inline constexpr std::array<std::uint8_t, 32> kElementMoves = [] {
  std::array<std::uint8_t, 32> moves{};
  for (unsigned i = 0; i < moves.size(); ++i) {
    const ElementSetting setting =
        DecideElement((i & 1U) != 0, (i & 2U) != 0 ? '1' : '0', (i & 4U) != 0,
                      (i & 8U) != 0 ? '1' : '0', static_cast<std::int32_t>((i >> 4) & 1U));
    moves[i] = static_cast<std::uint8_t>((setting.State == Cross ? 1U : 0U) |
                                         (setting.Blocked == 0 ? 2U : 0U) |
                                         (setting.Blocked == 1 ? 4U : 0U));
  }
  return moves;
}();

template <typename ReadOut, typename Coin, typename Observe>
void BanyanNetwork::RunCycle(ReadOut&& readOut, Coin&& coin, Observe&& observe) {
  for (int stage = stages_; stage >= 1; --stage) {
    if (stage == stages_) {
      RunStage<true>(stage, readOut, coin, observe);
    } else {
      RunStage<false>(stage, readOut, coin, observe);
    }
  }
}

template <bool Last, typename ReadOut, typename Coin, typename Observe>
void BanyanNetwork::RunStage(int stage, ReadOut& readOut, Coin& coin, Observe& observe) {
  // Everything the loop reads is held in locals: the priority bytes and the
  // cells may alias any member, which would otherwise be reloaded after
  // every store.
  const std::uint32_t rows = ports_ / 2;
  const bool coins = contention_ == Contention::Random;
  const auto level = static_cast<std::size_t>(stage);  // this stage's outputs
  Cell* const in = levels_[level - 1].data();
  Cell* const out = levels_[level].data();
  std::uint8_t* const priority = priority_[level - 1].data();
  const int bitShift = 1 + stages_ - stage;  // this stage's address bit in a Cell
  const std::uint32_t mask = (2U << stage) - 1;
  const unsigned dropMask = buffering_ == Buffering::None ? 6U : 0U;
  std::uint64_t moved = 0;  // of those, onto the output wires
  std::uint64_t dropped = 0;
  std::uint64_t readOuts = 0;
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::uint32_t port0 = 2 * row;
    if (Last) {
      for (std::uint32_t port = port0; port < port0 + 2; ++port) {
        if (out[port] != 0) {
          readOut(port, out[port]);
          out[port] = 0;
          ++readOuts;
        }
      }
    }
    const Cell a = in[port0];
    const Cell b = in[port0 + 1];
    // Bit 0 of a cell marks a packet.
    const auto hasA = static_cast<unsigned>(a) & 1U;
    const auto hasB = static_cast<unsigned>(b) & 1U;
    const auto bitA = static_cast<unsigned>(a >> bitShift) & 1U;
    const auto bitB = static_cast<unsigned>(b >> bitShift) & 1U;
    unsigned rank = priority[row];
    if (coins && (hasA & hasB) != 0 && bitA == bitB) rank = coin(stage, row) != 0 ? 1U : 0U;
    const unsigned setting =
        kElementMoves[hasA | (bitA << 1) | (hasB << 2) | (bitB << 3) | (rank << 4)];
    const unsigned crossed = setting & 1U;
    // Output port p leads to rotl(p), the low stage+1 bits rotated left by
    // one, at the next stage, so Out1 lands two ports after Out0; the last
    // stage's outputs are the network's.
    std::uint32_t out0 = port0;
    std::uint32_t step = 1;
    if (!Last) {
      const std::uint32_t low = port0 & mask;
      out0 = (port0 & ~mask) | ((low << 1) & mask) | (low >> stage);
      step = 2;
    }
    // A packet moves only onto a free wire; one that cannot, or that lost a
    // conflict, stays at its input, unless unbuffered, where the loser leaves.
    Cell& toA = out[out0 + step * crossed];
    Cell& toB = out[out0 + step * (crossed ^ 1U)];
    const unsigned moveA = hasA & ~(setting >> 1) & static_cast<unsigned>(toA == 0);
    const unsigned moveB = hasB & ~(setting >> 2) & static_cast<unsigned>(toB == 0);
    const unsigned drops = setting & dropMask;
    const unsigned dropA = (drops >> 1) & 1U;
    const unsigned dropB = drops >> 2;
    // Masks rather than conditions: the compiler would turn those into
    // branches, which the random traffic mispredicts half the time. A packet
    // only moves onto an empty wire, so or-ing it in is storing it.
    const Cell leavesA = Cell{(moveA | dropA) ^ 1U} - 1U;  // ~0 when it leaves
    const Cell leavesB = Cell{(moveB | dropB) ^ 1U} - 1U;
    toA |= a & (Cell{0} - moveA);
    toB |= b & (Cell{0} - moveB);
    in[port0] = a & ~leavesA;
    in[port0 + 1] = b & ~leavesB;
    priority[row] = static_cast<std::uint8_t>(priority[row] ^ (hasA | hasB));
    if constexpr (std::remove_reference_t<Observe>::kListens) {
      if ((hasA | hasB) != 0) {
        observe(stage, row,
                ElementMoves{crossed != 0,
                             {hasA != 0, hasB != 0},
                             {moveA != 0, moveB != 0},
                             {dropA != 0, dropB != 0},
                             {a, b}});
      }
    }
    moved += moveA + moveB;
    dropped += dropA + dropB;
  }
  occupied_[level - 1] -= moved + dropped;  // all that left this stage's inputs
  occupied_[level] += moved;
  occupied_[level] -= readOuts;
  dropped_ += dropped;
}

}  // namespace banyan::load
