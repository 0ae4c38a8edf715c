#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/fabrics/wiring.h"

namespace banyan::load {

// A network of two-by-two elements as it is wired, whatever its kind (a
// banyan in any of its wirings, the Beneš network): where each network
// input enters the first stage, and where each output port of a stage
// leads in the next; port 2e + s is side s of element e, and the last
// stage's output port p is network output p.
class ElementWiring {
 public:
  static ElementWiring Benes(std::uint32_t ports);
  // A wiring of 2x2 elements (radix 2).
  static ElementWiring Banyan(Wiring wiring, int stages);

  int Stages() const { return static_cast<int>(next_.size()) + 1; }
  std::uint32_t Ports() const { return static_cast<std::uint32_t>(first_.size()); }
  std::uint32_t First(std::uint32_t input) const { return first_[input]; }
  // Stage from 0, below the last.
  std::uint32_t Next(int stage, std::uint32_t port) const {
    return next_[static_cast<std::size_t>(stage)][port];
  }

 private:
  std::vector<std::uint32_t> first_;
  std::vector<std::vector<std::uint32_t>> next_;
};

// Each element crossed or straight, [stage][element].
using NetworkSetting = std::vector<std::vector<bool>>;
NetworkSetting StraightSetting(const ElementWiring& wiring);

// The way of the packet entering `input` under a setting: the port it
// holds at the input of each stage (from 0), then the network output it
// leaves by.
std::vector<std::uint32_t> PathOf(const ElementWiring& wiring, const NetworkSetting& setting,
                                  std::uint32_t input);
// The port a packet at input port `port` of `stage` leaves its element by.
inline std::uint32_t Leaving(const NetworkSetting& setting, int stage, std::uint32_t port) {
  return setting[static_cast<std::size_t>(stage)][port / 2] ? port ^ 1U : port;
}

// Where the packet of each input leaves under a setting: the permutation
// the setting realises.
std::vector<std::uint32_t> Realised(const ElementWiring& wiring, const NetworkSetting& setting);

// The first element at fault in a setting meant to realise `wanted`
// (kNoDestination for an input with no packet): of the packets that do not
// reach their outputs, the element where one of them is first sent out by a
// side from which its output can no longer be reached, the earliest stage
// first, then the lowest element; with the input whose packet it misroutes.
// Nothing when every packet reaches its output.
struct SettingFault {
  int Stage = 0;  // from 0
  std::uint32_t Element = 0;
  std::uint32_t Input = 0;
};
std::optional<SettingFault> FirstFault(const ElementWiring& wiring, const NetworkSetting& setting,
                                       const std::vector<std::uint32_t>& wanted);

}  // namespace banyan::load
