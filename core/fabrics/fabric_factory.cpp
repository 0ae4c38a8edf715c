/*
 * Turns a study's settings into a newly made fabric, which the caller owns. Settings that
 * RunsOnBanyanNetwork accepts are served first, whatever the switch would choose; the others are
 * built by their fabric kind.
 */
#include "core/fabrics/fabric_factory.h"

#include <algorithm>

#include "core/fabrics/batcher_banyan.h"
#include "core/fabrics/crossbar.h"
#include "core/fabrics/delta_network.h"
#include "core/fabrics/rearrangeable.h"
#include "core/fabrics/voq_crossbar.h"

namespace banyan::load {

std::unique_ptr<SwitchFabric> MakeFabric(const StudySettings& settings) {
  // Three port bits give 8 ports. The crossbars and the Benes network are sized by this; the
  // networks of k x k elements take radix and stages instead, and Clos its shape.
  const std::uint32_t ports = std::uint32_t{1} << PortBits(settings);
  const int depth = settings.Depth;
  // Has to come before the switch, which would otherwise build these settings by kind, as a
  // DeltaNetwork for Banyan.
  if (RunsOnBanyanNetwork(settings)) {
    return std::make_unique<BanyanNetwork>(settings.Stages, BufferMode(settings),
                                           settings.Priority);
  }
  switch (settings.Fabric) {
    case FabricKind::Banyan:
      return std::make_unique<DeltaNetwork>(settings.Radix, settings.Stages, depth, settings.Wires,
                                            settings.Priority);
    case FabricKind::Crossbar:
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::None, 0, settings.Priority);
    case FabricKind::CrossbarInput:
      // An input queue holds at least one packet: depth 0 becomes 1, depth 4 stays 4. This agrees
      // with LeastDepth in the fabric's row.
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::Input, std::max(depth, 1),
                                        settings.Priority);
    case FabricKind::CrossbarOutput:
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::Output, 0, settings.Priority);
    case FabricKind::BatcherBanyan:
      return std::make_unique<BatcherBanyan>(settings.Radix, settings.Stages, depth,
                                             settings.Priority);
    case FabricKind::CrossbarVoq:
      return std::make_unique<VoqCrossbar>(ports, std::max(depth, 1), settings.Schedule,
                                           IterationsOf(settings), settings.Speedup);
    case FabricKind::Benes:
      return std::make_unique<RearrangeableNetwork>(ports, depth, settings.Priority);
    case FabricKind::Clos:
      return std::make_unique<RearrangeableNetwork>(settings.Clos, depth, settings.Priority);
  }
  // Reached only by a value that is none of the kinds above; the caller then gets a null pointer.
  return nullptr;
}

}  // namespace banyan::load
