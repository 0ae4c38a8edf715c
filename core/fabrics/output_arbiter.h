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

// What both crossbars and the sorting front end do alike with the heads of
// their inputs and their outputs.
// Reads out every output that holds a packet, and empties it.
void ReadOutEvery(std::vector<Cell>& outputs, FabricSink& sink);
// `asks[i]`: the output the head of input i asks for, or kNone.
void AskForHeads(const Fifos& inputs, std::vector<std::uint32_t>& asks);
// The heads still asking, all lost; how many.
std::uint64_t LoseTheUngranted(Fifos& inputs, const std::vector<std::uint32_t>& asks);
// For a sink that hears moves: every head still asking waited, or, when
// `lost`, was lost.
void TellUngranted(const Fifos& inputs, const std::vector<std::uint32_t>& asks, bool lost,
                   FabricSink& sink);
// The oldest age at `now` among the packets at the outputs, or 0.
std::uint32_t OldestAt(const std::vector<Cell>& outputs, std::uint32_t now);

}  // namespace banyan::load
