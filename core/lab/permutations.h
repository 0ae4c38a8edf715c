#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fabrics/wiring.h"

namespace banyan::lab {

// A destination for every network input: Permutation[i] is where the packet
// at input i goes, or kNoPacket for an input left empty; no two inputs share
// a destination.
using Permutation = std::vector<std::uint32_t>;
inline constexpr std::uint32_t kNoPacket = 0xffffffffU;

// The ready-made permutations of 2^stages ports: every input to its own
// number; to its number's bits reversed; to its number rotated left by one
// bit (the perfect shuffle).
Permutation Identity(int stages);
Permutation BitReversal(int stages);
Permutation PerfectShuffle(int stages);
// A permutation drawn uniformly from the seed (the same seed, the same one),
// of 2^stages ports or of any number.
Permutation RandomPermutation(int stages, std::uint64_t seed);
Permutation RandomPermutationOf(std::uint32_t ports, std::uint64_t seed);

// A typed list ("3 7 0 ..."), numbers apart by spaces or commas and "-"
// for an input left empty, or the reason it is not a permutation of `ports`
// numbers, in the window's words.
struct ParsedPermutation {
  std::optional<Permutation> Value;
  std::string Problem;  // empty when Value holds the permutation
};
ParsedPermutation ParsePermutation(std::string_view text, std::uint32_t ports);
// The packets a permutation holds: its inputs not left empty.
std::uint32_t PacketsOf(const Permutation& permutation);
// A permutation as the list ParsePermutation reads: its destinations apart
// by spaces, "-" for an input left empty.
std::string PermutationText(const Permutation& permutation);

// Where a permutation placed at once first meets a conflict in the banyan
// of `stages` stages: at the first stage where two of its packets want one
// element output, the first such pair in input order. Placed at once on an
// empty network, its packets reach stage s in cycle s, so that is the cycle.
struct Conflict {
  int Stage = 0;
  std::uint32_t Row = 0;  // the element's row, from 0
  // The network inputs of every packet that wants the output, in order: two
  // in a 2x2 element, up to k in a k x k one.
  std::vector<std::uint32_t> Inputs;
  int Output = 0;  // the element output they all want
};
std::optional<Conflict> FirstConflict(int stages, const Permutation& permutation);
// The same in a network of k x k elements wired as `wiring`: the row is the
// element's, the output the digit both want.
std::optional<Conflict> FirstConflict(load::Wiring wiring, int radix, int stages,
                                      const Permutation& permutation);

// Whether the banyan of `stages` stages carries every packet of the
// permutation at once, no two of them wanting one element output on the
// way.
bool PassesWithoutConflict(int stages, const Permutation& permutation);

}  // namespace banyan::lab
