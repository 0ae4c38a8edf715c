#pragma once

#include <cstdint>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"

namespace banyan::load {

// Picks, for every output asked for, which of the packets at the head of the
// inputs goes first: the crossbar's arbiters and the sorting front end's
// resolution of packets that share an output. With the rotating priority an
// output's pointer names the input that goes first, or the next one after
// it that asks, and moves on by one every cycle the output was asked for; at
// random each output draws among its askers.
class OutputArbiter {
 public:
  OutputArbiter(std::uint32_t ports, Contention contention);

  // `asks[i]` the output the packet at input i asks for, or kNone. Returns
  // for each output asked for its winner, in the order of the outputs.
  struct Grant {
    std::uint32_t Output;
    std::uint32_t Input;
  };
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  const std::vector<Grant>& Decide(const std::vector<std::uint32_t>& asks, FabricSink& sink);

 private:
  std::uint32_t ports_;
  bool random_;
  std::vector<std::uint32_t> pointer_;
  std::vector<std::uint32_t> first_;  // per output: the first asker, a list through next_
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> count_;
  std::vector<Grant> grants_;
};

// The heads of the inputs' FIFOs contending for the outputs, as the
// crossbar's arbiters decide: the front end the crossbars, the sorter and
// the rearrangeable networks share. Each cycle the heads ask, one winner an
// output takes its packet, and the losers wait at their inputs, or are lost
// where the inputs hold no buffer (a depth of 0: a single contact).
class HeadsContention {
 public:
  HeadsContention(std::uint32_t ports, int depth, Contention contention);

  const Fifos& Inputs() const { return inputs_; }
  // False, placing nothing, when the input has no room.
  bool Offer(std::uint32_t input, Cell packet);
  std::uint32_t OldestAge(std::uint32_t now) const { return inputs_.OldestAge(now); }
  // Each output's winner among the heads asking for it, in the order of the
  // outputs.
  const std::vector<OutputArbiter::Grant>& Contend(FabricSink& sink);
  // A winner's packet, taken from its input.
  Cell Take(const OutputArbiter::Grant& grant);
  // The heads that did not win: told to a sink that hears moves, as waiting
  // or lost, and lost where the inputs hold no buffer. How many were lost.
  std::uint64_t Settle(FabricSink& sink);

 private:
  Fifos inputs_;
  std::vector<std::uint32_t> asks_;
  OutputArbiter arbiter_;
  bool dropLosers_;
};

// Reads out every output that holds a packet, and empties it.
void ReadOutEvery(std::vector<Cell>& outputs, FabricSink& sink);
// The oldest age at `now` among the packets at the outputs, or 0.
std::uint32_t OldestAt(const std::vector<Cell>& outputs, std::uint32_t now);

}  // namespace banyan::load
