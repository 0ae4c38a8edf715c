/*
 * Runs one batch of a load point on the sliced network, with the arrivals, destinations and coins
 * drawn as whole words of random bits. Each Step draws, runs one network cycle and adds its counts
 * to the running ones. StartMeasuring clears the counts after the warm-up but leaves the network,
 * the stream and the clock as they are. The order of the draws is part of the result: changing it
 * gives other packets for the same seed.
 */
#include "load/sliced_run.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace banyan::load {

bool SlicedEngineApplies(const StudySettings& settings) {
  return settings.Pattern.Kind == TrafficKind::Uniform && RunsOnBanyanNetwork(settings) &&
         settings.Stages >= 1 && settings.Stages <= kMaxStages;
}

// The members are initialised in the order of their declaration: the load's numerator, the key
// from it, the stream from the key. Load 0.5 gives 2147483648. The key is half the numerator
// because full load, 2^32, would not fit in 32 bits.
SlicedRun::SlicedRun(const StudySettings& settings, double load, std::uint32_t batch, CpuLevel cpu)
    : settings_(settings),
      network_(settings.Stages, settings.Buffer, settings.Priority, cpu),
      draws_(network_.MakeDraws()),
      numerator_(static_cast<std::uint64_t>(std::llround(load * 4294967296.0))),
      loadKey_(static_cast<std::uint32_t>(numerator_ >> 1)),
      stream_(settings.Seed, loadKey_, batch, cpu) {
  count_.Occupancy.assign(static_cast<std::size_t>(settings.Stages), 0);
}

// Words of inputs, each bit set with probability numerator / 2^32: from the
// lowest set bit of the numerator up, a random word and-ed in for a 0 and
// or-ed in for a 1.
void SlicedRun::DrawArrivals() {
  std::vector<std::uint64_t>& masks = draws_.arrive;
  // Full load would become 0 when cut to 32 bits below, and 0 has no lowest set bit to start from.
  if (numerator_ >= (std::uint64_t{1} << 32) || numerator_ == 0) {
    std::fill(masks.begin(), masks.end(), numerator_ == 0 ? 0 : ~std::uint64_t{0});
    return;
  }
  const auto numerator = static_cast<std::uint32_t>(numerator_);
  const int lowest = std::countr_zero(numerator);
  // Random words needed per mask: one at load 0.5, at most 32.
  const auto depth = static_cast<std::size_t>(32 - lowest);
  random_.resize(masks.size() * depth);
  stream_.Fill(random_.data(), random_.size());
  for (std::size_t i = 0; i < masks.size(); ++i) {
    const std::uint64_t* const r = random_.data() + i * depth;
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < depth; ++k) {
      // Or-ing takes a probability p to (1 + p) / 2, and-ing takes it to p / 2. Load 0.625 has the
      // top bits 101: from the lowest up, 1/2, then 1/4, then 5/8.
      mask = ((numerator >> (static_cast<std::size_t>(lowest) + k)) & 1U) != 0 ? (mask | r[k])
                                                                               : (mask & r[k]);
    }
    masks[i] = mask;
  }
}

void SlicedRun::Draw() {
  DrawArrivals();
  stream_.Fill(draws_.destination.data(), draws_.destination.size());
  if (settings_.Priority == Contention::Random) {
    stream_.Fill(draws_.coins.data(), draws_.coins.size());
  }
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
  // Goes one past the last stage.
  for (int stage = 1; stage <= settings_.Stages + 1; ++stage) inNetwork += network_.At(stage);
  count_.InFlightAtEnd = inNetwork;  // the counts of the cycle just run
}

void SlicedRun::StartMeasuring() {
  // Kept before the reset: the packets still inside at the end of the warm-up are the starting
  // stock of the measurement.
  const std::uint64_t inNetwork = count_.InFlightAtEnd;
  count_ = Counters{};
  count_.InFlightAtStart = inNetwork;
  count_.InFlightAtEnd = inNetwork;
  count_.Warmup = cyclesRun_;
  count_.Occupancy.assign(static_cast<std::size_t>(settings_.Stages), 0);
}

}  // namespace banyan::load
