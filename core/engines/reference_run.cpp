#include "core/engines/reference_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "core/fabrics/fabric_factory.h"
#include "core/fabrics/random123.h"

namespace banyan::load {
namespace {

using Philox = r123::Philox4x32;

// Independent streams of draws, one per use.
enum Stream : std::uint32_t { kArrivals = 0, kHotspot = 1, kShuffle = 2, kCoins = 3, kBursts = 4 };

// Scales a probability to the range of a 32-bit draw: 0.5 gives 2147483648. The result is 64 bits
// wide because probability 1 gives 2^32, which every 32-bit draw is below; probability 0 gives 0,
// which none is.
std::uint64_t Threshold(double probability) {
  return static_cast<std::uint64_t>(std::llround(probability * 4294967296.0));
}

constexpr std::uint64_t kTwoThirds = (std::uint64_t{1} << 33) / 3;

}  // namespace

LoadRun::LoadRun(const StudySettings& settings, double load, std::uint32_t batch)
    : settings_(settings),
      ports_(std::uint32_t{1} << PortBits(settings)),
      arrivalThreshold_(Threshold(load)),
      hotThreshold_(Threshold(settings.Pattern.HotFraction)),
      batch_(batch) {
  fabric_ = OwnedFabric(MakeFabric(settings));
  count_.Occupancy.assign(static_cast<std::size_t>(TransitStages(settings)), 0);
  if (settings.Pattern.Kind == TrafficKind::Permutation) permutation_.resize(ports_);
  if (settings.Pattern.Kind == TrafficKind::Bursty) {
    // An input sends a packet in every cycle of a burst, and a burst ends
    // after each with chance 1/L, so that it lasts L packets on average; an
    // idle input starts one with chance a. In the long run a share
    // a / (1/L + a (1 - 1/L)) of the cycles send, the load P for
    // a = P / (L - P (L - 1)).
    const double mean = settings.Pattern.BurstLength;
    burstEnd_ = Threshold(1.0 / mean);
    burstStart_ = Threshold(std::min(1.0, load / (mean - load * (mean - 1.0))));
    inBurst_.assign(ports_, 0);
    burstDestination_.assign(ports_, 0);
  }
}

// Takes the top bits of the word: with 3 port bits, 0xA0000000 >> 29 is output 5. There must be at
// least one port bit, as a shift by 32 is undefined.
std::uint32_t LoadRun::UniformDestination(std::uint32_t random) const {
  return random >> (32 - PortBits(settings_));
}

std::uint32_t LoadRun::OldestAge() const {
  return fabric_->OldestAge(cycle_);
}

std::uint64_t LoadRun::InNetwork() const {
  return fabric_->InNetwork();
}

std::uint64_t LoadRun::Dropped() const {
  return fabric_->Dropped();
}

const std::vector<std::uint64_t>& LoadRun::Occupied() const {
  return fabric_->Occupied();
}

bool LoadRun::Arrive(std::uint32_t input, std::uint32_t destination, std::uint32_t stamp) {
  ++count_.Offered;
  const Cell packet = MakeCell(destination, stamp, input);
  if (fabric_->Offer(input, packet)) {
    ++count_.Accepted;
    return true;
  }
  ++count_.Refused;
  return false;
}

// A port out of range returns false before anything is counted, so false does not always mean a
// counted refusal.
bool LoadRun::Place(std::uint32_t input, std::uint32_t destination) {
  if (input >= ports_ || destination >= ports_) return false;
  return Arrive(input, destination, PlacedStamp());
}

void LoadRun::Step() {
  Cycle(nullptr);
}

void LoadRun::Step(CycleObserver& observer) {
  Cycle(&observer);
}

// Must build its place word and stream exactly as the contention draw in Cycle does, or the
// forecast would differ from the word used. The stage sits above kMaxPortBits, so places below
// 2^kMaxPortBits never collide between stages.
std::uint32_t LoadRun::ComingDraw(int stage, std::uint32_t place) const {
  return Draw(cycle_, (static_cast<std::uint32_t>(stage) << kMaxPortBits) | place, kCoins)[0];
}

std::array<std::uint32_t, 4> LoadRun::Draw(std::uint32_t cycle, std::uint32_t place,
                                           std::uint32_t stream) const {
  const Philox philox;
  const Philox::key_type key = {{static_cast<std::uint32_t>(settings_.Seed),
                                 static_cast<std::uint32_t>(settings_.Seed >> 32)}};
  // The load enters as its arrival threshold, 2^32 p, halved to fit a word.
  const auto load = static_cast<std::uint32_t>(arrivalThreshold_ >> 1);
  // The last word packs batch and stream: batch 3 with kShuffle gives 3 * 16 + 2 = 50. Streams
  // must stay below 16, and batches below 2^28 to remain distinct.
  const Philox::ctr_type word =
      philox(Philox::ctr_type{{place, cycle, load, (batch_ << 4) | stream}}, key);
  return {word[0], word[1], word[2], word[3]};
}

void LoadRun::Cycle(CycleObserver* observer) {
  const auto draw = [&](std::uint32_t place, Stream stream) { return Draw(cycle_, place, stream); };

  const auto readOut = [&](std::uint32_t output, Cell packet) {
    if (observer != nullptr) observer->ReadOut(output, packet);
    const std::uint32_t delay = cycle_ - Stamp(packet);
    ++count_.ReadOut;
    count_.DelaySum += delay;
    if (count_.Delays.size() <= delay) count_.Delays.resize(delay + 1, 0);
    ++count_.Delays[delay];
  };
  const auto contention = [&](int stage, std::uint32_t place) {
    return draw((static_cast<std::uint32_t>(stage) << kMaxPortBits) | place, kCoins)[0];
  };
  struct Sink final : FabricSink {
    decltype(readOut)& out;
    decltype(contention)& random;
    CycleObserver* observer;
    Sink(decltype(readOut)& o, decltype(contention)& r, CycleObserver* e)
        : out(o), random(r), observer(e) {}
    void ReadOut(std::uint32_t output, Cell packet) override { out(output, packet); }
    std::uint32_t Draw(int stage, std::uint32_t place) override { return random(stage, place); }
    bool HearsElements() const override { return observer != nullptr; }
    void Element(int stage, std::uint32_t row, const ElementMoves& moves) override {
      observer->Element(stage, row, moves);
    }
    bool HearsMoves() const override { return observer != nullptr; }
    void Move(const PacketMove& move) override { observer->Move(move); }
  } sink(readOut, contention, observer);
  // The packets at each stage's inputs as the cycle begins: the last
  // cycle's arrivals, and any placed by hand since, among them.
  const std::vector<std::uint64_t>& occupied = Occupied();
  for (std::size_t s = 0; s < count_.Occupancy.size(); ++s) count_.Occupancy[s] += occupied[s];
  fabric_->RunCycle(sink);

  // A draw per pair of inputs: for each, one word decides the arrival and one
  // addresses it.
  const std::uint32_t ports = ports_;
  if (settings_.Pattern.Kind == TrafficKind::Permutation) {
    std::iota(permutation_.begin(), permutation_.end(), 0U);
    for (std::uint32_t i = ports - 1; i > 0; --i) {
      const std::uint32_t random = draw(i, kShuffle)[0];
      const auto j = static_cast<std::uint32_t>((std::uint64_t{random} * (i + 1)) >> 32);
      std::swap(permutation_[i], permutation_[j]);
    }
  }
  const TrafficKind kind = settings_.Pattern.Kind;
  for (std::uint32_t input = 0; input < ports; input += 2) {
    const std::array<std::uint32_t, 4> random = draw(input, kArrivals);
    const std::array<std::uint32_t, 4> hot =
        kind == TrafficKind::Hotspot || kind == TrafficKind::Unbalanced
            ? draw(input, kHotspot)
            : std::array<std::uint32_t, 4>{};
    for (std::size_t k = 0; k < 2; ++k) {  // a network has an even number of inputs
      const std::uint32_t from = input + static_cast<std::uint32_t>(k);
      if (kind == TrafficKind::Bursty) {
        // Its own stream: whether a burst starts (a new destination) and
        // whether it ends after this packet.
        const std::array<std::uint32_t, 4> burst = draw(from, kBursts);
        if (inBurst_[from] == 0) {
          if (burst[0] >= burstStart_) continue;
          inBurst_[from] = 1;
          burstDestination_[from] = UniformDestination(burst[1]);
        }
        Arrive(from, burstDestination_[from], cycle_);
        if (burst[2] < burstEnd_) inBurst_[from] = 0;
        continue;
      }
      if (random[2 * k] >= arrivalThreshold_) continue;
      std::uint32_t destination = 0;
      switch (kind) {
        case TrafficKind::Uniform:
          destination = UniformDestination(random[2 * k + 1]);
          break;
        case TrafficKind::Permutation:
          destination = permutation_[input + k];
          break;
        case TrafficKind::Hotspot:
          destination = hot[k] < hotThreshold_ ? settings_.Pattern.HotOutput
                                               : UniformDestination(random[2 * k + 1]);
          break;
        case TrafficKind::Identity:
        case TrafficKind::Reversal:
        case TrafficKind::Shuffle:
          destination = FixedDestination(settings_, from);
          break;
        case TrafficKind::Diagonal:
          // Two thirds to its own output, one to the next.
          destination = random[2 * k + 1] < kTwoThirds ? from : (from + 1) & (ports - 1);
          break;
        case TrafficKind::Unbalanced:
          destination = hot[k] < hotThreshold_ ? from : UniformDestination(random[2 * k + 1]);
          break;
        case TrafficKind::Bursty:
          break;  // above
      }
      Arrive(input + static_cast<std::uint32_t>(k), destination, cycle_);
    }
  }

  count_.Dropped = Dropped() - droppedBefore_;
  count_.ForbiddenConflicts = fabric_->ForbiddenConflicts() - conflictsBefore_;
  count_.InFlightAtEnd = InNetwork();
  ++cyclesRun_;
  ++cycle_;
  ++count_.Cycles;
}

void LoadRun::StartMeasuring() {
  // Clearing the counters also empties Occupancy, whose size bounds the loop in Cycle, so it is
  // sized again below. cycle_ is left alone, since stamps in flight and coming draws depend on it.
  count_ = Counters{};
  droppedBefore_ = Dropped();
  conflictsBefore_ = fabric_->ForbiddenConflicts();
  count_.InFlightAtStart = InNetwork();
  count_.InFlightAtEnd = count_.InFlightAtStart;
  count_.Warmup = cyclesRun_;
  count_.Occupancy.assign(static_cast<std::size_t>(TransitStages(settings_)), 0);
}

}  // namespace banyan::load
