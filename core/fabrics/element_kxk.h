#pragma once

#include <array>
#include <cstdint>

namespace banyan::load {

inline constexpr int kMaxRadix = 8;

// What a k x k element does with the packets at its inputs: each packet asks
// for the output its address digit names; where several ask for one output,
// one goes and the others wait (or, unbuffered, are lost).
struct KaryElementInputs {
  int Radix = 2;
  std::array<bool, kMaxRadix> Has{};
  std::array<std::uint8_t, kMaxRadix> Digit{};
};

// For each input, whether its packet goes first at the output it asks for.
using KaryWinners = std::array<bool, kMaxRadix>;

// The rule: the contenders of an output are its inputs in order; with the
// rotating priority `pointer` the first contender at or after the pointer
// goes, and the pointer moves on by one every cycle the element held a
// packet (for two inputs, the two-by-two element's alternation: 0 lets In0
// go first, 1 In1). At random, the contenders of the first output in
// conflict are chosen among by the low byte of `draw` (modulo their number),
// of the next one by the next byte, and so on; for two inputs the low bit of
// `draw` stands in for the priority, as the two-by-two element's coin does.
constexpr KaryWinners DecideKaryElement(const KaryElementInputs& in, int pointer, bool random,
                                        std::uint32_t draw) {
  KaryWinners goes{};
  int conflicts = 0;
  for (int output = 0; output < in.Radix; ++output) {
    std::array<int, kMaxRadix> contenders{};
    int count = 0;
    for (int i = 0; i < in.Radix; ++i) {
      if (in.Has[static_cast<std::size_t>(i)] && in.Digit[static_cast<std::size_t>(i)] == output) {
        contenders[static_cast<std::size_t>(count++)] = i;
      }
    }
    if (count == 0) continue;
    int winner = contenders[0];
    if (count > 1 && random) {
      const auto byte = (draw >> (8 * (conflicts % 4))) & 0xFFU;
      winner = contenders[static_cast<std::size_t>(byte % static_cast<std::uint32_t>(count))];
      ++conflicts;
    } else if (count > 1) {
      for (int c = 0; c < count; ++c) {
        if (contenders[static_cast<std::size_t>(c)] >= pointer) {
          winner = contenders[static_cast<std::size_t>(c)];
          break;
        }
      }
    }
    goes[static_cast<std::size_t>(winner)] = true;
  }
  return goes;
}

}  // namespace banyan::load
