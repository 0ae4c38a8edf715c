#pragma once

#include <cstdint>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"
#include "core/fabrics/output_arbiter.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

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

  std::unique_ptr<SwitchFabric> Clone() const override {
    return std::make_unique<BatcherBanyan>(*this);
  }
  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }
  // Conflicts met in the banyan behind the sorter: none, ever.
  std::uint64_t ForbiddenConflicts() const override { return conflicts_; }

  // For a picture: the banyan's wiring, the inputs' queues and the outputs.
  const DigitWiring& Banyan() const { return banyan_; }
  const Fifos& Inputs() const { return heads_.Inputs(); }
  Cell Output(std::uint32_t output) const { return outputs_[output]; }

  // The wiring of the banyan behind the sorter, the one whose routes of any
  // sorted, packed set of distinct destinations never meet.
  static constexpr Wiring kBanyanWiring = Wiring::Omega;

 private:
  std::uint32_t ports_;
  DigitWiring banyan_;
  HeadsContention heads_;
  std::vector<Cell> outputs_;
  std::vector<std::uint64_t> wireUsed_;  // per port: the last pass and stage that used it
  std::uint64_t pass_ = 0;
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
  std::uint64_t conflicts_ = 0;
};

}  // namespace banyan::load
