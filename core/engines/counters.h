#pragma once

#include <cstdint>
#include <vector>

namespace banyan::load {

// Counters of a run, from its start or from StartMeasuring.
struct Counters {
  // Cycles counted by each of `Copies` independent networks run side by
  // side (the fast engine packs copies of a small network into its words;
  // every other run is one network): a port-cycle figure divides by both.
  std::uint64_t Cycles = 0;
  std::uint64_t Copies = 1;
  std::uint64_t Offered = 0;   // arrivals drawn at the inputs
  std::uint64_t Refused = 0;   // of those, turned away by a still-full input contact
  std::uint64_t Accepted = 0;  // of those, placed in the network
  std::uint64_t Dropped = 0;   // losers of conflicts, unbuffered
  // Conflicts where the fabric should meet none (the banyan behind a sorter).
  std::uint64_t ForbiddenConflicts = 0;
  std::uint64_t ReadOut = 0;
  std::uint64_t DelaySum = 0;            // cycles from arrival to read-out
  std::vector<std::uint64_t> Delays;     // read-outs by delay
  std::vector<std::uint64_t> Occupancy;  // per stage: packets at its inputs, summed over cycles
  std::uint64_t InFlightAtStart = 0;     // packets in the network when the counting began
  std::uint64_t InFlightAtEnd = 0;       // and after the last cycle counted
  std::uint64_t Warmup = 0;              // cycles run before the counting began
  std::uint64_t OldestInside = 0;        // how long the oldest packet still inside has been there
  // Packets inside after each cycle, summed over the first half of the
  // counted cycles and over the second: a difference that stands out from
  // the noise across batches means the queues are still filling.
  std::uint64_t InsideEarly = 0;
  std::uint64_t InsideLate = 0;
};

}  // namespace banyan::load
