/*
 * Moves packets through a one-stage switch: RunCycle first reads out what crossed in the cycle
 * before, then lets new packets cross, so none does both in one cycle. Offer puts an arrival in
 * its destination's queue or at its input, depending on the mode. Both methods keep occupied_ in
 * step, entry 0 for waiting packets and entry 1 for those at the outputs.
 */
#include "core/fabrics/crossbar.h"

#include <algorithm>

namespace banyan::load {

// With 8 ports, Output gives 8 output queues and a 0-port contention; Input and None give the
// reverse, None at depth 0.
Crossbar::Crossbar(std::uint32_t ports, Queues queues, int depth, Contention contention)
    : ports_(ports),
      queues_(queues),
      heads_(queues == Queues::Output ? 0 : ports, queues == Queues::Input ? depth : 0, contention),
      outputQueue_(queues == Queues::Output ? ports : 0),
      outputs_(ports, 0),
      occupied_(2, 0) {}

bool Crossbar::Offer(std::uint32_t input, Cell packet) {
  if (queues_ == Queues::Output) {
    GrowingFifo& queue = outputQueue_[Destination(packet)];
    // Returning early keeps the lost packet out of occupied_[0].
    if (queue.Count() >= kOutputQueue) {
      ++dropped_;
      return true;  // taken in, and lost at the full queue
    }
    queue.Push(packet);
  } else if (!heads_.Offer(input, packet)) {
    return false;
  }
  ++occupied_[0];
  return true;
}

std::uint32_t Crossbar::OldestAge(std::uint32_t now) const {
  std::uint32_t oldest = std::max(heads_.OldestAge(now), OldestAt(outputs_, now));
  for (const GrowingFifo& queue : outputQueue_) oldest = std::max(oldest, queue.OldestAge(now));
  return oldest;
}

void Crossbar::RunCycle(FabricSink& sink) {
  ReadOutEvery(outputs_, sink);
  occupied_[1] = 0;
  if (queues_ == Queues::Output) {
    for (std::uint32_t output = 0; output < ports_; ++output) {
      GrowingFifo& queue = outputQueue_[output];
      if (queue.Count() == 0) continue;
      outputs_[output] = queue.Front();
      if (sink.HearsMoves()) {
        sink.Move({queue.Front(), output, output, 1, PacketMove::Kind::Crossed});
      }
      queue.Pop();
      --occupied_[0];
      ++occupied_[1];
    }
    return;
  }
  const bool hears = sink.HearsMoves();
  for (const OutputArbiter::Grant& grant : heads_.Contend(sink)) {
    const Cell packet = heads_.Take(grant);
    outputs_[grant.Output] = packet;
    if (hears) sink.Move({packet, grant.Input, grant.Output, 1, PacketMove::Kind::Crossed});
    --occupied_[0];
    ++occupied_[1];
  }
  // Offer counted these losers as waiting, so they must leave occupied_[0] too.
  const std::uint64_t lost = heads_.Settle(sink);
  occupied_[0] -= lost;
  dropped_ += lost;
}

}  // namespace banyan::load
