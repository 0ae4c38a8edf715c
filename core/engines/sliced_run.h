#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engines/counters.h"
#include "core/engines/cpu_builds.h"
#include "core/engines/sliced_network.h"
#include "core/engines/word_stream.h"
#include "core/fabrics/study_settings.h"

namespace banyan::load {

// Why the sliced network cannot run these settings, or empty where it can:
// any wiring of two-by-two elements with single contacts or none, either
// priority, under every traffic pattern.
std::string SlicedEngineRefusal(const StudySettings& settings);
inline bool SlicedEngineApplies(const StudySettings& settings) {
  return SlicedEngineRefusal(settings).empty();
}
// The copies of a network of `stages` stages the fast engine runs side by
// side in a batch of `cycles` cycles: enough for 256 elements a stage (four
// words), one from 9 stages up, and no more than leave each copy 1,024
// cycles to count, so that every copy sees the waits a single run would.
inline constexpr std::uint64_t kLeastCopyCycles = 1024;
std::uint32_t PackedCopies(int stages, std::uint64_t cycles);
// The most bytes one batch of these settings holds on the sliced engine.
std::uint64_t SlicedRunBytes(const StudySettings& settings);
// The engine that runs a batch of these settings: the sliced one when it is
// asked for and applies, the reference one otherwise.
Engine EngineFor(const StudySettings& settings);

// One batch of a load point on the sliced network, as LoadRun is on the
// reference one. Its arrivals are drawn as whole words from the batch's own
// WordStream: a Bernoulli mask per word of inputs and random bits for the
// destinations, so the results do not depend on threads or on a load's
// place in a sweep. The stream is its own: the same seed gives other packets
// than the reference engine's, with the same statistics. The traffic is
// built in words too: a hot spot as a second mask that sets the
// destinations it covers to the hot output, a fixed permutation as destination
// planes laid down once, and the random permutation of each cycle shuffled
// in the storage order of the inputs, which is uniform whatever that order.
class SlicedRun {
 public:
  SlicedRun(const StudySettings& settings, double load, std::uint32_t batch,
            CpuLevel cpu = BestCpuLevel());

  void Step();
  void StartMeasuring();
  const Counters& Count() const { return count_; }
  // Copies of a small network run side by side, each on arrivals of its own,
  // so that together they fill the words: a step is a cycle of each.
  std::uint32_t Copies() const { return network_.Copies(); }
  // How long the oldest packet inside has waited, as LoadRun's.
  std::uint32_t OldestAge() const { return network_.OldestAge(cycle_); }
  const SlicedNetwork& Network() const { return network_; }
  // The arrivals and destinations of the cycle just run, in storage order.
  const SlicedNetwork::Draws& LastDraws() const { return draws_; }

 private:
  void Draw();
  // Words each bit of which is set with probability numerator / 2^32.
  void DrawMasks(std::uint64_t numerator, std::vector<std::uint64_t>& masks);
  void DrawPermutation();

  StudySettings settings_;
  SlicedNetwork network_;
  SlicedNetwork::Draws draws_;
  std::uint64_t numerator_;                 // the load as a fraction of 2^32; 2^32 is every cycle
  std::uint64_t hotNumerator_;              // the hot spot's share, likewise
  std::vector<std::uint64_t> hot_;          // [side][word], as the arrivals
  std::vector<std::uint32_t> permutation_;  // destinations by stored contact, 2 * row + side
  std::uint32_t loadKey_;
  WordStream stream_;
  std::vector<std::uint64_t> random_;  // the words the arrival masks are made of
  std::uint32_t cycle_ = 0;
  std::uint64_t cyclesRun_ = 0;
  Counters count_;
};

}  // namespace banyan::load
