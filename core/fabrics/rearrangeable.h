#pragma once

#include <cstdint>
#include <vector>

#include "core/fabrics/benes.h"
#include "core/fabrics/clos.h"
#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"
#include "core/fabrics/output_arbiter.h"

namespace banyan::load {

// A rearrangeable network under traffic, the Beneš network or a Clos
// network: the packets at the heads of the inputs contend for the outputs as
// at a crossbar (one goes, the others wait at their inputs, or are lost
// without buffers); the winners, a partial permutation, are routed by the
// network's algorithm (the looping algorithm, the edge colouring) and cross
// it in one pass, at their outputs in the next cycle. Every route is
// followed through the network as set: a packet that would leave at another
// output than its own, or two sharing a link, is a conflict the design has
// none of.
class RearrangeableNetwork final : public SwitchFabric {
 public:
  // The Beneš network of `ports` = 2^n ports.
  RearrangeableNetwork(std::uint32_t ports, int depth, Contention contention);
  // The Clos network of `shape` (m >= n).
  RearrangeableNetwork(const ClosShape& shape, int depth, Contention contention);

  std::unique_ptr<SwitchFabric> Clone() const override {
    return std::make_unique<RearrangeableNetwork>(*this);
  }
  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }
  std::uint64_t ForbiddenConflicts() const override { return conflicts_; }

  // For a picture: the last pass's destinations by input (kBenesUnused for
  // none), and how it was set: the Beneš network's elements, or each
  // input's middle switch of the Clos network.
  bool IsClos() const { return clos_; }
  const ClosShape& Shape() const { return shape_; }
  const std::vector<std::uint32_t>& Routed() const { return routed_; }
  const BenesSetting& Setting() const { return setting_; }
  const std::vector<std::uint32_t>& Middles() const { return middles_; }
  const Fifos& Inputs() const { return heads_.Inputs(); }
  Cell Output(std::uint32_t output) const { return outputs_[output]; }

 private:
  RearrangeableNetwork(std::uint32_t ports, int depth, Contention contention, bool clos,
                       const ClosShape& shape);
  void Route();

  std::uint32_t ports_;
  bool clos_;
  ClosShape shape_;
  HeadsContention heads_;
  std::vector<Cell> outputs_;
  std::vector<std::uint32_t> routed_;
  BenesSetting setting_;
  std::vector<std::uint32_t> middles_;
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
  std::uint64_t conflicts_ = 0;
};

}  // namespace banyan::load
