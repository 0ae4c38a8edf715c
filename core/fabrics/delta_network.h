#pragma once

#include <cstdint>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

// A network of n stages of k x k elements, N = k^n ports, wired as `wiring`
// says, with a FIFO of `depth` packets at every element input (0: a single
// contact whose conflict losers are lost). Stages run from the last to the
// first, as in BanyanNetwork: a packet moves when it goes first at its output
// and the next stage's FIFO there has room after that stage's own cycle; the
// others wait at the head of their FIFO. For k = 2, depth 1 and the banyan
// wiring it is BanyanNetwork, cycle for cycle.
class DeltaNetwork final : public SwitchFabric {
 public:
  DeltaNetwork(int radix, int stages, int depth, Wiring wiring, Contention contention);

  std::unique_ptr<SwitchFabric> Clone() const override {
    return std::make_unique<DeltaNetwork>(*this);
  }
  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  // Levels 0..n-1 hold the inputs of stages 1..n, level n the outputs.
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override;
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }

  // For a picture: the wiring, and the packets each level holds.
  const DigitWiring& Wires() const { return wiring_; }
  const Fifos& Level(int level) const { return levels_[static_cast<std::size_t>(level)]; }

 private:
  void RunStage(int stage, FabricSink& sink);

  DigitWiring wiring_;
  int radix_;
  int stages_;
  std::uint32_t ports_;
  bool dropLosers_;
  Contention contention_;
  std::vector<Fifos> levels_;                       // 0..n, as BanyanNetwork's
  std::vector<std::vector<std::uint8_t>> pointer_;  // [stage-1][element]
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
};

}  // namespace banyan::load
