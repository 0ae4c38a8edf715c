/*
 * Drives the bit-sliced network with counter-based random draws and sums what each cycle counts. A
 * draw depends only on seed, load, batch, cycle, position and stream, so no generator state passes
 * between cycles. Step draws first, runs the network on those draws, then advances the cycle
 * number. StartMeasuring swaps in fresh counters after the warm-up while the packets stay in the
 * network.
 */
#include "model/sliced_run.h"

#include <Random123/philox.h>

#include <bit>
#include <cmath>

namespace banyan::load {
namespace {

// Four 64-bit words per call: whole words of draws at the fewest rounds per bit.
using Philox = r123::Philox4x64;

// The sliced engine's own streams, apart from the reference engine's.
enum SlicedStream : std::uint32_t { kMasks = 8, kDestinations = 9, kCoinWords = 10 };

}  // namespace

bool SlicedEngineApplies(const StudySettings& settings) {
  return settings.Pattern.Kind == TrafficKind::Uniform && settings.Stages >= 1 &&
         settings.Stages <= kMaxStages;
}

// Load 0.5 gives the numerator 2147483648; load 1 gives 2^32, which needs 33 bits, so the key
// takes half of it to fit 32.
SlicedRun::SlicedRun(const StudySettings& settings, double load, std::uint32_t batch)
    : settings_(settings),
      network_(settings.Stages, settings.Buffer, settings.Priority),
      draws_(network_.MakeDraws()),
      numerator_(static_cast<std::uint64_t>(std::llround(load * 4294967296.0))),
      loadKey_(static_cast<std::uint32_t>(numerator_ >> 1)),
      batch_(batch) {
  // The network adds to as many stages as this vector has entries, so it must be sized before the
  // first cycle.
  count_.Occupancy.assign(static_cast<std::size_t>(settings.Stages), 0);
}

// A word of inputs, each bit set with probability numerator / 2^32: from the
// lowest set bit of the numerator up, a random word and-ed in for a 0 and
// or-ed in for a 1.
std::uint64_t SlicedRun::BernoulliWord(std::uint32_t place) {
  // A full load would be cut to 0 by the 32-bit cast below.
  if (numerator_ >= (std::uint64_t{1} << 32)) return ~std::uint64_t{0};
  if (numerator_ == 0) return 0;
  const Philox philox;
  const Philox::key_type key = {{settings_.Seed, 0}};
  const auto numerator = static_cast<std::uint32_t>(numerator_);
  std::uint64_t mask = 0;
  Philox::ctr_type random{};
  std::size_t unused = 0;
  // For 0.75 (bits 30 and 31 set), the first or gives 1/2 and the second 3/4.
  for (int k = std::countr_zero(numerator); k < 32; ++k) {
    if (unused == 0) {
      // The round stays below bit 16 and the stream below bit 4, so the packed fields cannot
      // overlap.
      random = philox(Philox::ctr_type{{place, cycle_, loadKey_,
                                        (std::uint64_t{batch_} << 16) |
                                            (static_cast<std::uint64_t>(k) << 4) | kMasks}},
                      key);
      unused = 4;
    }
    const std::uint64_t r = random[--unused];
    mask = ((numerator >> k) & 1U) != 0 ? (mask | r) : (mask & r);
  }
  return mask;
}

void SlicedRun::Draw() {
  const Philox philox;
  const Philox::key_type key = {{settings_.Seed, 0}};
  const auto words = static_cast<std::uint32_t>(network_.Words());
  for (std::uint32_t i = 0; i < 2 * words; ++i) draws_.arrive[i] = BernoulliWord(i);
  const auto fill = [&](std::vector<std::uint64_t>& target, SlicedStream stream) {
    for (std::size_t i = 0; i < target.size(); i += 4) {
      const Philox::ctr_type r = philox(
          Philox::ctr_type{{i, cycle_, loadKey_, (std::uint64_t{batch_} << 16) | stream}}, key);
      for (std::size_t j = 0; j < 4 && i + j < target.size(); ++j) target[i + j] = r[j];
    }
  };
  fill(draws_.destination, kDestinations);
  if (settings_.Priority == Contention::Random) fill(draws_.coins, kCoinWords);
}

void SlicedRun::Step() {
  Draw();
  SlicedNetwork::CycleCount cycle;
  network_.Cycle(cycle_, draws_, cycle, count_.Delays, count_.Occupancy);
  count_.Offered += cycle.Offered;
  count_.Accepted += cycle.Accepted;
  count_.Refused += cycle.Refused;
  count_.Dropped += cycle.Dropped;
  count_.ReadOut += cycle.ReadOut;
  count_.DelaySum += cycle.DelaySum;
  ++cycle_;
  ++cyclesRun_;
  ++count_.Cycles;
  std::uint64_t inNetwork = 0;
  // Stages + 1 takes in packets waiting at the outputs.
  for (int stage = 1; stage <= settings_.Stages + 1; ++stage) inNetwork += network_.At(stage);
  count_.InFlightAtEnd = inNetwork;  // the counts of the cycle just run
}

void SlicedRun::StartMeasuring() {
  // Kept across the reset, so that start plus accepted equals read out, dropped and end.
  const std::uint64_t inNetwork = count_.InFlightAtEnd;
  count_ = Counters{};
  count_.InFlightAtStart = inNetwork;
  count_.InFlightAtEnd = inNetwork;
  count_.Warmup = cyclesRun_;
  count_.Occupancy.assign(static_cast<std::size_t>(settings_.Stages), 0);
}

}  // namespace banyan::load
