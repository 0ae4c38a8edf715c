#pragma once

#include <cstdint>
#include <vector>

#include "load/fabric.h"
#include "load/fifos.h"
#include "load/wiring.h"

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

// An N x N crossbar. Unbuffered, the packets that lose an output are lost;
// input-queued, a FIFO of `depth` packets at each input holds them, and only
// the head of a FIFO can go (head-of-line blocking); output-queued, every
// arrival goes at once into its output's queue, which sends one packet a
// cycle. A packet crosses in one cycle and is read out at the output in the
// next, as from a one-stage network.
class Crossbar final : public SwitchFabric {
 public:
  enum class Queues { None, Input, Output };
  // The longest an output queue grows; an arrival beyond it is lost.
  static constexpr std::size_t kOutputQueue = 4096;

  Crossbar(std::uint32_t ports, Queues queues, int depth, Contention contention);

  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  // The packets queued (at the inputs, or in the output queues), then those
  // at the outputs.
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }

 private:
  std::uint32_t ports_;
  Queues queues_;
  Fifos inputs_;                          // a single contact each, unbuffered
  std::vector<GrowingFifo> outputQueue_;  // output-queued
  std::vector<Cell> outputs_;
  std::vector<std::uint32_t> asks_;
  OutputArbiter arbiter_;
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
};

// A Batcher sorting network ahead of a banyan: the packets at the heads of
// the inputs are sorted by destination; of those that share a destination,
// one goes (as the crossbar's arbiters choose) and the others wait at their
// inputs, or are lost when the inputs have no buffer; the rest, sorted and
// packed onto the first inputs of the banyan, pass it without a conflict.
// The sorter and the banyan are one pipelined pass: a packet that goes is
// at its output in the next cycle.
class BatcherBanyan final : public SwitchFabric {
 public:
  BatcherBanyan(int radix, int stages, int depth, Contention contention);

  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }
  // Conflicts met in the banyan behind the sorter: none, ever.
  std::uint64_t ForbiddenConflicts() const override { return conflicts_; }

  // The wiring of the banyan behind the sorter, the one whose routes of any
  // sorted, packed set of distinct destinations never meet.
  static constexpr Wiring kBanyanWiring = Wiring::Omega;

 private:
  std::uint32_t ports_;
  bool dropLosers_;
  DigitWiring banyan_;
  Fifos inputs_;
  std::vector<Cell> outputs_;
  std::vector<std::uint32_t> asks_;
  OutputArbiter arbiter_;
  std::vector<std::uint64_t> wireUsed_;  // per port: the last pass and stage that used it
  std::uint64_t pass_ = 0;
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
  std::uint64_t conflicts_ = 0;
};

}  // namespace banyan::load
