/*
 * Derives sizes, iteration counts and fixed destinations from a study's settings, with PortBits as
 * the base for the port count.
 */
#include "core/fabrics/study_settings.h"

#include <algorithm>

#include <bit>

namespace banyan::load {

int PortBits(const StudySettings& settings) {
  // The trailing zeros of a power of two are its log2: radix 4 over 3 stages gives 3 * 2 = 6 bits,
  // 64 ports.
  return settings.Stages * std::countr_zero(static_cast<unsigned>(settings.Radix));
}

int IterationsOf(const StudySettings& settings) {
  return settings.Iterations > 0 ? settings.Iterations : std::max(1, PortBits(settings));
}

bool RunsOnBanyanNetwork(const StudySettings& settings) {
  return settings.Fabric == FabricKind::Banyan && settings.Radix == 2 &&
         settings.Wires == Wiring::Banyan && settings.Depth <= 1;
}

int TransitStages(const StudySettings& settings) {
  return settings.Fabric == FabricKind::Banyan ? settings.Stages : 1;
}

std::uint32_t FixedDestination(const StudySettings& settings, std::uint32_t input) {
  const int bits = std::countr_zero(static_cast<unsigned>(settings.Radix));
  const std::uint32_t digitMask = static_cast<std::uint32_t>(settings.Radix) - 1;
  const int width = PortBits(settings);
  const std::uint32_t ports = std::uint32_t{1} << width;
  switch (settings.Pattern.Kind) {
    case TrafficKind::Reversal: {
      std::uint32_t reversed = 0;
      for (int d = 0; d < settings.Stages; ++d) {
        // The lowest digit goes in first and ends highest: at radix 4 and 3 stages, input 6
        // (digits 0, 1, 2) builds 2, 9, 36.
        reversed = (reversed << bits) | ((input >> (bits * d)) & digitMask);
      }
      return reversed;
    }
    case TrafficKind::Shuffle:
      // A single digit has nothing to rotate. At radix 2 and 3 stages, 6 (110) becomes 12 | 1 =
      // 13, masked to 5 (101).
      return width <= bits ? input : (((input << bits) | (input >> (width - bits))) & (ports - 1));
    default:
      return input;
  }
}

}  // namespace banyan::load
