#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"
#include "core/fabrics/output_arbiter.h"

namespace banyan::load {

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

  std::unique_ptr<SwitchFabric> Clone() const override { return std::make_unique<Crossbar>(*this); }
  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  // The packets queued (at the inputs, or in the output queues), then those
  // at the outputs.
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }

  // For a picture: where it queues, what it holds.
  Queues QueuesAt() const { return queues_; }
  const Fifos& InputQueues() const { return heads_.Inputs(); }
  const GrowingFifo& OutputQueue(std::uint32_t output) const { return outputQueue_[output]; }
  Cell Output(std::uint32_t output) const { return outputs_[output]; }

 private:
  std::uint32_t ports_;
  Queues queues_;
  HeadsContention heads_;                 // none, output-queued
  std::vector<GrowingFifo> outputQueue_;  // output-queued
  std::vector<Cell> outputs_;
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
};

}  // namespace banyan::load
