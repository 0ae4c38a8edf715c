/*
 * Builds the tables that say where each output port of a stage enters the next, and follows
 * packets through them under a setting of crossed and straight elements. Both builders fill the
 * same two tables, so the functions below work on either network without asking its kind. PathOf
 * is the one walk: Realised keeps its last entry, and FirstFault checks every hop of it against
 * the outputs still reachable. A setting passed in must have a row for each stage and an entry for
 * each element of the wiring.
 */
#include "core/fabrics/element_wiring.h"

#include "core/fabrics/benes.h"

namespace banyan::load {

ElementWiring ElementWiring::Benes(std::uint32_t ports) {
  ElementWiring wiring;
  wiring.first_.resize(ports);
  for (std::uint32_t input = 0; input < ports; ++input) wiring.first_[input] = input;
  const int stages = BenesStages(ports);
  // One table per gap between stages, since the last stage's ports are the network outputs: three
  // stages give two tables, and Stages() gets its count back as the tables plus one.
  wiring.next_.resize(static_cast<std::size_t>(stages - 1), std::vector<std::uint32_t>(ports));
  for (int stage = 0; stage + 1 < stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      wiring.next_[static_cast<std::size_t>(stage)][port] = BenesNext(ports, stage, port);
    }
  }
  return wiring;
}

ElementWiring ElementWiring::Banyan(Wiring kind, int stages) {
  const DigitWiring wires(kind, 2, stages);
  ElementWiring wiring;
  wiring.first_.resize(wires.Ports());
  for (std::uint32_t input = 0; input < wires.Ports(); ++input) {
    wiring.first_[input] = wires.First(input);
  }
  wiring.next_.resize(static_cast<std::size_t>(stages - 1),
                      std::vector<std::uint32_t>(wires.Ports()));
  for (int stage = 1; stage < stages; ++stage) {
    for (std::uint32_t port = 0; port < wires.Ports(); ++port) {
      // DigitWiring is asked for stages from 1, while next_ counts from 0, hence the shift.
      wiring.next_[static_cast<std::size_t>(stage - 1)][port] = wires.Next(stage, port);
    }
  }
  return wiring;
}

NetworkSetting StraightSetting(const ElementWiring& wiring) {
  // False is straight: Leaving then returns the port it was given.
  NetworkSetting straight(static_cast<std::size_t>(wiring.Stages()),
                          std::vector<bool>(wiring.Ports() / 2, false));
  return straight;
}

std::vector<std::uint32_t> PathOf(const ElementWiring& wiring, const NetworkSetting& setting,
                                  std::uint32_t input) {
  std::vector<std::uint32_t> path;
  path.reserve(static_cast<std::size_t>(wiring.Stages()) + 1);
  std::uint32_t port = wiring.First(input);
  for (int stage = 0; stage < wiring.Stages(); ++stage) {
    path.push_back(port);
    const std::uint32_t out = Leaving(setting, stage, port);
    // The last stage has no table to look up, its output port being the network output itself.
    // Before it, a packet at port 5 of a crossed element leaves by 4, and it is port 4, not 5,
    // that is looked up for the next stage.
    port = stage + 1 < wiring.Stages() ? wiring.Next(stage, out) : out;
  }
  path.push_back(port);
  return path;
}

std::vector<std::uint32_t> Realised(const ElementWiring& wiring, const NetworkSetting& setting) {
  std::vector<std::uint32_t> leaves(wiring.Ports());
  for (std::uint32_t input = 0; input < wiring.Ports(); ++input) {
    leaves[input] = PathOf(wiring, setting, input).back();
  }
  return leaves;
}

std::optional<SettingFault> FirstFault(const ElementWiring& wiring, const NetworkSetting& setting,
                                       const std::vector<std::uint32_t>& wanted) {
  const std::uint32_t ports = wiring.Ports();
  const int stages = wiring.Stages();
  // One bit per network output, rounded up to whole words: 64 ports take one word, 128 take two.
  const std::size_t words = (ports + 63) / 64;
  // reach[stage][port]: the network outputs a packet leaving that stage by
  // that output port can still reach, whatever the later elements' settings.
  std::vector<std::vector<std::uint64_t>> reach(
      static_cast<std::size_t>(stages),
      std::vector<std::uint64_t>(static_cast<std::size_t>(ports) * words, 0));
  const auto bits = [&](int stage, std::uint32_t port) {
    return reach[static_cast<std::size_t>(stage)].data() + static_cast<std::size_t>(port) * words;
  };
  // The seed of the backward pass: from output port p of the last stage only network output p is
  // reached.
  for (std::uint32_t port = 0; port < ports; ++port) {
    bits(stages - 1, port)[port / 64] |= std::uint64_t{1} << (port % 64);
  }
  // Backwards, because a stage's sets are made from those of the stage after it.
  for (int stage = stages - 2; stage >= 0; --stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      // The packet may leave the element it enters by either side, so its set is the union of
      // both: entering at port 5 means element 2, sides 4 and 5.
      const std::uint32_t element = wiring.Next(stage, port) / 2;
      for (std::size_t w = 0; w < words; ++w) {
        bits(stage, port)[w] =
            bits(stage + 1, 2 * element)[w] | bits(stage + 1, 2 * element + 1)[w];
      }
    }
  }
  std::optional<SettingFault> first;
  for (std::uint32_t input = 0; input < ports; ++input) {
    const std::uint32_t destination = wanted[input];
    // An input without a packet has no output to look up in the sets, and cannot be misrouted.
    if (destination == kNoDestination) continue;
    const std::vector<std::uint32_t> path = PathOf(wiring, setting, input);
    for (int stage = 0; stage < stages; ++stage) {
      const std::uint32_t port = path[static_cast<std::size_t>(stage)];
      const std::uint32_t out = Leaving(setting, stage, port);
      // Output 70 is bit 6 of word 1. A packet that ends at the wrong output fails this test by
      // the last stage at the latest, where the set is a single output; one that ends at the right
      // output passes it at every stage.
      if ((bits(stage, out)[destination / 64] >> (destination % 64) & 1U) == 0) {
        const SettingFault fault{stage, port / 2, input};
        // Strict comparisons keep the fault found first, so of two inputs misrouted by the same
        // element the lower is reported.
        if (!first || fault.Stage < first->Stage ||
            (fault.Stage == first->Stage && fault.Element < first->Element)) {
          first = fault;
        }
        // Only the packet's first wrong turn counts: once its output is out of reach, it is
        // missing from every later set on the path too.
        break;
      }
    }
  }
  return first;
}

}  // namespace banyan::load
