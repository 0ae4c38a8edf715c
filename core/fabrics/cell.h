#pragma once

#include <cstdint>

namespace banyan::load {

// What the loser of a conflict does: wait in the element's input buffer for
// the next cycle, as in the window, or leave the network.
enum class Buffering { Single, None };
// Who wins a conflict: the element's alternating priority, as in the window,
// or a fair coin.
enum class Contention { Alternate, Random };

// A packet in flight, packed into one word so that a contact is one load and
// one store: bit 0 marks a packet, bits 1..20 hold its destination, bits
// 21..31 the input it came in at (whole up to 2048 ports, for a picture to
// tell) and bits 32..63 a stamp (the load study stamps the cycle it arrived
// in). 0 is an empty contact.
using Cell = std::uint64_t;
inline constexpr int kMaxStages = 20;
inline constexpr std::uint32_t kSourceMask = 0x7FF;

constexpr Cell MakeCell(std::uint32_t destination, std::uint32_t stamp, std::uint32_t source = 0) {
  return (Cell{stamp} << 32) | (Cell{source & kSourceMask} << 21) | (Cell{destination} << 1) | 1U;
}
constexpr std::uint32_t Source(Cell cell) {
  return static_cast<std::uint32_t>(cell >> 21) & kSourceMask;
}
constexpr std::uint32_t Destination(Cell cell) {
  return static_cast<std::uint32_t>(cell >> 1) & ((1U << kMaxStages) - 1);
}
constexpr std::uint32_t Stamp(Cell cell) {
  return static_cast<std::uint32_t>(cell >> 32);
}

// What one element did in a cycle: its setting, and for each of its inputs
// whether it held a packet (and which), passed it on, or lost it
// (unbuffered). A packet held and neither passed on nor lost waits at its
// input.
struct ElementMoves {
  bool Crossed = false;
  bool Held[2] = {false, false};
  bool Moved[2] = {false, false};
  bool Dropped[2] = {false, false};
  Cell Packets[2] = {0, 0};  // what its inputs held
};

// What the load study hears of each element: nothing.
struct NoElementObserver {
  static constexpr bool kListens = false;
  void operator()(int /*stage*/, std::uint32_t /*row*/, const ElementMoves& /*moves*/) const {}
};

}  // namespace banyan::load
