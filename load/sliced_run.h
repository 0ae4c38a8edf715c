#pragma once

#include <cstdint>

#include "load/load_study.h"
#include "load/sliced_network.h"
#include "load/word_stream.h"

namespace banyan::load {

// Whether the sliced network can run these settings: the banyan of two-by-two
// elements with single contacts under uniform traffic, either buffer mode
// and either priority.
bool SlicedEngineApplies(const StudySettings& settings);

// One batch of a load point on the sliced network, as LoadRun is on the
// reference one. Its arrivals are drawn as whole words from the batch's own
// WordStream: a Bernoulli mask per word of inputs and random bits for the
// destinations, so the results do not depend on threads or on a load's
// place in a sweep. The stream is its own: the same seed gives other packets
// than the reference engine's, with the same statistics.
class SlicedRun {
 public:
  SlicedRun(const StudySettings& settings, double load, std::uint32_t batch,
            CpuLevel cpu = BestCpuLevel());

  void Step();
  void StartMeasuring();
  const Counters& Count() const { return count_; }
  // How long the oldest packet inside has waited, as LoadRun's.
  std::uint32_t OldestAge() const { return network_.OldestAge(cycle_); }
  const SlicedNetwork& Network() const { return network_; }

 private:
  void Draw();
  void DrawArrivals();

  StudySettings settings_;
  SlicedNetwork network_;
  SlicedNetwork::Draws draws_;
  std::uint64_t numerator_;  // the load as a fraction of 2^32; 2^32 is every cycle
  std::uint32_t loadKey_;
  WordStream stream_;
  std::vector<std::uint64_t> random_;  // the words the arrival masks are made of
  std::uint32_t cycle_ = 0;
  std::uint64_t cyclesRun_ = 0;
  Counters count_;
};

}  // namespace banyan::load
