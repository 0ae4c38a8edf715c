/*
 * Settles which input sends to an output when several ask for the same one, and keeps the losers
 * waiting or drops them. A cycle runs in a fixed order: Contend copies the heads' destinations
 * into asks_ and has Decide pick winners, Take pops a winner and clears its ask, and Settle treats
 * the asks still set as the losers. In the vectors of outputs, a cell of 0 means that the output
 * is empty.
 */
#include "core/fabrics/output_arbiter.h"

#include <algorithm>

namespace banyan::load {

void ReadOutEvery(std::vector<Cell>& outputs, FabricSink& sink) {
  for (std::uint32_t output = 0; output < outputs.size(); ++output) {
    if (outputs[output] == 0) continue;
    sink.ReadOut(output, outputs[output]);
    outputs[output] = 0;
  }
}

// Depth 0 still gets a FIFO of one, since a packet needs a place from which to contend; Settle
// empties it again in the same cycle.
HeadsContention::HeadsContention(std::uint32_t ports, int depth, Contention contention)
    : inputs_(ports, depth == 0 ? 1U : static_cast<std::uint32_t>(depth)),
      asks_(ports, OutputArbiter::kNone),
      arbiter_(ports, contention),
      dropLosers_(depth == 0) {}

bool HeadsContention::Offer(std::uint32_t input, Cell packet) {
  if (inputs_.Full(input)) return false;
  inputs_.Push(input, packet);
  return true;
}

const std::vector<OutputArbiter::Grant>& HeadsContention::Contend(FabricSink& sink) {
  for (std::uint32_t input = 0; input < asks_.size(); ++input) {
    asks_[input] =
        inputs_.Count(input) == 0 ? OutputArbiter::kNone : Destination(inputs_.Front(input));
  }
  return arbiter_.Decide(asks_, sink);
}

Cell HeadsContention::Take(const OutputArbiter::Grant& grant) {
  const Cell packet = inputs_.Front(grant.Input);
  inputs_.Pop(grant.Input);
  // Without this, Settle would take the packet behind the winner, now at the front, for a loser,
  // or read the front of an empty FIFO.
  asks_[grant.Input] = OutputArbiter::kNone;
  return packet;
}

std::uint64_t HeadsContention::Settle(FabricSink& sink) {
  std::uint64_t lost = 0;
  const bool hears = sink.HearsMoves();
  if (!hears && !dropLosers_) return 0;  // the losers simply wait
  for (std::uint32_t input = 0; input < asks_.size(); ++input) {
    if (asks_[input] == OutputArbiter::kNone) continue;
    if (hears) {
      sink.Move({inputs_.Front(input), input, input, 1,
                 dropLosers_ ? PacketMove::Kind::Lost : PacketMove::Kind::Waited});
    }
    if (dropLosers_) {
      inputs_.Pop(input);
      ++lost;
    }
  }
  return lost;
}

std::uint32_t OldestAt(const std::vector<Cell>& outputs, std::uint32_t now) {
  std::uint32_t oldest = 0;
  for (const Cell cell : outputs) {
    if (cell != 0) oldest = std::max(oldest, now - Stamp(cell));
  }
  return oldest;
}

OutputArbiter::OutputArbiter(std::uint32_t ports, Contention contention)
    : ports_(ports),
      random_(contention == Contention::Random),
      pointer_(ports, 0),
      first_(ports, kNone),
      next_(ports, kNone),
      count_(ports, 0) {}

const std::vector<OutputArbiter::Grant>& OutputArbiter::Decide(
    const std::vector<std::uint32_t>& asks, FabricSink& sink) {
  grants_.clear();
  // Each output's askers as a list in the order of the inputs: built from the
  // last input down, each put in front.
  for (std::uint32_t input = ports_; input-- > 0;) {
    const std::uint32_t output = asks[input];
    if (output == kNone) continue;
    next_[input] = first_[output];
    first_[output] = input;
    ++count_[output];
  }
  for (std::uint32_t output = 0; output < ports_; ++output) {
    if (count_[output] == 0) continue;
    std::uint32_t winner = first_[output];
    if (count_[output] > 1 && random_) {
      std::uint32_t pick = sink.Draw(1, output) % count_[output];
      while (pick-- > 0) winner = next_[winner];
    } else if (count_[output] > 1) {
      // With askers 0 and 2 and the pointer at 3, no asker reaches the pointer, so the winner
      // stays the first asker, 0: the search wraps round.
      for (std::uint32_t input = first_[output]; input != kNone; input = next_[input]) {
        if (input >= pointer_[output]) {
          winner = input;
          break;
        }
      }
    }
    pointer_[output] = (pointer_[output] + 1) % ports_;
    grants_.push_back({output, winner});
    // The list heads and counts must be clear for the next call; next_ need not be, as an input's
    // link is rewritten when it joins a list.
    first_[output] = kNone;
    count_[output] = 0;
  }
  return grants_;
}

}  // namespace banyan::load
