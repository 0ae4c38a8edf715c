#pragma once

#include <vector>

#include "core/engines/counters.h"

namespace banyan::load {

// Whether the warm-up was long enough for the waits a run met: a packet read
// out t cycles after the run began waited at most t cycles, so a warm-up
// shorter than the longest waits cuts off the tail of the delays and their
// mean comes out low; and a packet still inside at the end whose wait is
// already that long is a tail the run has not seen. Warmed up when the
// longest delay counted and the oldest packet still inside are each at most
// half the warm-up, or no longer than a packet's transit with no wait at all.
bool WarmedUp(const Counters& counted, int transitStages);
// Whether a load point counted long enough for its waits: every wait its
// batches met, read out or still inside, at most half the cycles they
// counted together. A wait far longer (a packet starved at a hot spot for a
// hundred thousand cycles) makes the mean depend on whether such a packet
// left within the count: more cycles, not more warm-up, settle it.
bool CountedLongEnough(const Counters& total, int transitStages);

// Whether the packets inside still grow across a load point's batches: the
// mean of their late-minus-early occupancy per cycle lies above zero by more
// than its noise allows, one-sided. Independent batches make the test
// honest; a queue that fills for longer than the warm-up shows here while
// its waits are still short. Suspected (90%) is enough to warm up longer;
// a point is marked unsettled only where it is shown (99%), so that a
// settled one is seldom marked.
enum class Evidence { Suspected, Shown };
bool StillFilling(const std::vector<Counters>& batches, Evidence evidence);

// The mean of independent values and the half-width of its 95% confidence
// interval from Student's t with n - 1 degrees of freedom (NaN for fewer
// than two values; at most ten).
struct MeanAndHalfWidth {
  double Mean = 0;
  double HalfWidth = 0;
};
MeanAndHalfWidth MeanInterval(const std::vector<double>& values);

}  // namespace banyan::load
