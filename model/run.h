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

// What one "packet cycle" press does: the cycle, then the evaluation that the
// next cycle carries out.
void StepRun(Scheme& scheme, Log& log);

}  // namespace banyan
