/*
 * Moves packets through levels of FIFOs, one level per stage's inputs and a last one for the
 * outputs. Offer places a packet in level 0; each RunCycle empties the outputs and then runs the
 * stages backwards, each one passing winners from its own level to the next. The winners come from
 * DecideKaryElement, but a winner moves only if there is room ahead. occupied_ mirrors the
 * contents of the levels and is settled once per stage.
 */
#include "core/fabrics/delta_network.h"

#include <algorithm>
#include <numeric>

#include "core/fabrics/element_kxk.h"

namespace banyan::load {

// wiring_ is declared first because ports_ is computed from it; reordering the members would break
// this.
DeltaNetwork::DeltaNetwork(int radix, int stages, int depth, Wiring wiring, Contention contention)
    : wiring_(wiring, radix, stages),
      radix_(radix),
      stages_(stages),
      ports_(wiring_.Ports()),
      dropLosers_(depth == 0),
      contention_(contention) {
  const std::uint32_t capacity = depth == 0 ? 1U : static_cast<std::uint32_t>(depth);
  levels_.assign(static_cast<std::size_t>(stages) + 1, Fifos(ports_, capacity));
  pointer_.assign(static_cast<std::size_t>(stages),
                  std::vector<std::uint8_t>(ports_ / static_cast<std::uint32_t>(radix), 0));
  occupied_.assign(static_cast<std::size_t>(stages) + 1, 0);
}

bool DeltaNetwork::Offer(std::uint32_t input, Cell packet) {
  Fifos& inputs = levels_[0];
  // Level 0 is indexed by element port, not by network input, so the room is checked at the port
  // the wiring leads to.
  const std::uint32_t port = wiring_.First(input);
  if (inputs.Full(port)) return false;
  inputs.Push(port, packet);
  ++occupied_[0];
  return true;
}

std::uint64_t DeltaNetwork::InNetwork() const {
  return std::accumulate(occupied_.begin(), occupied_.end(), std::uint64_t{0});
}

std::uint32_t DeltaNetwork::OldestAge(std::uint32_t now) const {
  std::uint32_t oldest = 0;
  for (const Fifos& level : levels_) oldest = std::max(oldest, level.OldestAge(now));
  return oldest;
}

void DeltaNetwork::RunCycle(FabricSink& sink) {
  Fifos& outputs = levels_[static_cast<std::size_t>(stages_)];
  for (std::uint32_t port = 0; port < ports_; ++port) {
    if (outputs.Count(port) == 0) continue;
    sink.ReadOut(port, outputs.Front(port));
    outputs.Pop(port);
  }
  // Zeroing the count relies on the single Pop above emptying each output, so no output may take
  // two packets in one cycle.
  occupied_[static_cast<std::size_t>(stages_)] = 0;
  // Going from last to first frees room ahead before the packets behind ask for it, and keeps a
  // packet from crossing more than one stage in a cycle.
  for (int stage = stages_; stage >= 1; --stage) RunStage(stage, sink);
}

void DeltaNetwork::RunStage(int stage, FabricSink& sink) {
  Fifos& in = levels_[static_cast<std::size_t>(stage) - 1];
  Fifos& out = levels_[static_cast<std::size_t>(stage)];
  const bool last = stage == stages_;
  const bool random = contention_ == Contention::Random;
  const auto k = static_cast<std::uint32_t>(radix_);
  std::vector<std::uint8_t>& pointer = pointer_[static_cast<std::size_t>(stage) - 1];
  const bool hears = sink.HearsMoves();
  std::uint64_t left = 0;
  std::uint64_t moved = 0;
  for (std::uint32_t element = 0; element < ports_ / k; ++element) {
    KaryElementInputs inputs;
    inputs.Radix = radix_;
    bool held = false;
    unsigned asked = 0;  // the outputs asked for, to tell whether two ask for one
    bool conflict = false;
    for (std::uint32_t i = 0; i < k; ++i) {
      const std::uint32_t port = element * k + i;
      if (in.Count(port) == 0) continue;
      const std::uint32_t digit = wiring_.Digit(Destination(in.Front(port)), stage);
      inputs.Has[i] = true;
      inputs.Digit[i] = static_cast<std::uint8_t>(digit);
      // One bit per output digit: with digits 2, 1, 2 the mask grows from 0 to 4 to 6, and the
      // third packet finds bit 2 set, a conflict.
      conflict = conflict || (asked & (1U << digit)) != 0;
      asked |= 1U << digit;
      held = true;
    }
    if (!held) continue;
    // Without a conflict no random word is drawn; the 0 does no harm, as DecideKaryElement reads
    // the draw only where an output has several contenders.
    const std::uint32_t draw = random && conflict ? sink.Draw(stage, element) : 0;
    const KaryWinners goes = DecideKaryElement(inputs, pointer[element], random, draw);
    for (std::uint32_t i = 0; i < k; ++i) {
      if (!inputs.Has[i]) continue;
      const std::uint32_t port = element * k + i;
      if (goes[i]) {
        const std::uint32_t wire = wiring_.Output(port, inputs.Digit[i]);
        const std::uint32_t target = last ? wire : wiring_.Next(stage, wire);
        // A winner facing a full FIFO waits, even where losers are dropped. Unbuffered, the stage
        // ahead has already passed on or dropped what it held, so there is room.
        if (!out.Full(target)) {
          if (hears) sink.Move({in.Front(port), port, target, stage, PacketMove::Kind::Crossed});
          out.Push(target, in.Front(port));
          in.Pop(port);
          ++moved;
          ++left;
        } else if (hears) {
          sink.Move({in.Front(port), port, port, stage, PacketMove::Kind::Waited});
        }
      } else if (dropLosers_) {
        if (hears) sink.Move({in.Front(port), port, port, stage, PacketMove::Kind::Lost});
        in.Pop(port);
        ++dropped_;
        ++left;
      } else if (hears) {
        sink.Move({in.Front(port), port, port, stage, PacketMove::Kind::Waited});
      }
    }
    // The priority turns whether or not a packet moved, but an element with no packets skips this
    // through the continue above. For k = 4 it runs 0, 1, 2, 3, 0.
    pointer[element] = static_cast<std::uint8_t>((pointer[element] + 1U) % k);
  }
  // Losses count in left but not in moved: with three packets crossing and one dropped, this level
  // falls by 4 and the next rises by 3.
  occupied_[static_cast<std::size_t>(stage) - 1] -= left;
  occupied_[static_cast<std::size_t>(stage)] += moved;
}

}  // namespace banyan::load
