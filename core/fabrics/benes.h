#pragma once

#include <cstdint>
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

// The looping algorithm (Opferman and Tsao-Wu): for `destination[i]`, the
// output input i's packet goes to (kBenesUnused for an input with none; no
// output asked twice), the setting of every element that passes them all.
// An element with nothing through it is left straight.
BenesSetting RouteBenes(const std::vector<std::uint32_t>& destination);

// Where a packet entering `input` leaves under `setting`: the network's own
// wiring followed element by element.
std::uint32_t BenesOutput(const BenesSetting& setting, std::uint32_t input);

// The wiring between stages, for a picture: the input port of stage
// `stage` + 1 (stages from 0) that output port `port` of stage `stage` leads
// to, port 2e + s being side s of element e.
std::uint32_t BenesNext(std::uint32_t ports, int stage, std::uint32_t port);

// 2 log2 N - 1 stages of N/2 elements: N log2 N - N/2 elements in all.
int BenesStages(std::uint32_t ports);

}  // namespace banyan::load
