/*
 * Splits a cycle count into at most ten batches whose sizes sum to it.
 */
#include "core/engines/batches.h"

#include <algorithm>

namespace banyan::load {

std::uint32_t BatchCount(std::uint64_t cycles) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(cycles, 10));
}

std::uint64_t BatchCycles(std::uint64_t cycles, std::uint32_t batch) {
  const std::uint32_t batches = BatchCount(cycles);
  // The first batches absorb the remainder: 23 cycles give three of 3, seven of 2.
  return cycles / batches + (batch < cycles % batches ? 1 : 0);
}

}  // namespace banyan::load
