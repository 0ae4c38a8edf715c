#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace banyan::load {

// The Beneš network of N = 2^n ports: 2n - 1 stages of N/2 two-by-two
// elements, a first stage, two Beneš networks of N/2 ports (the upper fed by
// each element's upper output, the lower by its lower), and a last stage
// whose element j takes output j of the upper half at its upper input and of
// the lower half at its lower. It is rearrangeable: its elements can be set
// so that any permutation passes without a conflict.
//
// A setting: for each stage, for each element (the upper half's elements
// first, then the lower half's, at every inner stage), whether it is
// crossed.
using BenesSetting = std::vector<std::vector<bool>>;

inline constexpr std::uint32_t kBenesUnused = 0xFFFFFFFFU;

// One decision of the looping algorithm, for a teacher's pace: in the
// network of the stages First..Last (the whole, or a half within a half),
// the packet of network input Packet, bound for Destination, goes to half
// Half (0 the upper), Why: it starts a loop, or shares its input element
// with the packet just sent to the other half, or shares its output
// element's pair of outputs with it. It sets the elements it crosses at
// First and Last (its input and output elements there). In a network of
// two ports (First == Last) the one element is set for its packet. A
// packet of an empty input (Packet = kBenesUnused) takes an output nobody
// asked for.
struct LoopStep {
  enum class Reason { Start, InputPartner, OutputPartner, Last };
  int First = 0;
  int Last = 0;
  std::uint32_t Packet = 0;
  std::uint32_t Destination = 0;
  int Half = 0;
  Reason Why = Reason::Start;
  std::uint32_t InputElement = 0;  // at stage First
  bool InputCrossed = false;
  std::uint32_t OutputElement = 0;  // at stage Last
  bool OutputCrossed = false;
};

// The looping algorithm (Opferman and Tsao-Wu): for `destination[i]`, the
// output input i's packet goes to (kBenesUnused for an input with none; no
// output asked twice), the setting of every element that passes them all.
// The inputs with no packet take the outputs nobody asks for, and their
// elements are set as those packets would set them. `steps`, when given,
// hears every decision in the order it is made.
BenesSetting RouteBenes(const std::vector<std::uint32_t>& destination,
                        std::vector<LoopStep>* steps = nullptr);

// Where a packet entering `input` leaves under `setting`: the network's own
// wiring followed element by element.
std::uint32_t BenesOutput(const BenesSetting& setting, std::uint32_t input);

// The wiring between stages, for a picture: the input port of stage
// `stage` + 1 (stages from 0) that output port `port` of stage `stage` leads
// to, port 2e + s being side s of element e.
std::uint32_t BenesNext(std::uint32_t ports, int stage, std::uint32_t port);

// 2 log2 N - 1 stages of N/2 elements: N log2 N - N/2 elements in all.
int BenesStages(std::uint32_t ports);

// Whether the first `fixed` elements of `setting` in reading order (stage by
// stage, element by element) can be completed, the rest set at will, into a
// setting that sends every packet of `destination` to its output. A half
// network's elements are fixed only after its first stage is: each level is
// a system of parities (an input element's setting against an output
// element's, a packet an equation), consistent or not, and where its first
// stage is fixed the packets of each half are known and the halves are asked
// in turn. N log2 N a question.
bool BenesCompletable(const BenesSetting& setting, std::size_t fixed,
                      const std::vector<std::uint32_t>& destination);
// The earliest element, in reading order, after which no setting of the
// rest realises `destination`: where the setting became impossible, which
// may stand before the element where a packet is first seen astray.
// Nothing where the setting realises it.
struct BenesElement {
  int Stage = 0;
  std::uint32_t Element = 0;
};
std::optional<BenesElement> FirstImpossible(const BenesSetting& setting,
                                            const std::vector<std::uint32_t>& destination);

}  // namespace banyan::load
