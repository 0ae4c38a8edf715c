#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/load_network.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

// Where arriving packets are addressed: uniformly at random; as a random
// partial permutation each cycle (no two arrivals of a cycle share a
// destination, the traffic a crossbar carries in full); a fraction of them
// to one hot output and the rest uniformly; or by one fixed permutation of the
// ports' base-k digits: none moved (identity), their order reversed, or
// rotated left by one (the perfect shuffle).
enum class TrafficKind { Uniform, Permutation, Hotspot, Identity, Reversal, Shuffle };
struct Traffic {
  TrafficKind Kind = TrafficKind::Uniform;
  std::uint32_t HotOutput = 0;  // the hot spot's output
  double HotFraction = 0.0;
  constexpr Traffic() = default;
  constexpr Traffic(TrafficKind kind, double hotFraction = 0.0, std::uint32_t hotOutput = 0)
      : Kind(kind), HotOutput(hotOutput), HotFraction(hotFraction) {}
};

// Which simulator runs a batch: the reference network, or the bit-sliced
// one (every wiring of 2x2 elements with single or no buffers, on its own
// random stream; see EngineFor).
enum class Engine { Reference, Fast };

// What carries the packets: a network of k x k elements (the banyan and its
// rewirings), or one of the fabrics it is measured against: an unbuffered
// crossbar, one with a FIFO at each input, one with a queue at each output,
// and a Batcher sorting network ahead of a banyan.
enum class FabricKind { Banyan, Crossbar, CrossbarInput, CrossbarOutput, BatcherBanyan };

inline constexpr int kMaxDepth = 64;
inline constexpr int kMaxPortBits = 20;  // up to 2^20 ports

struct StudySettings {
  int Stages = 3;
  int Radix = 2;  // k x k elements: N = Radix^Stages ports
  FabricKind Fabric = FabricKind::Banyan;
  Wiring Wires = Wiring::Banyan;
  // The packets an element input (a fabric's input) holds: 1 a single
  // buffer, more a FIFO; 0 a single contact whose conflict losers are lost.
  int Depth = 1;
  Contention Priority = Contention::Alternate;
  Engine Simulator = Engine::Reference;
  // A batch not warmed up (see WarmedUp) warms up twice as long and
  // measures again, and a load point whose queues still fill (StillFilling)
  // starts again after four times the warm-up, up to MaxWarmup cycles;
  // without it the point is only marked.
  bool ExtendWarmup = false;
  Traffic Pattern;
  std::uint64_t Cycles = 100'000;  // measured, over all batches of a load point
  std::uint64_t Warmup = 1'000;    // before each batch
  std::uint64_t MaxWarmup = 256'000;
  std::uint64_t Seed = 1;
};

// How the two-by-two networks hold their packets: unbuffered at depth 0.
inline Buffering BufferMode(const StudySettings& settings) {
  return settings.Depth == 0 ? Buffering::None : Buffering::Single;
}
// log2 of the ports, N = 2^PortBits.
int PortBits(const StudySettings& settings);
// The settings BanyanNetwork runs: the banyan of two-by-two elements with a
// single contact at each input, the window's network.
bool RunsOnBanyanNetwork(const StudySettings& settings);
// The stages a packet crosses: the network's, or one for a crossbar and for
// the sorter and banyan taken as one pass. A packet with no wait at all is
// read out TransitStages + 1 cycles after it arrived.
int TransitStages(const StudySettings& settings);
// Where a fixed permutation of the settings' traffic sends the packets of
// `input`: the identity; its base-k digits reversed; or rotated left by one
// digit, the perfect shuffle.
std::uint32_t FixedDestination(const StudySettings& settings, std::uint32_t input);
// The fabric of the settings: BanyanNetwork for RunsOnBanyanNetwork's.
std::unique_ptr<SwitchFabric> MakeFabric(const StudySettings& settings);

// The warm-up the load study starts from, and the longest it extends to.
inline constexpr std::uint64_t kDefaultWarmup = 1'000;
inline constexpr std::uint64_t kDefaultMaxWarmup = 256 * kDefaultWarmup;

// The limits of one load point's counters: a cycle counter and an arrival
// stamp are 32 bits.
inline constexpr std::uint64_t kMaxCycles = 1'000'000'000;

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

// Whether packets can queue anywhere: without buffers every packet leaves
// within its transit, so nothing fills and the warm-up needs no extending
// for the queues.
bool HoldsQueues(const StudySettings& settings);

// Whether a load point has no steady state at all: a queue that no limit
// holds back (an output queue of the output-queued crossbar) is offered, at
// its busiest output, a packet a cycle or more, so it grows as long as the
// run goes on and its delays with it.
bool HasNoSteadyState(const StudySettings& settings, double load);

// How far a load point's figures can be trusted.
enum class Steadiness {
  Settled,     // every batch settled and the queues no longer grow: the intervals hold
  NotSettled,  // still not settled at the longest warm-up: the delays are too low
  Unbounded,   // no steady state: a queue grows without bound
};

// What a picture of the network hears of a cycle.
class CycleObserver {
 public:
  virtual ~CycleObserver() = default;
  virtual void ReadOut(std::uint32_t output, Cell packet) = 0;
  // Every element that held a packet, as it was carried out, in the
  // banyan of two-by-two elements.
  virtual void Element(int stage, std::uint32_t row, const ElementMoves& moves) = 0;
  // What became of every packet inside, in every other fabric.
  virtual void Move(const PacketMove& /*move*/) {}
};

