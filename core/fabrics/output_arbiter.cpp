/*
 * Settles which input heads win the outputs they ask for, and handles the heads that do not.
 * AskForHeads fills asks from the queues and Decide picks one winner per requested output, leaving
 * asks as it was. The caller has to set the granted entries to kNone before TellUngranted and
 * LoseTheUngranted, which treat each remaining entry as a loser. TellUngranted has to come first,
 * since it reads the heads that LoseTheUngranted pops.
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

void AskForHeads(const Fifos& inputs, std::vector<std::uint32_t>& asks) {
  for (std::uint32_t input = 0; input < asks.size(); ++input) {
    asks[input] =
        inputs.Count(input) == 0 ? OutputArbiter::kNone : Destination(inputs.Front(input));
  }
}

std::uint64_t LoseTheUngranted(Fifos& inputs, const std::vector<std::uint32_t>& asks) {
  std::uint64_t lost = 0;
  for (std::uint32_t input = 0; input < asks.size(); ++input) {
    // An entry other than kNone must stand for a queue that holds a packet, as Pop does not check
    // for an empty one.
    if (asks[input] == OutputArbiter::kNone) continue;
    inputs.Pop(input);
    ++lost;
  }
  return lost;
}

void TellUngranted(const Fifos& inputs, const std::vector<std::uint32_t>& asks, bool lost,
                   FabricSink& sink) {
  for (std::uint32_t input = 0; input < asks.size(); ++input) {
    if (asks[input] == OutputArbiter::kNone) continue;
    sink.Move({inputs.Front(input), input, input, 1,
               lost ? PacketMove::Kind::Lost : PacketMove::Kind::Waited});
  }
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

// The result refers to grants_, which the next call overwrites. Each ask must be kNone or below
// ports_.
const std::vector<OutputArbiter::Grant>& OutputArbiter::Decide(
    const std::vector<std::uint32_t>& asks, FabricSink& sink) {
  grants_.clear();
  // Each output's askers as a list in the order of the inputs: built from the
  // last input down, each put in front.
  for (std::uint32_t input = ports_; input-- > 0;) {
    const std::uint32_t output = asks[input];
    if (output == kNone) continue;
    // The first input put in a list gets kNone here, which ends it, so next_ needs no clearing
    // between calls.
    next_[input] = first_[output];
    first_[output] = input;
    ++count_[output];
  }
  for (std::uint32_t output = 0; output < ports_; ++output) {
    if (count_[output] == 0) continue;
    std::uint32_t winner = first_[output];
    if (count_[output] > 1 && random_) {
      // The draw counts along the list: 7 among 3 askers gives 1, the second lowest input.
      std::uint32_t pick = sink.Draw(1, output) % count_[output];
      while (pick-- > 0) winner = next_[winner];
    } else if (count_[output] > 1) {
      // The list ascends, so the first input at or past the pointer wins. With askers 1 and 3,
      // pointer 2 picks 3; pointer 4 finds none and keeps the first, 1, which is the wrap round.
      for (std::uint32_t input = first_[output]; input != kNone; input = next_[input]) {
        if (input >= pointer_[output]) {
          winner = input;
          break;
        }
      }
    }
    // The pointer advances by one, not to just past the winner, and does so for a lone asker too.
    pointer_[output] = (pointer_[output] + 1) % ports_;
    grants_.push_back({output, winner});
    // Only outputs asked for were touched, so resetting them here leaves all lists empty for the
    // next call.
    first_[output] = kNone;
    count_[output] = 0;
  }
  return grants_;
}

}  // namespace banyan::load
