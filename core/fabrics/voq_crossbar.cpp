/*
 * Packets wait in a queue for their input and output pair until the scheduler matches them across,
 * and leave their output no sooner than the next cycle. Offer fills the input queues; RunCycle
 * first sends from the outputs, then runs the matching rounds. Both must keep requests_, the bit
 * map passed to the scheduler, and the counts in occupied_ in step with the queues.
 */
#include "core/fabrics/voq_crossbar.h"

#include <algorithm>

#include "core/fabrics/output_arbiter.h"

namespace banyan::load {

VoqCrossbar::VoqCrossbar(std::uint32_t ports, int depth, Scheduler scheduler, int iterations,
                         int speedup)
    : ports_(ports),
      speedup_(std::max(1, speedup)),
      queues_(ports * ports, static_cast<std::uint32_t>(std::max(1, depth))),
      scheduler_(ports, scheduler, iterations),
      outputs_(ports, 0),
      outputQueues_(speedup_ > 1 ? ports : 0),
      matchings_(static_cast<std::size_t>(speedup_)),
      requests_(static_cast<std::size_t>(ports) * scheduler_.Words(), 0),
      occupied_(2, 0) {}

// Rows go by output, Words() words each: with 128 ports, input 70 for output 2 is bit 6 of word 2
// * 2 + 1 = 5.
void VoqCrossbar::Mark(std::uint32_t input, std::uint32_t output, bool holds) {
  std::uint64_t& word =
      requests_[static_cast<std::size_t>(output) * scheduler_.Words() + input / 64];
  const std::uint64_t bit = std::uint64_t{1} << (input % 64);
  word = holds ? word | bit : word & ~bit;
}

bool VoqCrossbar::Offer(std::uint32_t input, Cell packet) {
  const std::uint32_t queue = input * ports_ + Destination(packet);
  if (queues_.Full(queue)) return false;
  queues_.Push(queue, packet);
  if (queues_.Count(queue) == 1) Mark(input, Destination(packet), true);
  ++occupied_[0];
  return true;
}

std::uint32_t VoqCrossbar::OldestAge(std::uint32_t now) const {
  std::uint32_t oldest = std::max(queues_.OldestAge(now), OldestAt(outputs_, now));
  for (const GrowingFifo& queue : outputQueues_) oldest = std::max(oldest, queue.OldestAge(now));
  return oldest;
}

void VoqCrossbar::RunCycle(FabricSink& sink) {
  // Each output sends one packet on: what crossed last cycle, or the head
  // of its queue.
  if (speedup_ == 1) {
    // Sending comes before matching, so that no packet crosses and leaves in one cycle and
    // outputs_ is read before it is overwritten.
    ReadOutEvery(outputs_, sink);
    occupied_[1] = 0;
  } else {
    for (std::uint32_t output = 0; output < ports_; ++output) {
      GrowingFifo& queue = outputQueues_[output];
      if (queue.Count() == 0) continue;
      sink.ReadOut(output, queue.Front());
      queue.Pop();
      --occupied_[1];
    }
  }
  const auto length = [this](std::uint32_t input, std::uint32_t output) {
    return queues_.Count(input * ports_ + output);
  };
  const auto draw = [&sink](int stage, std::uint32_t place) { return sink.Draw(stage, place); };
  const bool hears = sink.HearsMoves();
  for (int round = 0; round < speedup_; ++round) {
    // Match returns a reference to the scheduler's own vector, which the next round overwrites, so
    // each round keeps a copy.
    matchings_[static_cast<std::size_t>(round)] = scheduler_.Match(requests_, length, draw, round);
    const std::vector<std::uint32_t>& match = matchings_[static_cast<std::size_t>(round)];
    for (std::uint32_t input = 0; input < ports_; ++input) {
      const std::uint32_t output = match[input];
      if (output == VoqScheduler::kNone) continue;
      const std::uint32_t queue = input * ports_ + output;
      const Cell packet = queues_.Front(queue);
      queues_.Pop(queue);
      // The bit must fall before the next round, or that round could match a queue already
      // emptied.
      if (queues_.Count(queue) == 0) Mark(input, output, false);
      --occupied_[0];
      if (hears) sink.Move({packet, input, output, 1, PacketMove::Kind::Crossed});
      if (speedup_ == 1) {
        outputs_[output] = packet;
        ++occupied_[1];
      } else if (outputQueues_[output].Count() >= kOutputQueue) {
        // The packet has already left its input queue and been reported as crossed, so it counts
        // in neither part of occupied_.
        ++dropped_;
      } else {
        outputQueues_[output].Push(packet);
        ++occupied_[1];
      }
    }
  }
}

}  // namespace banyan::load
