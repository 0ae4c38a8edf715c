#include "core/fabrics/benes.h"

#include <bit>
#include <numeric>
#include <utility>

namespace banyan::load {
namespace {

// The setting of a network of `destination.size()` ports, every input given
// a distinct output, into `stages` from `first` on, elements from `row` on;
// `origin[i]` is the network input whose packet is at input i, and
// `final[i]` the network output it is bound for, for the steps told.
void Route(const std::vector<std::uint32_t>& destination, const std::vector<std::uint32_t>& origin,
           const std::vector<std::uint32_t>& final, BenesSetting& stages, std::size_t first,
           std::size_t row, std::vector<LoopStep>* steps) {
  const auto ports = static_cast<std::uint32_t>(destination.size());
  if (ports == 2) {
    stages[first][row] = destination[0] == 1;
    if (steps != nullptr) {
      const int stage = static_cast<int>(first);
      steps->push_back({stage, stage, origin[0], final[0], 0, LoopStep::Reason::Last,
                        static_cast<std::uint32_t>(row), destination[0] == 1,
                        static_cast<std::uint32_t>(row), destination[0] == 1});
    }
    return;
  }
  const std::uint32_t half = ports / 2;
  const std::size_t last = first + 2 * (static_cast<std::size_t>(std::countr_zero(ports)) - 1);
  std::vector<std::uint32_t> source(ports);  // the input each output's packet comes from
  for (std::uint32_t input = 0; input < ports; ++input) source[destination[input]] = input;
  // Which half each input's packet crosses: the two of an input element
  // part, and so do the two bound for an output element. Each loop starts
  // at an input not yet sent, sends it up, and follows the constraints.
  std::vector<int> side(ports, -1);  // 0 the upper half, 1 the lower
  // Sends input's packet to a half, setting its input and output elements.
  const auto send = [&](std::uint32_t input, int to, LoopStep::Reason why) {
    side[input] = to;
    const std::uint32_t output = destination[input];
    // The input element crosses when its upper input goes down; the output
    // element crosses when its upper output comes from the lower half.
    const bool inCrossed = (input & 1U) != static_cast<std::uint32_t>(to);
    const bool outCrossed = (output & 1U) != static_cast<std::uint32_t>(to);
    stages[first][row + input / 2] = inCrossed;
    stages[last][row + output / 2] = outCrossed;
    if (steps != nullptr) {
      steps->push_back({static_cast<int>(first), static_cast<int>(last), origin[input],
                        final[input], to, why, static_cast<std::uint32_t>(row + input / 2),
                        inCrossed, static_cast<std::uint32_t>(row + output / 2), outCrossed});
    }
  };
  for (std::uint32_t start = 0; start < ports; ++start) {
    if (side[start] != -1) continue;
    std::uint32_t input = start;
    LoopStep::Reason why = LoopStep::Reason::Start;
    while (side[input] == -1) {
      send(input, 0, why);
      send(input ^ 1U, 1, LoopStep::Reason::InputPartner);
      // The packet that shares an output element with the one now sent
      // down must go up: from its input the loop goes on.
      input = source[destination[input ^ 1U] ^ 1U];
      why = LoopStep::Reason::OutputPartner;
    }
  }
  std::vector<std::uint32_t> upper(half);
  std::vector<std::uint32_t> lower(half);
  std::vector<std::uint32_t> upperOrigin(half);
  std::vector<std::uint32_t> lowerOrigin(half);
  std::vector<std::uint32_t> upperFinal(half);
  std::vector<std::uint32_t> lowerFinal(half);
  for (std::uint32_t input = 0; input < ports; ++input) {
    const std::uint32_t at = input / 2;
    (side[input] == 0 ? upper : lower)[at] = destination[input] / 2;
    (side[input] == 0 ? upperOrigin : lowerOrigin)[at] = origin[input];
    (side[input] == 0 ? upperFinal : lowerFinal)[at] = final[input];
  }
  Route(upper, upperOrigin, upperFinal, stages, first + 1, row, steps);
  Route(lower, lowerOrigin, lowerFinal, stages, first + 1, row + half / 2, steps);
}

std::uint32_t Follow(const BenesSetting& setting, std::uint32_t input, std::size_t first,
                     std::size_t row, std::uint32_t ports) {
  if (ports == 2) return setting[first][row] ? input ^ 1U : input;
  const std::uint32_t half = ports / 2;
  const std::size_t last = first + 2 * (static_cast<std::size_t>(std::countr_zero(ports)) - 1);
  // Out of the input element at the side its setting gives; into the half
  // at the element's number; out of the half, into the output element.
  const std::uint32_t element = input / 2;
  const std::uint32_t side = (input & 1U) ^ (setting[first][row + element] ? 1U : 0U);
  const std::size_t halfRow = row + std::size_t{side} * (half / 2);
  // The half's output is the output element's number.
  const std::uint32_t out = Follow(setting, element, first + 1, halfRow, half);
  const std::uint32_t port = side ^ (setting[last][row + out] ? 1U : 0U);
  return 2 * out + port;
}

// BenesNext within the network of `ports` ports whose first stage is
// `first` and whose elements start at `row`.
std::uint32_t NextIn(std::uint32_t ports, int first, std::uint32_t row, int stage,
                     std::uint32_t port) {
  const std::uint32_t half = ports / 2;
  const int last = first + 2 * (std::countr_zero(ports) - 1);
  const std::uint32_t element = port / 2 - row;  // within this network
  if (stage == first) {
    // Out of input element i's side s, into the half s at its input i.
    const std::uint32_t halfRow = row + (port & 1U) * (half / 2);
    return 2 * halfRow + element;
  }
  const bool lowerHalf = element >= half / 2;
  const std::uint32_t halfRow = row + (lowerHalf ? half / 2 : 0);
  if (stage == last - 1) {
    // Out of a half's output j, into output element j at the half's side.
    const std::uint32_t j = port - 2 * halfRow;
    return 2 * (row + j) + (lowerHalf ? 1U : 0U);
  }
  return NextIn(half, first + 1, halfRow, stage, port);
}

}  // namespace

std::uint32_t BenesNext(std::uint32_t ports, int stage, std::uint32_t port) {
  return NextIn(ports, 0, 0, stage, port);
}

int BenesStages(std::uint32_t ports) {
  return 2 * std::countr_zero(ports) - 1;
}

BenesSetting RouteBenes(const std::vector<std::uint32_t>& destination,
                        std::vector<LoopStep>* steps) {
  const auto ports = static_cast<std::uint32_t>(destination.size());
  BenesSetting stages(static_cast<std::size_t>(BenesStages(ports)),
                      std::vector<bool>(ports / 2, false));
  // The inputs with no packet take the outputs nobody asks for, so that the
  // loops close; their elements are set as those packets would set them.
  std::vector<std::uint32_t> full = destination;
  std::vector<std::uint32_t> origin(ports);
  for (std::uint32_t input = 0; input < ports; ++input) {
    origin[input] = destination[input] == kBenesUnused ? kBenesUnused : input;
  }
  std::vector<bool> taken(ports, false);
  for (const std::uint32_t output : destination) {
    if (output != kBenesUnused) taken[output] = true;
  }
  std::uint32_t free = 0;
  for (std::uint32_t& output : full) {
    if (output != kBenesUnused) continue;
    while (taken[free]) ++free;
    output = free;
    taken[free] = true;
  }
  Route(full, origin, full, stages, 0, 0, steps);
  return stages;
}

std::uint32_t BenesOutput(const BenesSetting& setting, std::uint32_t input) {
  const auto ports = static_cast<std::uint32_t>(setting.front().size() * 2);
  return Follow(setting, input, 0, 0, ports);
}

namespace {

// A packet within a network of the recursion: the input port it enters by
// and the output port it must leave by, both counted within it.
struct Way {
  std::uint32_t In = 0;
  std::uint32_t Out = 0;
};

// Parities by union and find: each node's parity against its root.
class Parities {
 public:
  explicit Parities(std::size_t nodes) : parent_(nodes), parity_(nodes, 0) {
    for (std::size_t i = 0; i < nodes; ++i) parent_[i] = i;
  }
  // Node a's value XOR node b's must be `parity`: false where it cannot.
  bool Join(std::size_t a, std::size_t b, std::uint8_t parity) {
    const auto [ra, pa] = Find(a);
    const auto [rb, pb] = Find(b);
    if (ra == rb) return (pa ^ pb) == parity;
    parent_[ra] = rb;
    parity_[ra] = static_cast<std::uint8_t>(pa ^ pb ^ parity);
    return true;
  }
  std::pair<std::size_t, std::uint8_t> Find(std::size_t node) {
    std::uint8_t parity = 0;
    std::size_t at = node;
    while (parent_[at] != at) {
      parity ^= parity_[at];
      at = parent_[at];
    }
    return {at, parity};
  }

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::uint8_t> parity_;
};

// The network of `ports` ports whose first stage is `first` and whose
// elements start at `row`, as BenesNext wires it; `fixedAt(stage, row)`
// says whether the element is fixed.
template <typename Fixed>
bool Completable(const BenesSetting& setting, const Fixed& fixedAt, std::uint32_t ports, int first,
                 std::uint32_t row, const std::vector<Way>& ways) {
  const auto at = [&](int stage, std::uint32_t element) {
    return setting[static_cast<std::size_t>(stage)][element];
  };
  if (ports == 2) {
    for (const Way& way : ways) {
      if (fixedAt(first, row) && at(first, row) != (way.In != way.Out)) return false;
    }
    return true;
  }
  const std::uint32_t elements = ports / 2;
  const int last = first + 2 * (std::countr_zero(ports) - 1);
  // Nodes: the input elements' settings, the output elements', and 0 and 1.
  const std::size_t ground = std::size_t{2} * elements;
  Parities parities(ground + 1);
  for (const Way& way : ways) {
    const auto sides = static_cast<std::uint8_t>((way.In ^ way.Out) & 1U);
    if (!parities.Join(way.In / 2, elements + way.Out / 2, sides)) return false;
  }
  bool firstFixed = true;
  for (std::uint32_t e = 0; e < elements; ++e) {
    if (fixedAt(first, row + e)) {
      if (!parities.Join(e, ground, at(first, row + e) ? 1 : 0)) return false;
    } else {
      firstFixed = false;
    }
    if (fixedAt(last, row + e) && !parities.Join(elements + e, ground, at(last, row + e) ? 1 : 0)) {
      return false;
    }
  }
  // Nothing inside is fixed before the whole first stage is.
  if (!firstFixed) return true;
  std::vector<Way> halves[2];
  for (const Way& way : ways) {
    const std::uint32_t e = way.In / 2;
    const std::uint32_t half = (way.In & 1U) ^ (at(first, row + e) ? 1U : 0U);
    halves[half].push_back({e, way.Out / 2});
  }
  return Completable(setting, fixedAt, elements, first + 1, row, halves[0]) &&
         Completable(setting, fixedAt, elements, first + 1, row + elements / 2, halves[1]);
}

}  // namespace

bool BenesCompletable(const BenesSetting& setting, std::size_t fixed,
                      const std::vector<std::uint32_t>& destination) {
  const auto ports = static_cast<std::uint32_t>(destination.size());
  const std::uint32_t perStage = ports / 2;
  const auto fixedAt = [&](int stage, std::uint32_t element) {
    return static_cast<std::size_t>(stage) * perStage + element < fixed;
  };
  std::vector<Way> ways;
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (destination[input] != kBenesUnused) ways.push_back({input, destination[input]});
  }
  return Completable(setting, fixedAt, ports, 0, 0, ways);
}

std::optional<BenesElement> FirstImpossible(const BenesSetting& setting,
                                            const std::vector<std::uint32_t>& destination) {
  const auto ports = static_cast<std::uint32_t>(destination.size());
  const std::size_t perStage = ports / 2;
  const std::size_t elements = setting.size() * perStage;
  if (BenesCompletable(setting, elements, destination)) return std::nullopt;
  // Once impossible, always: the fewest elements fixed that make it so.
  std::size_t possible = 0;  // completable with this many fixed
  std::size_t impossible = elements;
  while (impossible - possible > 1) {
    const std::size_t middle = possible + (impossible - possible) / 2;
    (BenesCompletable(setting, middle, destination) ? possible : impossible) = middle;
  }
  const std::size_t culprit = impossible - 1;
  return BenesElement{static_cast<int>(culprit / perStage),
                      static_cast<std::uint32_t>(culprit % perStage)};
}

}  // namespace banyan::load
