#pragma once

#include "model/log.h"
#include "model/scheme.h"

namespace banyan {

// One packet cycle: stages are walked from the last to the first, so every
// packet moves on by at most one stage. Carries out the State and Blocked of
// the latest evaluation, toggles the priority of every element that held a
// packet, and logs each read-out, blocking and transfer after an empty line.
void RunCycle(Scheme& scheme, Log& log);

}  // namespace banyan
