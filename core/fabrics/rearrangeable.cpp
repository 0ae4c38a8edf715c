/*
 * Carries one cycle's winners through a Beneš or Clos network in a single pass. RunCycle empties
 * the outputs, lets the heads contend, writes the winners into routed_ for Route to set and check
 * the network, then moves the packets and settles the losers. Route only sets paths and counts
 * conflicts; the move to the granted output goes ahead whatever it finds. occupied_[0] counts the
 * packets at the inputs, occupied_[1] those at the outputs.
 */
#include "core/fabrics/rearrangeable.h"

#include <algorithm>

namespace banyan::load {

RearrangeableNetwork::RearrangeableNetwork(std::uint32_t ports, int depth, Contention contention)
    : RearrangeableNetwork(ports, depth, contention, false, ClosShape{}) {}

RearrangeableNetwork::RearrangeableNetwork(const ClosShape& shape, int depth, Contention contention)
    : RearrangeableNetwork(shape.Ports(), depth, contention, true, shape) {}

RearrangeableNetwork::RearrangeableNetwork(std::uint32_t ports, int depth, Contention contention,
                                           bool clos, const ClosShape& shape)
    : ports_(ports),
      clos_(clos),
      shape_(shape),
      heads_(ports, depth, contention),
      outputs_(ports, 0),
      routed_(ports, kBenesUnused),
      occupied_(2, 0) {
  if (!clos_) {
    setting_.assign(static_cast<std::size_t>(BenesStages(ports)),
                    std::vector<bool>(ports / 2, false));
  }
}

bool RearrangeableNetwork::Offer(std::uint32_t input, Cell packet) {
  if (!heads_.Offer(input, packet)) return false;
  ++occupied_[0];
  return true;
}

std::uint32_t RearrangeableNetwork::OldestAge(std::uint32_t now) const {
  return std::max(heads_.OldestAge(now), OldestAt(outputs_, now));
}

void RearrangeableNetwork::Route() {
  if (clos_) {
    middles_ = RouteClos(shape_, routed_);
    // A failed check adds one for the whole pass, while the Beneš branch adds one for each
    // misrouted input.
    if (!ClosRoutingHolds(shape_, routed_, middles_)) ++conflicts_;
    return;
  }
  if (ports_ < 2) return;
  setting_ = RouteBenes(routed_);
  for (std::uint32_t input = 0; input < ports_; ++input) {
    if (routed_[input] != kBenesUnused && BenesOutput(setting_, input) != routed_[input]) {
      ++conflicts_;
    }
  }
}

void RearrangeableNetwork::RunCycle(FabricSink& sink) {
  // Comes first so that a packet crossing in this cycle stays at its output until the next, and
  // the winners find the outputs empty.
  ReadOutEvery(outputs_, sink);
  occupied_[1] = 0;
  std::fill(routed_.begin(), routed_.end(), kBenesUnused);
  const std::vector<OutputArbiter::Grant>& grants = heads_.Contend(sink);
  for (const OutputArbiter::Grant& grant : grants) routed_[grant.Input] = grant.Output;
  Route();
  const bool hears = sink.HearsMoves();
  for (const OutputArbiter::Grant& grant : grants) {
    const Cell packet = heads_.Take(grant);
    outputs_[grant.Output] = packet;
    if (hears) sink.Move({packet, grant.Input, grant.Output, 1, PacketMove::Kind::Crossed});
    --occupied_[0];
    ++occupied_[1];
  }
  // Comes after the winners are taken, and gives 0 where losers wait, so those stay counted in
  // occupied_[0].
  const std::uint64_t lost = heads_.Settle(sink);
  occupied_[0] -= lost;
  dropped_ += lost;
}

}  // namespace banyan::load
