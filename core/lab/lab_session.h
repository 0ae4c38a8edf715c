#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/fabrics/voq_scheduler.h"
#include "core/lab/permutations.h"
#include "core/study/load_study.h"

namespace banyan::lab {

// Networks the lab draws: 2x2 to 64x64.
inline constexpr int kMinStages = 1;
inline constexpr int kMaxStages = 6;
inline constexpr std::uint32_t kMaxPorts = 64;

// The load study's fabrics, as small as a class can watch: a network of
// k x k elements (N = k^n, at most 64 ports) in any wiring, the crossbars and
// the Batcher-banyan of as many ports, the Benes and Clos networks. The
// settings are a run's, the load study's own, and the offered load the lab
// runs them at (0: packets by hand only); the hot spot's share starts at the
// control's 0.1. The Clos network's r is N / n switches a side, N = 2^Stages.
struct LabSettings : load::StudySettings {
  LabSettings() { Pattern = load::Traffic{load::TrafficKind::Uniform, 0.1}; }
  double Load = 0.5;  // arrivals per input per cycle
  friend bool operator==(const LabSettings&, const LabSettings&) = default;
};

// The most middle switches the lab gives a Clos network of n ports a
// switch: 2n - 1, the fewest that never block.
inline constexpr int MostMiddles(int perSwitch) {
  return 2 * perSwitch - 1;
}
// Whether the lab draws a Clos network of this shape: 4 to 64 ports, at
// least two switches a side, and n <= m <= 2n - 1.
inline bool LabDrawsClos(const load::ClosShape& shape) {
  return shape.Ports() >= 4 && shape.Ports() <= kMaxPorts && shape.Switches >= 2 &&
         shape.Middle >= shape.PerSwitch && shape.Middle <= MostMiddles(shape.PerSwitch);
}

// The fabric's ports, k^n; and the most stages of k x k elements the lab
// draws.
std::uint32_t Ports(const LabSettings& settings);
int MaxStages(int radix);
// The settings a fabric runs when these are asked of it: a radix of 2, 4
// or 8, at most 64 ports, the wiring and depth the fabric takes, a load in
// 0..1 and a hot output among the ports. What it does not take is the
// fabric's own, so that a choice it cannot hold is kept for when it applies
// again.
LabSettings Applied(LabSettings settings);
// The load study's settings of the same fabric.
load::StudySettings StudyOf(const LabSettings& settings);
// Whether the fabric is the banyan of two-by-two elements with single or no
// buffers, the window's network, drawn element by element.
bool IsTwoByTwoBanyan(const LabSettings& settings);
// The stages a packet crosses, as the figures count them (a crossbar's and
// the sorter's pass is one).
int TransitStages(const LabSettings& settings);

// An element as the last cycle left it: the setting it last moved packets
// by (kept while it is idle; the picture draws the coming one instead),
// whether its inputs lost a packet, unbuffered, and whether a packet at them
// had to wait.
struct ElementState {
  bool Crossed = false;
  bool Dropped[2] = {false, false};
  bool Waited[2] = {false, false};  // held a packet it could not pass on
};

// What happened in a cycle, in the order it was carried out: the last stage
// first, row by row, each element's read-outs before its own moves.
// In a crossbar (or the sorter), an event's row is 0 and its input and
// output are the fabric's; an output queue's packet going to its output is a
// transfer from the queue of that output.
struct CycleEvent {
  enum class Kind { ReadOut, Transfer, Blocked, Dropped };
  Kind What = Kind::Transfer;
  int Stage = 0;
  std::uint32_t Row = 0;  // from 0
  int Input = 0;          // the element's input (transfer, blocking, drop)
  int Output = 0;         // the element's output (transfer); the network's (read-out)
  std::uint32_t Destination = 0;
};

// The load study's network under its own arrivals, one packet cycle at a
// time, with what a picture of it needs: every element's setting, the drops
// of the last cycle and each output's read-outs. The same settings, seed and
// cycles give the load study's counters exactly.
class LabSession : private load::CycleObserver {
 public:
  explicit LabSession(const LabSettings& settings);

  const LabSettings& Settings() const { return settings_; }
  // New settings take effect at once: the network starts empty and the
  // counting starts again.
  void Change(const LabSettings& settings);
  // An empty network, counters and priorities cleared.
  void Reset();
  // One packet cycle, then the cycle's arrivals.
  void Step();

  // Places the permutation's packets, one at every input it names, on an
  // empty network with the traffic off: the load goes to 0, the network and
  // the counting start again, and every packet finds its input free.
  // Returns how many were placed (none for a list of the wrong size). The
  // lab then counts the cycles until the last of them has left the network,
  // read out or lost.
  std::uint32_t PlacePermutation(const Permutation& permutation);
  // The seed for the next random permutation to place: the settings' seed
  // and the draws before it, so that each draw differs, after a reset too,
  // and the same session draws the same ones again.
  std::uint64_t NextPermutationSeed() { return settings_.Seed + randomDraws_++; }
  // Places one packet at an input, if its contact is free.
  bool PlacePacket(std::uint32_t input, std::uint32_t destination);
  // Cycles since the last permutation was placed until its packets had all
  // left; nothing while they are still on their way, or with none placed.
  std::optional<std::uint64_t> PermutationCycles() const;
  // What became of the last permutation's packets so far.
  struct PermutationOutcome {
    std::uint32_t Placed = 0;
    std::uint32_t ReadOut = 0;
    std::uint32_t Lost = 0;
  };
  const PermutationOutcome& PermutationResult() const { return permutationOutcome_; }
  bool PermutationPending() const { return permutationLeft_ > 0; }
  // The permutation placed since the counting began, if one was.
  const std::optional<Permutation>& Placed() const { return placed_; }

