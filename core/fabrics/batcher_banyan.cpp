#include "core/fabrics/batcher_banyan.h"

#include <algorithm>

namespace banyan::load {

BatcherBanyan::BatcherBanyan(int radix, int stages, int depth, Contention contention)
    : ports_(DigitWiring(kBanyanWiring, radix, stages).Ports()),
      banyan_(kBanyanWiring, radix, stages),
      heads_(ports_, depth, contention),
      outputs_(ports_, 0),
      wireUsed_(ports_, 0),
      occupied_(2, 0) {}

bool BatcherBanyan::Offer(std::uint32_t input, Cell packet) {
  if (!heads_.Offer(input, packet)) return false;
  ++occupied_[0];
  return true;
}

std::uint32_t BatcherBanyan::OldestAge(std::uint32_t now) const {
  return std::max(heads_.OldestAge(now), OldestAt(outputs_, now));
}

void BatcherBanyan::RunCycle(FabricSink& sink) {
  ReadOutEvery(outputs_, sink);
  occupied_[1] = 0;
  // The grants come in the order of their outputs: the sorter's order, one
  // packet per destination, packed onto banyan inputs 0, 1, 2, ...
  std::uint32_t packed = 0;
  const bool hears = sink.HearsMoves();
  for (const OutputArbiter::Grant& grant : heads_.Contend(sink)) {
    const Cell packet = heads_.Take(grant);
    // Through the banyan stage by stage: a wire used twice in one pass would
    // be a conflict.
    std::uint32_t port = banyan_.First(packed++);
    for (int stage = 1; stage <= banyan_.Stages(); ++stage) {
      const std::uint32_t wire = banyan_.Output(port, banyan_.Digit(grant.Output, stage));
      const std::uint64_t mark = pass_ * 64 + static_cast<std::uint64_t>(stage);
      if (wireUsed_[wire] == mark) ++conflicts_;
      wireUsed_[wire] = mark;
      port = stage < banyan_.Stages() ? banyan_.Next(stage, wire) : wire;
    }
    outputs_[port] = packet;
    if (hears) sink.Move({packet, grant.Input, port, 1, PacketMove::Kind::Crossed});
    --occupied_[0];
    ++occupied_[1];
  }
  ++pass_;
  const std::uint64_t lost = heads_.Settle(sink);
  occupied_[0] -= lost;
  dropped_ += lost;
}

}  // namespace banyan::load
