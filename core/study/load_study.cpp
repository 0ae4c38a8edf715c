#include "core/study/load_study.h"

#include "core/engines/sliced_run.h"
#include "core/fabrics/batcher_banyan.h"
#include "core/fabrics/crossbar.h"
#include "core/fabrics/delta_network.h"

#include "core/engines/random123.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

namespace banyan::load {
namespace {

using Philox = r123::Philox4x32;

// Independent streams of draws, one per use.
enum Stream : std::uint32_t { kArrivals = 0, kHotspot = 1, kShuffle = 2, kCoins = 3 };

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Threshold(double probability) {
  return static_cast<std::uint64_t>(std::llround(probability * 4294967296.0));
}

// Two-sided 95% quantiles of Student's t for 1..9 degrees of freedom: the
// batch means of at most ten batches.
double StudentT95(std::size_t degrees) {
  constexpr std::array<double, 9> kQuantiles = {12.706, 4.303, 3.182, 2.776, 2.571,
                                                2.447,  2.365, 2.306, 2.262};
  return kQuantiles.at(degrees - 1);
}

void Merge(Counters& into, const Counters& from) {
  into.Cycles += from.Cycles;
  into.Copies = from.Copies;  // the same for every batch of a load point
  into.Offered += from.Offered;
  into.Refused += from.Refused;
  into.Accepted += from.Accepted;
  into.Dropped += from.Dropped;
  into.ForbiddenConflicts += from.ForbiddenConflicts;
  into.ReadOut += from.ReadOut;
  into.DelaySum += from.DelaySum;
  if (into.Delays.size() < from.Delays.size()) into.Delays.resize(from.Delays.size(), 0);
  for (std::size_t d = 0; d < from.Delays.size(); ++d) into.Delays[d] += from.Delays[d];
  if (into.Occupancy.size() < from.Occupancy.size()) {
    into.Occupancy.resize(from.Occupancy.size(), 0);
  }
  for (std::size_t s = 0; s < from.Occupancy.size(); ++s) into.Occupancy[s] += from.Occupancy[s];
  into.InFlightAtStart += from.InFlightAtStart;
  into.InFlightAtEnd += from.InFlightAtEnd;
  into.Warmup = std::max(into.Warmup, from.Warmup);
  into.OldestInside = std::max(into.OldestInside, from.OldestInside);
  into.InsideEarly += from.InsideEarly;
  into.InsideLate += from.InsideLate;
}

// One-sided quantiles of Student's t for 1..9 degrees of freedom, at 90%
// and 99%.
double StudentTOneSided(std::size_t degrees, Evidence evidence) {
  constexpr std::array<double, 9> kAt90 = {3.078, 1.886, 1.638, 1.533, 1.476,
                                           1.440, 1.415, 1.397, 1.383};
  constexpr std::array<double, 9> kAt99 = {31.821, 6.965, 4.541, 3.747, 3.365,
                                           3.143,  2.998, 2.896, 2.821};
  return (evidence == Evidence::Suspected ? kAt90 : kAt99).at(degrees - 1);
}

double Percentile99(const std::vector<std::uint64_t>& delays, std::uint64_t total) {
  if (total == 0) return kNaN;
  const auto needed = static_cast<std::uint64_t>(std::ceil(0.99 * static_cast<double>(total)));
  std::uint64_t seen = 0;
  for (std::size_t d = 0; d < delays.size(); ++d) {
    seen += delays[d];
    if (seen >= needed) return static_cast<double>(d);
  }
  return static_cast<double>(delays.size() - 1);
}

}  // namespace

std::uint64_t BatchCycles(std::uint64_t cycles, std::uint32_t batch) {
  const std::uint32_t batches = BatchCount(cycles);
  return cycles / batches + (batch < cycles % batches ? 1 : 0);
}

namespace {

template <typename Run>
Counters RunBatchOn(const StudySettings& settings, double load, std::uint32_t batch,
                    std::uint32_t round, std::atomic<std::uint64_t>* progress,
                    std::atomic<std::uint64_t>* extra) {
  // Each round of a load point draws afresh: its batches' streams follow
  // the earlier rounds' ones.
  Run run(settings, load, batch + round * BatchCount(settings.Cycles));
  constexpr std::uint64_t kReportEvery = 1024;
  std::uint64_t unreported = 0;
  std::uint64_t ranCycles = 0;
  std::uint64_t inside[2] = {0, 0};  // over the early and the late half of the counting
  std::uint64_t countFrom = 0;
  std::uint64_t halfway = 0;
  const std::uint64_t cycles = BatchCycles(settings.Cycles, batch);
  // A step of a run of copies side by side counts a cycle of each: the batch
  // measures its cycles over the copies, rounded up, and the progress counts
  // a measured step as the copies' cycles (the last one as what is left).
  const std::uint64_t copies = run.Copies();
  const std::uint64_t steps = (cycles + copies - 1) / copies;
  const auto runTo = [&](std::uint64_t target) {
    for (; ranCycles < target; ++ranCycles) {
      run.Step();
      std::uint64_t weight = 1;
      if (ranCycles >= countFrom) {
        inside[ranCycles < halfway ? 0 : 1] += run.Count().InFlightAtEnd;
        weight = ranCycles + 1 == countFrom + steps ? cycles - (steps - 1) * copies : copies;
      }
      unreported += weight;
      if (progress != nullptr && unreported >= kReportEvery) {
        progress->fetch_add(unreported, std::memory_order_relaxed);
        unreported = 0;
      }
    }
  };
  const bool extend = settings.ExtendWarmup && !HasNoSteadyState(settings, load);
  std::uint64_t warmup = settings.Warmup;
  Counters counted;
  for (;;) {
    runTo(warmup);
    run.StartMeasuring();
    inside[0] = inside[1] = 0;
    countFrom = warmup;
    halfway = warmup + steps / 2;
    runTo(warmup + steps);
    counted = run.Count();
    counted.OldestInside = run.OldestAge();
    counted.InsideEarly = inside[0];
    counted.InsideLate = inside[1];
    if (!extend || WarmedUp(counted, TransitStages(settings)) || warmup >= settings.MaxWarmup) {
      break;
    }
    // The measured cycles become part of a warm-up twice as long, and the
    // batch is measured again after it.
    const std::uint64_t next =
        std::max(std::min(2 * std::max<std::uint64_t>(warmup, 1), settings.MaxWarmup), ranCycles);
    if (extra != nullptr) extra->fetch_add(next + cycles - ranCycles, std::memory_order_relaxed);
    warmup = next;
  }
  if (progress != nullptr) progress->fetch_add(unreported, std::memory_order_relaxed);
  return counted;
}

}  // namespace

Counters RunBatch(const StudySettings& settings, double load, std::uint32_t batch,
                  std::atomic<std::uint64_t>* progress, std::atomic<std::uint64_t>* extra,
                  std::uint32_t round) {
  if (EngineFor(settings) == Engine::Fast) {
    return RunBatchOn<SlicedRun>(settings, load, batch, round, progress, extra);
  }
  return RunBatchOn<LoadRun>(settings, load, batch, round, progress, extra);
}

LoadPointResult Summarise(const StudySettings& settings, double load,
                          const std::vector<Counters>& batches) {
  LoadPointResult result;
  result.OfferedLoad = load;
  const double ports = std::ldexp(1.0, PortBits(settings));
  Counters total;
  std::vector<double> throughputs;
  std::vector<double> delays;
  for (const Counters& batch : batches) {
    Merge(total, batch);
    throughputs.push_back(static_cast<double>(batch.ReadOut) /
                          (ports * static_cast<double>(batch.Copies * batch.Cycles)));
    if (batch.ReadOut > 0) {
      delays.push_back(static_cast<double>(batch.DelaySum) / static_cast<double>(batch.ReadOut));
    }
  }
  // Port-cycles over every copy: the copies count as more ports.
  const auto cycles = static_cast<double>(total.Copies * total.Cycles);
  result.Throughput = static_cast<double>(total.ReadOut) / (ports * cycles);
  result.ThroughputCi95 = MeanInterval(throughputs).HalfWidth;
  const auto offered = static_cast<double>(total.Offered);
  result.Refused = total.Offered > 0 ? static_cast<double>(total.Refused) / offered : 0.0;
  result.Dropped = total.Offered > 0 ? static_cast<double>(total.Dropped) / offered : 0.0;
  result.DelayMean = total.ReadOut > 0
                         ? static_cast<double>(total.DelaySum) / static_cast<double>(total.ReadOut)
                         : kNaN;
  result.DelayCi95 = MeanInterval(delays).HalfWidth;
  result.DelayP99 = Percentile99(total.Delays, total.ReadOut);
  const bool settled = std::all_of(batches.begin(), batches.end(),
                                   [&](const Counters& batch) {
                                     return WarmedUp(batch, TransitStages(settings));
                                   }) &&
                       CountedLongEnough(total, TransitStages(settings));
  if (HasNoSteadyState(settings, load)) {
    // The figures depend on how long the run went on: no interval holds,
    // and no mean delay means anything.
    result.State = Steadiness::Unbounded;
    result.ThroughputCi95 = kNaN;
    result.DelayMean = kNaN;
    result.DelayCi95 = kNaN;
    result.DelayP99 = kNaN;
  } else if (!settled || (HoldsQueues(settings) && StillFilling(batches, Evidence::Shown))) {
    result.State = Steadiness::NotSettled;
  }
  result.DelaySettled = result.State == Steadiness::Settled;
  result.Warmup = total.Warmup;
  result.StillInside = total.InFlightAtEnd;
  result.OldestInside = total.OldestInside;
  for (std::uint64_t sum : total.Occupancy) {
    result.Occupancy.push_back(static_cast<double>(sum) / (ports * cycles));
  }
  result.Patel = PatelThroughput(settings.Stages, load, settings.Radix);
  result.Crossbar = CrossbarThroughput(settings.Stages, load, settings.Radix);
  result.Total = std::move(total);
  return result;
}

int PortBits(const StudySettings& settings) {
  return settings.Stages * std::countr_zero(static_cast<unsigned>(settings.Radix));
}

bool RunsOnBanyanNetwork(const StudySettings& settings) {
  return settings.Fabric == FabricKind::Banyan && settings.Radix == 2 &&
         settings.Wires == Wiring::Banyan && settings.Depth <= 1;
}

int TransitStages(const StudySettings& settings) {
  return settings.Fabric == FabricKind::Banyan ? settings.Stages : 1;
}

std::unique_ptr<SwitchFabric> MakeFabric(const StudySettings& settings) {
  const std::uint32_t ports = std::uint32_t{1} << PortBits(settings);
  const int depth = settings.Depth;
  if (RunsOnBanyanNetwork(settings)) {
    return std::make_unique<BanyanNetwork>(settings.Stages, BufferMode(settings),
                                           settings.Priority);
  }
  switch (settings.Fabric) {
    case FabricKind::Banyan:
      return std::make_unique<DeltaNetwork>(settings.Radix, settings.Stages, depth, settings.Wires,
                                            settings.Priority);
    case FabricKind::Crossbar:
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::None, 0, settings.Priority);
    case FabricKind::CrossbarInput:
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::Input, std::max(depth, 1),
                                        settings.Priority);
    case FabricKind::CrossbarOutput:
      return std::make_unique<Crossbar>(ports, Crossbar::Queues::Output, 0, settings.Priority);
    case FabricKind::BatcherBanyan:
      return std::make_unique<BatcherBanyan>(settings.Radix, settings.Stages, depth,
                                             settings.Priority);
  }
  return nullptr;
}