  std::uint64_t Cycle() const { return run_.Count().Cycles; }
  const load::Counters& Count() const { return run_.Count(); }
  std::uint32_t Ports() const { return run_.Ports(); }
  // The fabric as it stands; the banyan of two-by-two elements where
  // IsTwoByTwoBanyan.
  const load::SwitchFabric& Fabric() const { return run_.Fabric(); }
  // The crossbar with virtual output queues: the matching the next cycle
  // will make, iteration by iteration, as its scheduler will make it (the
  // same pointers and the same random words), with the pointers it starts
  // from; nothing for every other fabric.
  struct MatchingPreview {
    std::vector<load::VoqScheduler::Iteration> Iterations;
    std::vector<std::uint32_t> GrantPointers;
    std::vector<std::uint32_t> AcceptPointers;
    std::vector<std::uint32_t> Match;  // by input
  };
  std::optional<MatchingPreview> ComingMatching() const;
  const load::BanyanNetwork& Network() const { return run_.Network(); }
  const ElementState& Element(int stage, std::uint32_t row) const;
  // In every other fabric: the packet that crossed onto a port of a level
  // (1..n+1, as the stages' inputs and then the outputs) in the last cycle,
  // or 0; and whether the packet at a stage's input port was lost.
  load::Cell CrossedOnto(int level, std::uint32_t port) const;
  bool LostAt(int stage, std::uint32_t port) const;
  // Whether the packet at the head of a stage's input port waited there in
  // the last cycle: it lost its output, or found no room beyond it.
  bool WaitedAt(int stage, std::uint32_t port) const;
  // For each output of a crossbar or of the sorter and its banyan, the
  // input whose packet crossed to it in the last cycle, or kNoPacket.
  const std::vector<std::uint32_t>& CrossedFrom() const { return crossedFrom_; }
  const std::vector<std::uint64_t>& ReadOutsPerOutput() const { return readOuts_; }
  // Packets lost since the counting began: at the inputs of each stage
  // (index 0 is stage 1), and bound for each output.
  const std::vector<std::uint64_t>& LostPerStage() const { return lostPerStage_; }
  const std::vector<std::uint64_t>& LostPerOutput() const { return lostPerOutput_; }
  // Read out per output per cycle over the last kRecentCycles cycles (or
  // all of them, when fewer ran), beside the mean since the counting began.
  static constexpr std::uint64_t kRecentCycles = 1000;
  double RecentThroughput() const;
  // With recording on, the events of the last cycle (else none).
  // A scheduler of virtual output queues records its phases alike.
  void RecordEvents(bool on);
  bool Recording() const { return recording_; }
  // The packets of the last cycle's arrivals: placed, and turned away by a
  // still-full input.
  struct Arrivals {
    std::uint64_t Accepted = 0;
    std::uint64_t Refused = 0;
  };
  const Arrivals& LastArrivals() const { return lastArrivals_; }
  const std::vector<CycleEvent>& LastEvents() const { return events_; }

  // Read out per output per cycle since the counting began, and the
  // half-width of its 95% interval from the means of equal batches of
  // cycles (NaN until there are five batches of at least 100 cycles).
  load::MeanAndHalfWidth Throughput() const;
  // The throughput since the counting began, as it stood at cycles spread
  // over the whole run: at most 512 points, thinned by half as they grow.
  struct ThroughputPoint {
    std::uint64_t Cycle = 0;
    double Throughput = 0;
  };
  const std::vector<ThroughputPoint>& ThroughputHistory() const { return history_; }

 private:
  void ReadOut(std::uint32_t output, load::Cell packet) override;
  void Element(int stage, std::uint32_t row, const load::ElementMoves& moves) override;
  void Move(const load::PacketMove& move) override;
  void Clear();
  void PermutationLost(std::uint32_t lost);
  void CountLoss(int stage, load::Cell packet);

  LabSettings settings_;
  load::LoadRun run_;
  std::vector<ElementState> elements_;  // [stage-1][row], row-major
  std::vector<std::uint64_t> readOuts_;
  std::vector<std::uint64_t> lostPerStage_;
  std::vector<std::uint64_t> lostPerOutput_;
  std::vector<std::uint32_t> recentReadOuts_;  // a ring of the last cycles' read-outs
  std::uint64_t recentSum_ = 0;
  std::vector<load::Cell> crossed_;         // [level-1][port]
  std::vector<std::uint8_t> lost_;          // [stage-1][port]
  std::vector<std::uint8_t> waited_;        // [stage-1][port]
  std::vector<std::uint32_t> crossedFrom_;  // by output, kNoPacket where none
  bool recording_ = false;
  Arrivals lastArrivals_;
  std::vector<CycleEvent> events_;
  // The permutation in flight: its packets are stamped apart from traffic.
  std::optional<Permutation> placed_;
  std::uint32_t permutationLeft_ = 0;
  std::uint64_t permutationStart_ = 0;
  std::uint32_t permutationStamp_ = 0;
  std::optional<std::uint64_t> permutationCycles_;
  PermutationOutcome permutationOutcome_;
  std::uint64_t randomDraws_ = 0;  // kept through resets and changes
  // Batch means: read-outs of each full batch; batches double in length
  // when there are ten, two merged into one.
  std::uint64_t batchLength_ = 0;
  std::vector<std::uint64_t> batches_;
  std::uint64_t batchReadOuts_ = 0;
  std::uint64_t batchCycles_ = 0;
  std::vector<ThroughputPoint> history_;
  std::uint64_t historyStep_ = 1;
};

}  // namespace banyan::lab
