/*
 * Runs two fabrics without internal queues, a crossbar and a sorter with a banyan behind it, one
 * cycle at a time. Offer puts a packet in a queue; RunCycle first reads out what crossed in the
 * cycle before, then moves new packets to the outputs. Except with output queues, each input's
 * head asks for its output, OutputArbiter grants one asker per output, and a granted ask is
 * cleared so that what remains are the losers. A cell of 0 is an empty place. occupied_ holds the
 * packets queued and those at the outputs, and has to change with every move.
 */
#include "load/crossbar.h"

#include <algorithm>

namespace banyan::load {
namespace {

// What both crossbars and the sorting front end do alike: read out every
// output, ask for the output of each input's head, lose what was not granted.
void ReadOutEvery(std::vector<Cell>& outputs, FabricSink& sink) {
  for (std::uint32_t output = 0; output < outputs.size(); ++output) {
    if (outputs[output] == 0) continue;
    sink.ReadOut(output, outputs[output]);
    outputs[output] = 0;
  }
}

void AskForHeads(const Fifos& inputs, std::vector<std::uint32_t>& asks) {
  for (std::uint32_t input = 0; input < asks.size(); ++input) {
    // An empty input must ask for kNone, so that neither the arbiter nor the loss count touches
    // its FIFO.
    asks[input] =
        inputs.Count(input) == 0 ? OutputArbiter::kNone : Destination(inputs.Front(input));
  }
}

// The heads still asking, all lost; how many.
std::uint64_t LoseTheUngranted(Fifos& inputs, const std::vector<std::uint32_t>& asks) {
  std::uint64_t lost = 0;
  for (std::uint32_t input = 0; input < asks.size(); ++input) {
    // Granted inputs were set to kNone by the caller, so only the losers are popped here.
    if (asks[input] == OutputArbiter::kNone) continue;
    inputs.Pop(input);
    ++lost;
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

}  // namespace

OutputArbiter::OutputArbiter(std::uint32_t ports, Contention contention)
    : ports_(ports),
      random_(contention == Contention::Random),
      pointer_(ports, 0),
      first_(ports, kNone),
      next_(ports, kNone),
      count_(ports, 0) {}

const std::vector<OutputArbiter::Grant>& OutputArbiter::Decide(
    const std::vector<std::uint32_t>& asks, FabricSink& sink) {
  // The caller gets a reference to this vector, so its grants last only until the next call.
  grants_.clear();
  // Each output's askers as a list in the order of the inputs: built from the
  // last input down, each put in front.
  for (std::uint32_t input = ports_; input-- > 0;) {
    const std::uint32_t output = asks[input];
    if (output == kNone) continue;
    // With asks {2, none, 2, 2}, inputs 3, 2 and 0 go in front in turn, and output 2 ends with the
    // list 0, 2, 3 and a count of 3.
    next_[input] = first_[output];
    first_[output] = input;
    ++count_[output];
  }
  for (std::uint32_t output = 0; output < ports_; ++output) {
    if (count_[output] == 0) continue;
    // The first asker wins when it is alone, and also when no asker stands at or after the
    // pointer: this is how the rotating priority wraps round.
    std::uint32_t winner = first_[output];
    if (count_[output] > 1 && random_) {
      // A draw is made only where askers compete. The pick counts steps along the list: with
      // askers 0, 2 and 3, a pick of 1 is input 2.
      std::uint32_t pick = sink.Draw(1, output) % count_[output];
      while (pick-- > 0) winner = next_[winner];
    } else if (count_[output] > 1) {
      // The list ascends, so the first input not below the pointer is the one sought. With askers
      // 0 and 2, pointer 1 gives input 2, while pointer 3 finds none and leaves input 0.
      for (std::uint32_t input = first_[output]; input != kNone; input = next_[input]) {
        if (input >= pointer_[output]) {
          winner = input;
          break;
        }
      }
    }
    // Moves by one from where it stood, not to the place after the winner.
    pointer_[output] = (pointer_[output] + 1) % ports_;
    grants_.push_back({output, winner});
    // Empties the list for the next call. next_ can keep its old links, as it is reached only
    // through first_ and written anew for each asker.
    first_[output] = kNone;
    count_[output] = 0;
  }
  return grants_;
}

// Just one kind of queue is given room: the input FIFOs have no ports when the queues are at the
// outputs, and the other way round. `depth` counts only for input queues; unbuffered inputs hold
// one packet.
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
      // The packet never entered, so occupied_ stays as it is.
      ++dropped_;
      return true;  // taken in, and lost at the full queue
    }
    queue.Push(packet);
  } else {
    // A refusal changes nothing and counts as no drop.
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
  // Has to come first: it empties the output cells that this cycle's packets are about to fill.
  ReadOutEvery(outputs_, sink);
  occupied_[1] = 0;
  if (queues_ == Queues::Output) {
    for (std::uint32_t output = 0; output < ports_; ++output) {
      GrowingFifo& queue = outputQueue_[output];
      if (queue.Count() == 0) continue;
      outputs_[output] = queue.Front();
      queue.Pop();
      --occupied_[0];
      ++occupied_[1];
    }
    return;
  }
  AskForHeads(inputs_, asks_);
  for (const OutputArbiter::Grant& grant : arbiter_.Decide(asks_, sink)) {
    outputs_[grant.Output] = inputs_.Front(grant.Input);
    inputs_.Pop(grant.Input);
    // Without this, LoseTheUngranted would pop this input a second time and count a loss that did
    // not happen.
    asks_[grant.Input] = OutputArbiter::kNone;
    --occupied_[0];
    ++occupied_[1];
  }
  if (queues_ == Queues::None) {
    const std::uint64_t lost = LoseTheUngranted(inputs_, asks_);
    occupied_[0] -= lost;
    dropped_ += lost;
  }
}

// ports_ comes from a wiring made for the moment, because it is declared, and so initialised,
// before banyan_. A depth of 0 still gives each input one place, but its packet is lost if not
// granted in the cycle.
BatcherBanyan::BatcherBanyan(int radix, int stages, int depth, Contention contention)
    : ports_(DigitWiring(kBanyanWiring, radix, stages).Ports()),
      dropLosers_(depth == 0),
      banyan_(kBanyanWiring, radix, stages),
      inputs_(ports_, depth == 0 ? 1U : static_cast<std::uint32_t>(depth)),
      outputs_(ports_, 0),
      asks_(ports_, OutputArbiter::kNone),
      arbiter_(ports_, contention),
      wireUsed_(ports_, 0),
      occupied_(2, 0) {}

bool BatcherBanyan::Offer(std::uint32_t input, Cell packet) {
  if (inputs_.Full(input)) return false;
  inputs_.Push(input, packet);
  ++occupied_[0];
  return true;
}

std::uint32_t BatcherBanyan::OldestAge(std::uint32_t now) const {
  return std::max(inputs_.OldestAge(now), OldestAt(outputs_, now));
}

void BatcherBanyan::RunCycle(FabricSink& sink) {
  ReadOutEvery(outputs_, sink);
  occupied_[1] = 0;
  AskForHeads(inputs_, asks_);
  // The grants come in the order of their outputs: the sorter's order, one
  // packet per destination, packed onto banyan inputs 0, 1, 2, ...
  std::uint32_t packed = 0;
  for (const OutputArbiter::Grant& grant : arbiter_.Decide(asks_, sink)) {
    const Cell packet = inputs_.Front(grant.Input);
    inputs_.Pop(grant.Input);
    asks_[grant.Input] = OutputArbiter::kNone;
    // Through the banyan stage by stage: a wire used twice in one pass would
    // be a conflict.
    std::uint32_t port = banyan_.First(packed++);
    for (int stage = 1; stage <= banyan_.Stages(); ++stage) {
      // Each stage is steered by one digit of the destination alone, so the route needs no table.
      const std::uint32_t wire = banyan_.Output(port, banyan_.Digit(grant.Output, stage));
      const std::uint64_t mark = pass_ * 64 + static_cast<std::uint64_t>(stage);
      if (wireUsed_[wire] == mark) ++conflicts_;
      wireUsed_[wire] = mark;
      // Behind the last stage there is no further wiring: the wire's number is the output port.
      port = stage < banyan_.Stages() ? banyan_.Next(stage, wire) : wire;
    }
    // Stored where the route ended, not at grant.Output, so the result rests on the wiring itself.
    outputs_[port] = packet;
    --occupied_[0];
    ++occupied_[1];
  }
  ++pass_;
  if (dropLosers_) {
    const std::uint64_t lost = LoseTheUngranted(inputs_, asks_);
    occupied_[0] -= lost;
    dropped_ += lost;
  }
}

}  // namespace banyan::load
