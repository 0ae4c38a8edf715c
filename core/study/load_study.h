#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The load study's parts, for the callers that take it whole.
#include "core/engines/batches.h"
#include "core/engines/counters.h"
#include "core/engines/reference_run.h"
#include "core/fabrics/fabric_factory.h"
#include "core/fabrics/study_settings.h"
#include "core/study/formulas.h"
#include "core/study/memory_model.h"
#include "core/study/statistics.h"

namespace banyan::load {

// Whether a queue can fill: without buffers every packet leaves within its
// transit, and with a single buffer at each contact the packets standing in
// the network settle within a few of their waits, which the warm-up's own
// test sees; only queues of many packets fill for longer than the waits they
// show, and only they extend the warm-up for the filling.
bool HoldsQueues(const StudySettings& settings);

// Whether a load point has no steady state at all: a queue that no limit
// holds back (an output queue of the output-queued crossbar) is offered, at
// its busiest output, a packet a cycle or more, so it grows as long as the
// run goes on and its delays with it.
bool HasNoSteadyState(const StudySettings& settings, double load);

// The packets a cycle that the busiest queue of the output-queued crossbar
// is offered, their mean and variance (each input's packet goes to it or
// not, independently); zero for the other fabrics, whose queues' loads the
// settings alone do not give.
struct QueueArrivals {
  double Mean = 0;
  double Variance = 0;
};
QueueArrivals BusiestOutputArrivals(const StudySettings& settings, double load);
// The cycles over which that queue forgets how it started, from its
// arrivals (the relaxation time of the heavy-traffic approximation of a
// queue served a packet a cycle, 2 variance / (1 - mean)^2): near a packet
// a cycle it grows as the square of what is left, to 20,000 cycles at 0.99.
// Zero where it is not known or no queue builds.
std::uint64_t RelaxationCycles(const StudySettings& settings, double load);
// How many relaxation times a warm-up lasts where one is known: by then
// the queue's start no longer shows in its delays.
inline constexpr std::uint64_t kWarmupRelaxations = 3;

// How far a load point's figures can be trusted.
enum class Steadiness {
  Settled,     // every batch settled and the queues no longer grow: the intervals hold
  NotSettled,  // still not settled at the longest warm-up: the delays may be too low
  Unbounded,   // no steady state: a queue grows without bound
};

// What one offered load gives, over its batches.
struct LoadPointResult {
  double OfferedLoad = 0;
  double Throughput = 0;  // read out per output per cycle
  double ThroughputCi95 = 0;
  double Refused = 0;  // fraction of the offered arrivals
  double Dropped = 0;  // fraction of the offered arrivals
  double DelayMean = 0;
  double DelayCi95 = 0;
  double DelayP99 = 0;
  // Whether the point settled (State is Settled); when not, the delay
  // figures may be too low, by more than their interval.
  bool DelaySettled = true;
  Steadiness State = Steadiness::Settled;
  std::uint64_t Warmup = 0;        // the longest warm-up of its batches
  std::uint64_t StillInside = 0;   // packets inside at the end, over all batches
  std::uint64_t OldestInside = 0;  // the longest any of them had been there
  std::vector<double> Occupancy;   // per stage: fraction of its input contacts holding a packet
  double Patel = 0;                // unbuffered banyan of the same elements, uniform traffic
  double Crossbar = 0;             // an unbuffered N x N crossbar, uniform traffic
  Counters Total;                  // the batches' counters added up
};

// The warm-up a load point whose queues still grow starts again after: four
// times the longest it had, up to the longest allowed. A hint of growth is
// enough in the first round; after that only growth shown. None where the
// warm-up is not extended, nothing fills, or nothing was seen to.
std::optional<std::uint64_t> LongerWarmup(const StudySettings& settings, double load,
                                          const std::vector<Counters>& batches,
                                          std::uint32_t round);

// One batch of a load point as RunStudy runs it: its warm-up (extended as
// the settings allow), then its share of the measured cycles. `progress`,
// when given, counts the cycles done; `extra`, the cycles added by extended
// warm-ups.
// `round` picks fresh streams for a load point measured again.
Counters RunBatch(const StudySettings& settings, double load, std::uint32_t batch,
                  std::atomic<std::uint64_t>* progress = nullptr,
                  std::atomic<std::uint64_t>* extra = nullptr, std::uint32_t round = 0);
// What a load point's batches give together.
LoadPointResult Summarise(const StudySettings& settings, double load,
                          const std::vector<Counters>& batches);

// Runs every load point on `threads` threads and returns the results in the
// order of `loads`; they do not depend on the number of threads. `progress`,
// when given, counts the cycles done (warm-up included), and `extra` the
// cycles that extended warm-ups add to StudyCycles. Throws, after every
// thread has stopped, what the first failing batch threw: std::bad_alloc
// when the memory runs out.
std::vector<LoadPointResult> RunStudy(const StudySettings& settings,
                                      const std::vector<double>& loads, unsigned threads,
                                      std::atomic<std::uint64_t>* progress = nullptr,
                                      std::atomic<std::uint64_t>* extra = nullptr);
// The cycles RunStudy will run, warm-up included, for a progress bar (before
// any warm-up is extended).
std::uint64_t StudyCycles(const StudySettings& settings, std::size_t loadCount);

}  // namespace banyan::load
