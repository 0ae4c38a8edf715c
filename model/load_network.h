#pragma once

#include <cstdint>
#include <vector>

#include "model/element_rule.h"

namespace banyan::load {

// What the loser of a conflict does: wait in the element's input buffer for
// the next cycle, as in the window, or leave the network.
enum class Buffering { Single, None };
// Who wins a conflict: the element's alternating priority, as in the window,
// or a fair coin.
enum class Contention { Alternate, Random };

// A packet in flight, packed into one word so that a contact is one load and
// one store: bit 0 marks a packet, bits 1..20 hold its destination and bits
// 32..63 a stamp (the load study stamps the cycle it arrived in). 0 is an
// empty contact.
using Cell = std::uint64_t;
inline constexpr int kMaxStages = 20;

constexpr Cell MakeCell(std::uint32_t destination, std::uint32_t stamp) {
  return (Cell{stamp} << 32) | (Cell{destination} << 1) | 1U;
}
constexpr std::uint32_t Destination(Cell cell) {
  return static_cast<std::uint32_t>(cell >> 1) & ((1U << kMaxStages) - 1);
}
constexpr std::uint32_t Stamp(Cell cell) {
  return static_cast<std::uint32_t>(cell >> 32);
}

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
class BanyanNetwork {
 public:
  BanyanNetwork(int stages, Buffering buffering, Contention contention);

  int Stages() const { return stages_; }
  std::uint32_t Ports() const { return ports_; }

  // The input port of stage+1 that output port `port` of stage `stage`
  // (1..n-1) is wired to.
  std::uint32_t NextInput(int stage, std::uint32_t port) const {
    const std::uint32_t mask = (2U << stage) - 1;  // the low stage+1 bits
    const std::uint32_t low = port & mask;
    return (port & ~mask) | (((low << 1) | (low >> stage)) & mask);
  }

  // Places a packet at a network input; false, placing nothing, when the
  // input's contact still holds one.
  bool Offer(std::uint32_t input, Cell packet) {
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
  const std::vector<std::uint64_t>& Occupied() const { return occupied_; }
  std::uint64_t InNetwork() const;

  // One packet cycle: stages from the last to the first, each element set by
  // the element rule for the packets now at its inputs and its priority. The
  // last stage first reads out its network outputs (readOut(output, packet)).
  // A packet moves onto its output wire only when the wire is free (it still
  // holds a packet waiting at the next stage: then it stays, as a blocked one
  // does); the loser of a conflict waits or, unbuffered, is dropped
  // (drop(packet)). Every element that held a packet toggles its priority;
  // with random contention coin() (0 or 1) stands in for the priority.
  //
  // Evaluating an element when it is visited gives the same setting as
  // evaluating every element after the previous cycle: nothing touches an
  // element's inputs or priority in between.
  template <typename ReadOut, typename Drop, typename Coin>
  void RunCycle(ReadOut&& readOut, Drop&& drop, Coin&& coin);

 private:
  // Carries a packet from an input contact to the wire `target` of the next
  // level, when that wire is free.
  bool Move(Cell& from, std::size_t level, std::uint32_t target) {
    Cell& to = levels_[level][target];
    if (to != 0) return false;
    to = from;
    from = 0;
    --occupied_[level - 1];
    ++occupied_[level];
    return true;
  }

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
};

template <typename ReadOut, typename Drop, typename Coin>
void BanyanNetwork::RunCycle(ReadOut&& readOut, Drop&& drop, Coin&& coin) {
  const std::uint32_t rows = ports_ / 2;
  const auto lastLevel = static_cast<std::size_t>(stages_);
  for (int stage = stages_; stage >= 1; --stage) {
    const auto level = static_cast<std::size_t>(stage);  // this stage's outputs
    Cell* in = levels_[level - 1].data();
    std::uint8_t* priority = priority_[level - 1].data();
    const bool last = stage == stages_;
    const int bitShift = 1 + stages_ - stage;  // this stage's address bit in a Cell
    for (std::uint32_t row = 0; row < rows; ++row) {
      const std::uint32_t port0 = 2 * row;
      if (last) {
        Cell* out = levels_[lastLevel].data();
        for (std::uint32_t port : {port0, port0 + 1}) {
          if (out[port] != 0) {
            readOut(port, out[port]);
            out[port] = 0;
            --occupied_[lastLevel];
          }
        }
      }
      Cell& a = in[port0];
      Cell& b = in[port0 + 1];
      if ((a | b) == 0) continue;
      const char atIn0 = static_cast<char>('0' + ((a >> bitShift) & 1U));
      const char atIn1 = static_cast<char>('0' + ((b >> bitShift) & 1U));
      const bool conflict = a != 0 && b != 0 && atIn0 == atIn1;
      const std::int32_t rank =
          contention_ == Contention::Random && conflict ? coin(stage, row) : priority[row];
      const ElementSetting setting = DecideElement(a != 0, atIn0, b != 0, atIn1, rank);
      const std::uint32_t outOf0 = port0 + (setting.State == Straight ? 0U : 1U);
      const std::uint32_t outOf1 = port0 + (setting.State == Straight ? 1U : 0U);
      const auto target = [&](std::uint32_t port) {
        return last ? port : NextInput(stage, port);
      };
      if (setting.Blocked == 0 && buffering_ == Buffering::None) {
        drop(a);
        a = 0;
        --occupied_[level - 1];
      }
      if (setting.Blocked == 1 && buffering_ == Buffering::None) {
        drop(b);
        b = 0;
        --occupied_[level - 1];
      }
      if (a != 0 && setting.Blocked != 0) Move(a, level, target(outOf0));
      if (b != 0 && setting.Blocked != 1) Move(b, level, target(outOf1));
      priority[row] = priority[row] == 0 ? 1 : 0;
    }
  }
}

}  // namespace banyan::load
