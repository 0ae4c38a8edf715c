#pragma once

#include "model/scheme.h"

namespace banyan {

// Sets element.State and element.Blocked for the packets now at its inputs,
// routing by address character `stage` (1..3). Reads Priority, changes
// nothing else.
void EvaluateElement(Kel& element, int stage);

// Evaluates every element, rows outer and stages inner.
void EvaluateScheme(Scheme& scheme);

}  // namespace banyan
