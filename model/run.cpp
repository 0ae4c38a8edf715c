/*
 * Both functions finish with the packets before calling EvaluateScheme, so the next RunCycle finds
 * settings that match the packets at the inputs.
 */
#include "model/run.h"

#include "model/cycle.h"
#include "model/evaluation.h"
#include "model/messages.h"

namespace banyan {

void StartRun(Scheme& scheme, std::int32_t panelHeight, const Placement& a, const Placement& b,
              Log& log, const ClearArea& clearArea) {
  // Building empties every contact, so it must precede both placements.
  BuildScheme(scheme, panelHeight, clearArea);
  PlaceAtInput(scheme, a.Input, a.Packet);
  PlaceAtInput(scheme, b.Input, b.Packet);
  EvaluateScheme(scheme);
  log.Clear();
  log.Append(kStartLine);
  log.Append(kPacketsPlacedLine);
}

void StepRun(Scheme& scheme, Log& log) {
  RunCycle(scheme, log);
  EvaluateScheme(scheme);
}

}  // namespace banyan
