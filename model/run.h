#pragma once

#include <cstdint>
#include <string>

#include "model/log.h"
#include "model/scheme.h"

namespace banyan {

// A packet to place at a network input; an input outside 0..7 places nothing.
struct Placement {
  int Input = kNoNetworkInput;
  std::string Packet;
};

// What "build the scheme" does: a fresh network, packet A placed and then B
// (so B wins a shared input), every element evaluated, and the log restarted
// with its two start lines.
void StartRun(Scheme& scheme, std::int32_t panelHeight, const Placement& a, const Placement& b,
              Log& log, const ClearArea& clearArea = {});

// The most packet cycles an exercise is asked to run, by a link or by
// banyan-trace: its two packets have left the three stages after seven
// cycles at most, and a cycle beyond only adds an empty line to the log.
inline constexpr std::uint64_t kMaxExerciseCycles = 1'000;

// What one "packet cycle" press does: the cycle, then the evaluation that the
// next cycle carries out.
void StepRun(Scheme& scheme, Log& log);

}  // namespace banyan
