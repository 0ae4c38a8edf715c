/*
 * Switches packets under three queueing policies that share one set of output contacts. With
 * output queues, Offer files a packet by destination and RunCycle moves each queue's front to its
 * contact without arbitration; otherwise Offer fills the input queues and an arbiter decides which
 * heads cross. occupied_ holds the queued packets in [0] and those at the contacts in [1], and
 * must follow each push, crossing and loss.
 */
#include "core/fabrics/crossbar.h"

#include <algorithm>

namespace banyan::load {

// The policy decides which storage gets ports: output queueing builds inputs_ for zero ports, the
// other two leave outputQueue_ empty, so the loop over it in OldestAge runs zero times.
Crossbar::Crossbar(std::uint32_t ports, Queues queues, int depth, Contention contention)
    : ports_(ports),
      queues_(queues),
      inputs_(queues == Queues::Output ? 0 : ports,
              queues == Queues::Input ? static_cast<std::uint32_t>(depth) : 1U),
      outputQueue_(queues == Queues::Output ? ports : 0),
      outputs_(ports, 0),
      asks_(ports, OutputArbiter::kNone),
      arbiter_(ports, contention),
      occupied_(2, 0) {}

bool Crossbar::Offer(std::uint32_t input, Cell packet) {
  if (queues_ == Queues::Output) {
    GrowingFifo& queue = outputQueue_[Destination(packet)];
    if (queue.Count() >= kOutputQueue) {
      ++dropped_;
      return true;  // taken in, and lost at the full queue
    }
    queue.Push(packet);
  } else {
    if (inputs_.Full(input)) return false;
    inputs_.Push(input, packet);
  }
  ++occupied_[0];
  return true;
}

std::uint32_t Crossbar::OldestAge(std::uint32_t now) const {
  std::uint32_t oldest = std::max(inputs_.OldestAge(now), OldestAt(outputs_, now));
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
  AskForHeads(inputs_, asks_);
  const bool hears = sink.HearsMoves();
  for (const OutputArbiter::Grant& grant : arbiter_.Decide(asks_, sink)) {
    outputs_[grant.Output] = inputs_.Front(grant.Input);
    if (hears) {
      // The sink is told before the Pop below, because the packet is still read from the front of
      // its queue.
      sink.Move(
          {inputs_.Front(grant.Input), grant.Input, grant.Output, 1, PacketMove::Kind::Crossed});
    }
    inputs_.Pop(grant.Input);
    // Served inputs withdraw their ask; those still asking after the loop have lost this cycle.
    asks_[grant.Input] = OutputArbiter::kNone;
    --occupied_[0];
    ++occupied_[1];
  }
  if (hears) TellUngranted(inputs_, asks_, queues_ == Queues::None, sink);
  if (queues_ == Queues::None) {
    const std::uint64_t lost = LoseTheUngranted(inputs_, asks_);
    occupied_[0] -= lost;
    dropped_ += lost;
  }
}

}  // namespace banyan::load