LoadRun::LoadRun(const StudySettings& settings, double load, std::uint32_t batch)
    : settings_(settings),
      ports_(std::uint32_t{1} << PortBits(settings)),
      arrivalThreshold_(Threshold(load)),
      hotThreshold_(Threshold(settings.Pattern.HotFraction)),
      batch_(batch) {
  fabric_ = MakeFabric(settings);
  count_.Occupancy.assign(static_cast<std::size_t>(TransitStages(settings)), 0);
  if (settings.Pattern.Kind == TrafficKind::Permutation) permutation_.resize(ports_);
}

std::uint32_t LoadRun::UniformDestination(std::uint32_t random) const {
  return random >> (32 - PortBits(settings_));
}

std::uint32_t FixedDestination(const StudySettings& settings, std::uint32_t input) {
  const int bits = std::countr_zero(static_cast<unsigned>(settings.Radix));
  const std::uint32_t digitMask = static_cast<std::uint32_t>(settings.Radix) - 1;
  const int width = PortBits(settings);
  const std::uint32_t ports = std::uint32_t{1} << width;
  switch (settings.Pattern.Kind) {
    case TrafficKind::Reversal: {
      std::uint32_t reversed = 0;
      for (int d = 0; d < settings.Stages; ++d) {
        reversed = (reversed << bits) | ((input >> (bits * d)) & digitMask);
      }
      return reversed;
    }
    case TrafficKind::Shuffle:
      return width <= bits ? input : (((input << bits) | (input >> (width - bits))) & (ports - 1));
    default:
      return input;
  }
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
  for (std::uint32_t input = 0; input < ports; input += 2) {
    const std::array<std::uint32_t, 4> random = draw(input, kArrivals);
    const std::array<std::uint32_t, 4> hot = settings_.Pattern.Kind == TrafficKind::Hotspot
                                                 ? draw(input, kHotspot)
                                                 : std::array<std::uint32_t, 4>{};
    for (std::size_t k = 0; k < 2; ++k) {  // a network has an even number of inputs
      if (random[2 * k] >= arrivalThreshold_) continue;
      std::uint32_t destination = 0;
      switch (settings_.Pattern.Kind) {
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
          destination = FixedDestination(settings_, input + static_cast<std::uint32_t>(k));
          break;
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
  const std::vector<std::uint64_t>& occupied = Occupied();
  for (std::size_t s = 0; s < count_.Occupancy.size(); ++s) count_.Occupancy[s] += occupied[s];
}

void LoadRun::StartMeasuring() {
  count_ = Counters{};
  droppedBefore_ = Dropped();
  conflictsBefore_ = fabric_->ForbiddenConflicts();
  count_.InFlightAtStart = InNetwork();
  count_.InFlightAtEnd = count_.InFlightAtStart;
  count_.Warmup = cyclesRun_;
  count_.Occupancy.assign(static_cast<std::size_t>(TransitStages(settings_)), 0);
}

MeanAndHalfWidth MeanInterval(const std::vector<double>& values) {
  MeanAndHalfWidth result{kNaN, kNaN};
  if (values.empty()) return result;
  const auto n = static_cast<double>(values.size());
  result.Mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  if (values.size() < 2) return result;
  double squares = 0;
  for (double v : values) squares += (v - result.Mean) * (v - result.Mean);
  result.HalfWidth = StudentT95(values.size() - 1) * std::sqrt(squares / (n - 1) / n);
  return result;
}

namespace {
// Whether every wait the run met, read out or still inside, lies within
// `span` twice over (or is a bare transit).
bool WaitsWithin(const Counters& counted, int transitStages, std::uint64_t span) {
  const auto fewest = static_cast<std::uint64_t>(transitStages) + 1;
  const auto seen = [&](std::uint64_t wait) { return wait <= fewest || 2 * wait <= span; };
  const std::uint64_t longest = counted.Delays.empty() ? 0 : counted.Delays.size() - 1;
  return (counted.ReadOut == 0 || seen(longest)) && seen(counted.OldestInside);
}
}  // namespace

bool WarmedUp(const Counters& counted, int transitStages) {
  return WaitsWithin(counted, transitStages, counted.Warmup);
}

bool CountedLongEnough(const Counters& total, int transitStages) {
  return WaitsWithin(total, transitStages, total.Cycles);
}

bool StillFilling(const std::vector<Counters>& batches, Evidence evidence) {
  // Two views of the same growth: the mean occupancy of the late half of the
  // counting against the early half's, and the packets gained from its first
  // cycle to its last, which is exactly what a filling network keeps from
  // the read-outs and so from the throughput.
  std::vector<double> halves;
  std::vector<double> gained;
  for (const Counters& batch : batches) {
    const std::uint64_t early = batch.Cycles / 2;
    const std::uint64_t late = batch.Cycles - early;
    if (early == 0) continue;
    halves.push_back(static_cast<double>(batch.InsideLate) / static_cast<double>(late) -
                     static_cast<double>(batch.InsideEarly) / static_cast<double>(early));
    gained.push_back(static_cast<double>(batch.InFlightAtEnd) -
                     static_cast<double>(batch.InFlightAtStart));
  }
  if (halves.size() < 2) return false;
  const double t = StudentTOneSided(halves.size() - 1, evidence);
  const auto grows = [t](const std::vector<double>& values) {
    const auto n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return mean > 0 && mean > t * std::sqrt(squares / (n - 1) / n);
  };
  return grows(halves) || grows(gained);
}

bool HoldsQueues(const StudySettings& settings) {
  return settings.Depth > 0 || settings.Fabric == FabricKind::CrossbarOutput;
}

bool HasNoSteadyState(const StudySettings& settings, double load) {
  if (settings.Fabric != FabricKind::CrossbarOutput) return false;
  const double ports = std::ldexp(1.0, PortBits(settings));
  switch (settings.Pattern.Kind) {
    case TrafficKind::Uniform:
      return load >= 1.0;
    case TrafficKind::Hotspot: {
      // The hot output takes the hot fraction of every input's packets and
      // its share of the rest.
      const double hot = settings.Pattern.HotFraction;
      return load * (hot * ports + (1.0 - hot)) >= 1.0;
    }
    default:
      // One input a destination: at most one packet a cycle for each output.
      return false;
  }
}

std::uint64_t RunBytes(const StudySettings& settings) {
  const std::uint64_t ports = std::uint64_t{1} << PortBits(settings);
  const auto levels = static_cast<std::uint64_t>(settings.Stages) + 1;
  const auto held = static_cast<std::uint64_t>(std::max(settings.Depth, 1));
  // The delay histogram grows with the longest wait (a few pages).
  constexpr std::uint64_t kHistogram = std::uint64_t{1} << 20;
  if (RunsOnBanyanNetwork(settings)) {
    // The contacts of every level and a priority byte per element.
    return levels * ports * sizeof(Cell) + static_cast<std::uint64_t>(settings.Stages) * ports / 2 +
           kHistogram;
  }
  switch (settings.Fabric) {
    case FabricKind::Banyan:
      // A FIFO at every contact, with its head and count, and the pointers.
      return levels * ports * (held * sizeof(Cell) + 2) + levels * ports + kHistogram;
    case FabricKind::CrossbarOutput:
      // The queues, which under full load grow to some dozens of packets.
      return ports * (64 * sizeof(Cell) + 64) + kHistogram;
    default:
      // A FIFO at every input, the outputs and the arbiters' lists.
      return ports * (held * sizeof(Cell) + 2 + sizeof(Cell) + 5 * sizeof(std::uint32_t)) +
             kHistogram;
  }
}

double PatelThroughput(int stages, double load, int radix) {
  double q = load;
  for (int s = 0; s < stages; ++s) {
    // Every one of an element's k outputs stays idle when none of its k
    // inputs asks for it.
    const double idle = 1.0 - q / radix;
    double none = idle;
    for (int j = 1; j < radix; ++j) none *= idle;
    q = 1.0 - none;
  }
  return q;
}

double CrossbarThroughput(int stages, double load, int radix) {
  const double ports = std::pow(static_cast<double>(radix), stages);
  return 1.0 - std::pow(1.0 - load / ports, ports);
}

std::uint32_t BatchCount(std::uint64_t cycles) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(cycles, 10));
}

std::uint64_t StudyCycles(const StudySettings& settings, std::size_t loadCount) {
  return loadCount * (BatchCount(settings.Cycles) * settings.Warmup + settings.Cycles);
}

std::vector<LoadPointResult> RunStudy(const StudySettings& settings,
                                      const std::vector<double>& loads, unsigned threads,
                                      std::atomic<std::uint64_t>* progress,
                                      std::atomic<std::uint64_t>* extra) {
  const std::uint32_t batches = BatchCount(settings.Cycles);
  std::vector<Counters> counted(loads.size() * batches);
  // Each round runs the batches of the load points in `pending`, every one
  // from its start, after the warm-up `warmups` gives its load point.
  std::vector<std::size_t> pending(loads.size());
  std::iota(pending.begin(), pending.end(), std::size_t{0});
  std::vector<std::uint64_t> warmups(loads.size(), settings.Warmup);
  std::vector<std::uint32_t> rounds(loads.size(), 0);
  // A load point warmed up longer because its queues still grew is measured
  // once more on fresh streams after that warm-up, so that the figures it
  // reports are not the ones the choice was made on (which, chosen for
  // seeming not to grow, would lean the other way).
  enum class Next { Decide, Confirm, Done };
  std::vector<Next> stepOf(loads.size(), Next::Decide);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failure;
  std::exception_ptr firstFailure;
  const auto work = [&] {
    try {
      const std::size_t tasks = pending.size() * batches;
      for (std::size_t task = next++; task < tasks && !failed; task = next++) {
        const std::size_t loadIndex = pending[task / batches];
        const auto batch = static_cast<std::uint32_t>(task % batches);
        StudySettings point = settings;
        point.Warmup = warmups[loadIndex];
        counted[loadIndex * batches + batch] =
            RunBatch(point, loads[loadIndex], batch, progress, extra, rounds[loadIndex]);
      }
    } catch (const std::exception&) {
      // Out of memory, or a batch that cannot go on: every other thread
      // stops at its next batch, and the caller hears of the first failure
      // once they have.
      const std::lock_guard<std::mutex> lock(failure);
      if (!firstFailure) firstFailure = std::current_exception();
      failed = true;
    }
  };
  const auto runRound = [&] {
    next = 0;
    std::vector<std::thread> pool;
    const std::size_t workers =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(pending.size() * batches, 1));
    for (std::size_t t = 1; t < workers; ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for: the results are the same
      }
    }
    work();
    for (std::thread& thread : pool) thread.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
  };
  const auto batchesOf = [&](std::size_t i) {
    const auto first = counted.begin() + static_cast<std::ptrdiff_t>(i * batches);
    return std::vector<Counters>(first, first + static_cast<std::ptrdiff_t>(batches));
  };
  while (!pending.empty()) {
    runRound();
    // A load point whose queues still grow starts again after a warm-up
    // four times the longest it had, up to the longest allowed.
    std::vector<std::size_t> again;
    for (const std::size_t i : pending) {
      const std::vector<Counters> ran = batchesOf(i);
      std::uint64_t longest = 0;
      for (const Counters& batch : ran) longest = std::max(longest, batch.Warmup);
      if (stepOf[i] == Next::Confirm) {
        stepOf[i] = Next::Done;
        continue;
      }
      const bool grows = settings.ExtendWarmup && HoldsQueues(settings) &&
                         !HasNoSteadyState(settings, loads[i]) &&
                         StillFilling(ran, Evidence::Suspected);
      if (grows && longest < settings.MaxWarmup) {
        warmups[i] = std::min(4 * std::max<std::uint64_t>(longest, 1), settings.MaxWarmup);
      } else if (rounds[i] > 0) {
        warmups[i] = std::max(warmups[i], longest);
        stepOf[i] = Next::Confirm;
      } else {
        continue;
      }
      ++rounds[i];
      if (extra != nullptr) {
        extra->fetch_add(batches * warmups[i] + settings.Cycles, std::memory_order_relaxed);
      }
      again.push_back(i);
    }
    pending = std::move(again);
  }

  std::vector<LoadPointResult> results;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    results.push_back(Summarise(settings, loads[i], batchesOf(i)));
  }
  return results;
}

}  // namespace banyan::load
