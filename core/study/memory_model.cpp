#include "core/study/memory_model.h"

#include <algorithm>

#include "core/engines/sliced_run.h"

namespace banyan::load {

std::uint64_t RunBytes(const StudySettings& settings) {
  // The delay histogram grows with the longest wait (a few pages).
  constexpr std::uint64_t kHistogram = std::uint64_t{1} << 20;
  if (EngineFor(settings) == Engine::Fast) return SlicedRunBytes(settings) + kHistogram;
  const std::uint64_t ports = std::uint64_t{1} << PortBits(settings);
  const auto levels = static_cast<std::uint64_t>(settings.Stages) + 1;
  const auto held = static_cast<std::uint64_t>(std::max(settings.Depth, 1));
  if (RunsOnBanyanNetwork(settings)) {
    // The contacts of every level and a priority byte per element.
    return levels * ports * sizeof(Cell) + static_cast<std::uint64_t>(settings.Stages) * ports / 2 +
           kHistogram;
  }
  switch (settings.Fabric) {
    case FabricKind::Banyan:
      // A FIFO at every contact, with its head and count, and the pointers.
      return levels * ports * (held * sizeof(Cell) + 2) + levels * ports + kHistogram;
    case FabricKind::CrossbarOutput:
      // The queues, which under full load grow to some dozens of packets.
      return ports * (64 * sizeof(Cell) + 64) + kHistogram;
    default:
      // A FIFO at every input, the outputs and the arbiters' lists.
      return ports * (held * sizeof(Cell) + 2 + sizeof(Cell) + 5 * sizeof(std::uint32_t)) +
             kHistogram;
  }
}

}  // namespace banyan::load