// One run of the network under traffic at one offered load. Every random draw
// is a counter-based function of (seed, load, batch, cycle, place), so a run
// gives the same result on any thread, in any order, and for the same load
// alone or within a sweep.
class LoadRun {
 public:
  LoadRun(const StudySettings& settings, double load, std::uint32_t batch);

  // One cycle: the packet cycle (read-outs, transfers, blockings, drops),
  // then the arrivals. Each element is set by the element rule just before
  // it is carried out.
  void Step();
  // The same cycle, telling `observer` of every read-out and of every element
  // that held a packet, for a picture of the network.
  void Step(CycleObserver& observer);
  // Offers a packet at an input now, between cycles, as an arrival of the
  // cycle just run (the traffic's own arrivals are stamped so): counted as
  // offered, and as accepted or refused. Its delay then follows the
  // study's convention, the stages and the read-out when it never waits.
  bool Place(std::uint32_t input, std::uint32_t destination);
  // The stamp a packet placed now carries. Stamps and ages are counted
  // modulo 2^32, so a packet placed before the first cycle is one cycle old
  // when that cycle runs, as the traffic's are.
  std::uint32_t PlacedStamp() const { return cycle_ - 1; }
  // Forgets the counters, not the packets in flight: the end of the warm-up.
  void StartMeasuring();

  const Counters& Count() const { return count_; }
  // One network, not copies side by side.
  static constexpr std::uint32_t Copies() { return 1; }
  // How long the oldest packet still inside has been there: the cycles since
  // its arrival, counting the one about to run; 0 when none is inside.
  std::uint32_t OldestAge() const;
  // The two-by-two banyan, for settings it runs (RunsOnBanyanNetwork).
  const BanyanNetwork& Network() const { return static_cast<const BanyanNetwork&>(*fabric_); }
  const SwitchFabric& Fabric() const { return *fabric_; }
  // The random word the next cycle draws for the contentions of one place
  // of one stage (FabricSink::Draw), known before it runs.
  std::uint32_t ComingDraw(int stage, std::uint32_t place) const;
  std::uint32_t Ports() const { return ports_; }

 private:
  void Cycle(CycleObserver* observer);
  // The four random words of a place's stream in a cycle.
  std::array<std::uint32_t, 4> Draw(std::uint32_t cycle, std::uint32_t place,
                                    std::uint32_t stream) const;
  bool Arrive(std::uint32_t input, std::uint32_t destination, std::uint32_t stamp);
  std::uint32_t UniformDestination(std::uint32_t random) const;
  std::uint64_t InNetwork() const;
  std::uint64_t Dropped() const;
  const std::vector<std::uint64_t>& Occupied() const;

  StudySettings settings_;
  std::uint32_t ports_;
  std::unique_ptr<SwitchFabric> fabric_;
  std::uint64_t arrivalThreshold_;  // an arrival when a 32-bit draw is below it
  std::uint64_t hotThreshold_;
  std::uint32_t batch_;
  std::uint32_t cycle_ = 0;
  std::vector<std::uint32_t> permutation_;
  Counters count_;
  std::uint64_t droppedBefore_ = 0;
  std::uint64_t conflictsBefore_ = 0;
  std::uint64_t cyclesRun_ = 0;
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
  // figures are too low, by more than their interval.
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

// The mean of independent values and the half-width of its 95% confidence
// interval from Student's t with n - 1 degrees of freedom (NaN for fewer
// than two values; at most ten).
struct MeanAndHalfWidth {
  double Mean = 0;
  double HalfWidth = 0;
};
MeanAndHalfWidth MeanInterval(const std::vector<double>& values);

// The throughput of the unbuffered banyan network of k x k elements under
// uniform traffic (Patel): q_0 = p, q_s = 1 - (1 - q_{s-1}/k)^k, throughput
// q_n.
double PatelThroughput(int stages, double load, int radix = 2);
// An unbuffered N x N crossbar, N = k^n, under uniform traffic:
// 1 - (1 - p/N)^N.
double CrossbarThroughput(int stages, double load, int radix = 2);

// How many independent batches a load point's measured cycles are split into;
// each batch is a run of its own with its own warm-up, and the batches' means
// give the confidence intervals.
std::uint32_t BatchCount(std::uint64_t cycles);

// One batch of a load point as RunStudy runs it: its warm-up (extended as
// the settings allow), then its share of the measured cycles. `progress`,
// when given, counts the cycles done; `extra`, the cycles added by extended
// warm-ups.
// `round` picks fresh streams for a load point measured again.
Counters RunBatch(const StudySettings& settings, double load, std::uint32_t batch,
                  std::atomic<std::uint64_t>* progress = nullptr,
                  std::atomic<std::uint64_t>* extra = nullptr, std::uint32_t round = 0);
// The measured cycles of one batch.
std::uint64_t BatchCycles(std::uint64_t cycles, std::uint32_t batch);
// What a load point's batches give together.
LoadPointResult Summarise(const StudySettings& settings, double load,
                          const std::vector<Counters>& batches);

// The bytes one run of the network holds, for sizing the threads to the
// memory.
std::uint64_t RunBytes(const StudySettings& settings);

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
