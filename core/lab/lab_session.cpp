/*
 * Runs one switch fabric cycle by cycle and turns what it reports into per-cycle pictures, running
 * totals and throughput estimates. Settings are first brought into range, then a run is built from
 * them and the bookkeeping is sized to its ports and stages. Each step wipes the last cycle's
 * marks, lets the run call back into the session for moves, losses and read-outs, and then folds
 * the counters' growth into the recent window, the history and the batches. Replacing the run goes
 * through Reset, because the arrays, the recording switch and the permutation's progress must
 * match the new run.
 */
#include "core/lab/lab_session.h"

#include "core/fabrics/voq_crossbar.h"
#include "core/fabrics/voq_scheduler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/fabrics/delta_network.h"
#include "core/fabrics/fabric_table.h"

namespace banyan::lab {
namespace {

// The interval rests on 5 to 9 full batches. At cycle 1000 the tenth batch of 100 cycles is filled
// and the ten become five of 200; at cycle 2000 they become five of 400. Merging leaves exactly
// kMinBatches, so once an interval exists it stays until Clear.
constexpr std::uint64_t kFirstBatch = 100;
constexpr std::size_t kMaxBatches = 10;
constexpr std::size_t kMinBatches = 5;
constexpr std::size_t kMaxHistory = 512;

double LoadOf(const LabSettings& settings) {
  return std::clamp(settings.Load, 0.0, 1.0);
}

}  // namespace

// Multiplies without an overflow check, so Applied calls it only after radix and stages are within
// bounds: radix 4 with 3 stages gives 64.
std::uint32_t Ports(const LabSettings& settings) {
  std::uint32_t ports = 1;
  for (int s = 0; s < settings.Stages; ++s) ports *= static_cast<std::uint32_t>(settings.Radix);
  return ports;
}

// Keeps radix to the power of stages at 64 or less: 8^2, 4^3 and 2^6 each reach it exactly.
int MaxStages(int radix) {
  return radix == 8 ? 2 : radix == 4 ? 3 : kMaxStages;
}

// The order matters: radix and stages settle first, since the hot output, the scheduler's limit
// and the Clos shape are all derived from the port count. The session passes settings_, already
// applied, through here again by way of StudyOf, so a second pass has to leave them as they are.
LabSettings Applied(LabSettings settings) {
  if (std::find(load::kRadices.begin(), load::kRadices.end(), settings.Radix) ==
      load::kRadices.end()) {
    settings.Radix = load::kRadices[0];
  }
  settings.Stages = std::clamp(settings.Stages, kMinStages, MaxStages(settings.Radix));
  // A fabric without elements runs the same ports as 2^n.
  if (!load::HasElements(settings.Fabric)) {
    // The exponent is multiplied by log2 of the radix: 3 stages of radix 4 become 6 of radix 2,
    // still 64 ports. The radix must be read here before the next line overwrites it.
    settings.Stages *= std::countr_zero(static_cast<unsigned>(settings.Radix));
    settings.Radix = 2;
  }
  settings.Depth = load::DepthFor(settings.Fabric, std::clamp(settings.Depth, 0, load::kMaxDepth));
  if (!load::RulesOf(settings.Fabric).Wired) settings.Wires = load::Wiring::Banyan;
  settings.Load = LoadOf(settings);
  // Outputs count from 0, so the last one is ports - 1.
  settings.Pattern.HotOutput = std::min(settings.Pattern.HotOutput, Ports(settings) - 1);
  settings.Iterations = std::clamp(settings.Iterations, 1, load::kMaxIterations);
  // A scheduler runs up to its most ports: the controls offer it no further
  // (the command line and scenarios refuse it), and a larger network chosen
  // after it takes the default scheduler until it is small enough again.
  if (Ports(settings) > load::SchedulerRowOf(settings.Schedule).MostPorts) {
    settings.Schedule = LabSettings{}.Schedule;
  }
  settings.Speedup = std::clamp(settings.Speedup, 1, load::kMaxSpeedup);
  settings.Pattern.BurstLength =
      std::clamp(settings.Pattern.BurstLength, 1.0, load::kMaxBurstLength);
  // A Clos network of the ports: n a power of two with r = N / n >= 2
  // switches a side, and n <= m <= 2n - 1, every permutation routed.
  const std::uint32_t ports = Ports(settings);
  // With 16 ports and 6 asked for, the clamp to 1..8 keeps 6 and bit_floor makes it 4; that gives
  // 4 switches a side and 4 to 7 middle switches. A power of two divides the port count without
  // remainder, and the upper bound of half the ports leaves at least two switches.
  settings.Clos.PerSwitch = static_cast<int>(std::bit_floor(static_cast<std::uint32_t>(
      std::clamp(settings.Clos.PerSwitch, 1, static_cast<int>(std::max(1U, ports / 2))))));
  settings.Clos.Switches = static_cast<int>(ports) / settings.Clos.PerSwitch;
  settings.Clos.Middle = std::clamp(settings.Clos.Middle, settings.Clos.PerSwitch,
                                    MostMiddles(settings.Clos.PerSwitch));
  return settings;
}

// Slices off what LabSettings adds, such as the load, which is handed to the run separately. The
// return by value copies the base part before the temporary from Applied is gone.
load::StudySettings StudyOf(const LabSettings& settings) {
  // The run's part of the settings as the fabric runs them.
  return static_cast<const load::StudySettings&>(Applied(settings));
}

std::optional<LabSession::MatchingPreview> LabSession::ComingMatching() const {
  const auto* voq = dynamic_cast<const load::VoqCrossbar*>(&run_.Fabric());
  if (voq == nullptr) return std::nullopt;
  // A copy, so that matching ahead of time leaves the run's own scheduler and its pointers as they
  // were. The pointers are read before Match to show where the matching starts.
  load::VoqScheduler scheduler = voq->Schedule();
  MatchingPreview preview;
  preview.GrantPointers = scheduler.GrantPointers();
  preview.AcceptPointers = scheduler.AcceptPointers();
  scheduler.RecordIterations(true);
  preview.Match = scheduler.Match(
      voq->Requests(),
      [voq](std::uint32_t input, std::uint32_t output) { return voq->QueueLength(input, output); },
      [this](int stage, std::uint32_t place) { return run_.ComingDraw(stage, place); });
  preview.Iterations = scheduler.Iterations();
  return preview;
}

// The choice is kept in recording_ as well as in the scheduler, because Reset replaces the run and
// its scheduler and has to pass the choice on again.
void LabSession::RecordEvents(bool on) {
  recording_ = on;
  if (auto* voq = dynamic_cast<load::VoqCrossbar*>(&run_.MutableFabric())) {
    voq->Schedule().RecordIterations(on);
  }
}

bool IsTwoByTwoBanyan(const LabSettings& settings) {
  return load::RunsOnBanyanNetwork(StudyOf(settings));
}

int TransitStages(const LabSettings& settings) {
  return load::TransitStages(StudyOf(settings));
}

LabSession::LabSession(const LabSettings& settings)
    : settings_(Applied(settings)), run_(StudyOf(settings), LoadOf(settings), 0) {
  Clear();
}

void LabSession::Change(const LabSettings& settings) {
  settings_ = Applied(settings);
  Reset();
}

void LabSession::Reset() {
  run_ = load::LoadRun(StudyOf(settings_), settings_.Load, 0);
  RecordEvents(recording_);
  Clear();
}

// Sizes the arrays for the present run, so it must follow any replacement of run_. crossed_ has
// one level more than lost_ and waited_, for the outputs behind the last stage. elements_ stays
// empty unless the fabric is the two-by-two banyan. recording_ and randomDraws_ are left alone on
// purpose of outliving a reset.
void LabSession::Clear() {
  const std::uint32_t ports = run_.Ports();
  const auto levels = static_cast<std::size_t>(TransitStages(settings_));
  elements_.assign(IsTwoByTwoBanyan(settings_) ? levels * (ports / 2) : 0, ElementState{});
  crossed_.assign((levels + 1) * ports, 0);
  lost_.assign(levels * ports, 0);
  waited_.assign(levels * ports, 0);
  crossedFrom_.assign(ports, kNoPacket);
  readOuts_.assign(ports, 0);
  lostPerStage_.assign(levels, 0);
  lostPerOutput_.assign(ports, 0);
  recentReadOuts_.assign(kRecentCycles, 0);
  recentSum_ = 0;
  placed_.reset();
  permutationLeft_ = 0;
  permutationCycles_.reset();
  permutationOutcome_ = {};
  lastArrivals_ = {};
  events_.clear();
  history_.clear();
  historyStep_ = 1;
  batchLength_ = kFirstBatch;
  batches_.clear();
  batchReadOuts_ = 0;
  batchCycles_ = 0;
}

void LabSession::Step() {
  // Only the setting survives into the new cycle, so an idle element keeps the one it last used.
  // This and the fills below must come before run_.Step, whose callbacks write the new marks.
  for (ElementState& element : elements_)
    element = {element.Crossed, {false, false}, {false, false}};
  std::fill(crossed_.begin(), crossed_.end(), 0);
  std::fill(lost_.begin(), lost_.end(), 0);
  std::fill(waited_.begin(), waited_.end(), 0);
  std::fill(crossedFrom_.begin(), crossedFrom_.end(), kNoPacket);
  // The run's counters are cumulative; the differences across run_.Step give this cycle's share.
  const std::uint64_t before = run_.Count().ReadOut;
  const std::uint64_t acceptedBefore = run_.Count().Accepted;
  const std::uint64_t refusedBefore = run_.Count().Refused;
  events_.clear();
  run_.Step(*this);
  lastArrivals_ = {run_.Count().Accepted - acceptedBefore, run_.Count().Refused - refusedBefore};
  batchReadOuts_ += run_.Count().ReadOut - before;
  // The slot of the cycle kRecentCycles ago makes room for this one's.
  std::uint32_t& slot = recentReadOuts_[(Cycle() - 1) % kRecentCycles];
  recentSum_ -= slot;
  slot = static_cast<std::uint32_t>(run_.Count().ReadOut - before);
  recentSum_ += slot;
  if (Cycle() % historyStep_ == 0) {
    history_.push_back({Cycle(), static_cast<double>(run_.Count().ReadOut) /
                                     (static_cast<double>(Cycle()) * run_.Ports())});
    // The 513th point triggers the first thinning: of cycles 1 to 513 the 256 even ones stay, and
    // from then on only every second cycle adds a point. Writing in place works because kept never
    // runs ahead of the point being read.
    if (history_.size() > kMaxHistory) {
      // Keep the points at multiples of the doubled step.
      std::size_t kept = 0;
      for (const ThroughputPoint& point : history_) {
        if (point.Cycle % (2 * historyStep_) == 0) history_[kept++] = point;
      }
      history_.resize(kept);
      historyStep_ *= 2;
    }
  }
  if (++batchCycles_ == batchLength_) {
    batches_.push_back(batchReadOuts_);
    batchReadOuts_ = 0;
    batchCycles_ = 0;
    if (batches_.size() == kMaxBatches) {
      // Neighbours are summed, not averaged, since batches_ holds read-out counts; Throughput
      // divides by the doubled length. Index i is written only after batches 2i and 2i + 1 are
      // read, so no unread batch is lost.
      for (std::size_t i = 0; i < kMaxBatches / 2; ++i) {
        batches_[i] = batches_[2 * i] + batches_[2 * i + 1];
      }
      batches_.resize(kMaxBatches / 2);
      batchLength_ *= 2;
    }
  }
}

double LabSession::RecentThroughput() const {
  const std::uint64_t cycles = std::min(Cycle(), kRecentCycles);
  if (cycles == 0) return std::nan("");
  return static_cast<double>(recentSum_) / (static_cast<double>(cycles) * run_.Ports());
}

// Stages count from 1, the totals from index 0. The second total goes by where the packet was
// bound, not by where it was lost.
void LabSession::CountLoss(int stage, load::Cell packet) {
  ++lostPerStage_[static_cast<std::size_t>(stage) - 1];
  ++lostPerOutput_[load::Destination(packet)];
}

load::MeanAndHalfWidth LabSession::Throughput() const {
  const double ports = run_.Ports();
  const std::uint64_t cycles = run_.Count().Cycles;
  load::MeanAndHalfWidth result{std::nan(""), std::nan("")};
  if (cycles == 0) return result;
  result.Mean = static_cast<double>(run_.Count().ReadOut) / (static_cast<double>(cycles) * ports);
  // The mean above covers every counted cycle, while the half-width uses full batches only and
  // leaves out the one still filling.
  if (batches_.size() >= kMinBatches) {
    std::vector<double> means;
    for (std::uint64_t b : batches_) {
      means.push_back(static_cast<double>(b) / (static_cast<double>(batchLength_) * ports));
    }
    result.HalfWidth = load::MeanInterval(means).HalfWidth;
  }
  return result;
}

void LabSession::ReadOut(std::uint32_t output, load::Cell packet) {
  ++readOuts_[output];
  if (recording_) {
    const int stages = TransitStages(settings_);
    // Turns an output into the row of its last-stage element: with radix 4, output 5 belongs to
    // row 1. For other fabrics the radix is the port count, so the row is 0.
    const std::uint32_t radix = IsTwoByTwoBanyan(settings_) ? 2U
                                : settings_.Fabric == load::FabricKind::Banyan
                                    ? static_cast<std::uint32_t>(settings_.Radix)
                                    : run_.Ports();
    events_.push_back({CycleEvent::Kind::ReadOut, stages, output / radix, 0,
                       static_cast<int>(output), load::Destination(packet)});
  }
  // Read-outs are heard during the cycle that is counted next.
  if (permutationLeft_ > 0 && load::Stamp(packet) == permutationStamp_) {
    ++permutationOutcome_.ReadOut;
    // Cycle() does not yet include the running cycle, hence the 1: a permutation placed at cycle 0
    // whose last packet leaves while Cycle() is 2 took 3 cycles.
    if (--permutationLeft_ == 0) permutationCycles_ = Cycle() + 1 - permutationStart_;
  }
}

// Hears one two-by-two element's moves, with stage from 1 and row from 0. Losses and waits are
// marked in elements_, not in lost_ or waited_, so a picture of this fabric reads them from
// ElementState.
void LabSession::Element(int stage, std::uint32_t row, const load::ElementMoves& moves) {
  ElementState& element = elements_[static_cast<std::size_t>(stage - 1) * (run_.Ports() / 2) + row];
  element.Crossed = moves.Crossed;
  for (int k = 0; k < 2; ++k) {
    element.Dropped[k] = moves.Dropped[k];
    element.Waited[k] = moves.Held[k] && !moves.Moved[k] && !moves.Dropped[k];
    if (!moves.Moved[k]) continue;
    // The wire it crossed onto: to the next stage's input, or the output.
    const std::uint32_t out = 2 * row + static_cast<std::uint32_t>(moves.Crossed ? 1 - k : k);
    const std::uint32_t onto =
        stage < settings_.Stages ? run_.Network().NextInput(stage, out) : out;
    // Levels are stored from 0, so index stage is the level after this stage: the next stage's
    // inputs or, after the last, the network's outputs.
    crossed_[static_cast<std::size_t>(stage) * run_.Ports() + onto] = moves.Packets[k];
  }
  if (recording_) {
    const auto destination = [&](int input) {
      return load::Destination(
          run_.Network().At(stage, 2 * row + static_cast<std::uint32_t>(input)));
    };
    // Blocked packets are listed before the element's transfers and drops. Transfer and drop
    // events from here carry destination 0; those from Move carry the packet's own.
    for (int k = 0; k < 2; ++k) {
      if (moves.Held[k] && !moves.Moved[k] && !moves.Dropped[k]) {
        events_.push_back({CycleEvent::Kind::Blocked, stage, row, k, 0, destination(k)});
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (moves.Moved[k]) {
        events_.push_back(
            {CycleEvent::Kind::Transfer, stage, row, k, moves.Crossed ? 1 - k : k, 0});
      } else if (moves.Dropped[k]) {
        events_.push_back({CycleEvent::Kind::Dropped, stage, row, k, 0, 0});
      }
    }
  }
  for (int k = 0; k < 2; ++k) {
    if (moves.Dropped[k]) CountLoss(stage, moves.Packets[k]);
  }
  PermutationLost((moves.Dropped[0] ? 1U : 0U) + (moves.Dropped[1] ? 1U : 0U));
}

void LabSession::PermutationLost(std::uint32_t lost) {
  // A permutation's packet that is dropped never arrives; with no traffic
  // beside it, every packet dropped is one of its own.
  if (permutationLeft_ > 0 && lost > 0) {
    // The minimum keeps the unsigned count from wrapping below zero. The surrounding test lets the
    // finishing cycle be set only once, when the count reaches 0.
    permutationOutcome_.Lost += std::min(permutationLeft_, lost);
    permutationLeft_ -= std::min(permutationLeft_, lost);
    if (permutationLeft_ == 0) permutationCycles_ = Cycle() + 1 - permutationStart_;
  }
}

void LabSession::Move(const load::PacketMove& move) {
  const std::uint32_t ports = run_.Ports();
  const auto at = [ports](int level, std::uint32_t port) {
    return static_cast<std::size_t>(level - 1) * ports + port;
  };
  const bool network = settings_.Fabric == load::FabricKind::Banyan;
  // Taking all ports as one element makes the row 0 and leaves From and To as the fabric's own
  // port numbers.
  const auto radix = network ? static_cast<std::uint32_t>(settings_.Radix) : ports;
  // An element input's place, and the element output a packet there asks for.
  const std::uint32_t row = move.From / radix;
  const auto input = static_cast<int>(move.From % radix);
  const std::uint32_t destination = load::Destination(move.Packet);
  int output = static_cast<int>(move.To % radix);
  if (network) {
    // The cast is unchecked and relies on a Banyan fabric that reports through Move being a
    // DeltaNetwork. The output comes from the destination's digit for this stage, because To is a
    // port of the next level, beyond the wiring, and need not show which element output was asked
    // for.
    const auto& wires = static_cast<const load::DeltaNetwork&>(run_.Fabric()).Wires();
    output = static_cast<int>(wires.Digit(destination, move.Stage));
  }
  switch (move.What) {
    case load::PacketMove::Kind::Crossed:
      crossed_[at(move.Stage + 1, move.To)] = move.Packet;
      if (!network) crossedFrom_[move.To] = move.From;
      if (recording_) {
        events_.push_back(
            {CycleEvent::Kind::Transfer, move.Stage, row, input, output, destination});
      }
      break;
    case load::PacketMove::Kind::Waited:
      waited_[at(move.Stage, move.From)] = 1;
      if (recording_) {
        events_.push_back({CycleEvent::Kind::Blocked, move.Stage, row, input, output, destination});
      }
      break;
    case load::PacketMove::Kind::Lost:
      lost_[at(move.Stage, move.From)] = 1;
      CountLoss(move.Stage, move.Packet);
      if (recording_) {
        events_.push_back({CycleEvent::Kind::Dropped, move.Stage, row, input, output, destination});
      }
      PermutationLost(1);
      break;
  }
}

// Levels start at 1 and nothing checks the range: with 8 ports, level 2 and port 3 read index 11.
// LostAt and WaitedAt index alike, but have no level for the outputs.
load::Cell LabSession::CrossedOnto(int level, std::uint32_t port) const {
  return crossed_[static_cast<std::size_t>(level - 1) * run_.Ports() + port];
}

bool LabSession::WaitedAt(int stage, std::uint32_t port) const {
  return waited_[static_cast<std::size_t>(stage - 1) * run_.Ports() + port] != 0;
}

bool LabSession::LostAt(int stage, std::uint32_t port) const {
  return lost_[static_cast<std::size_t>(stage - 1) * run_.Ports() + port] != 0;
}

std::uint32_t LabSession::PlacePermutation(const Permutation& permutation) {
  const std::uint32_t ports = run_.Ports();
  // A list of the wrong size returns before anything changes, so the session runs on with its load
  // and counts.
  if (permutation.size() != ports) return 0;
  // Its packets are told apart by their stamp, which traffic arriving in the
  // next cycle would share: a permutation runs with the traffic off, and on
  // an empty network, so that its count and its cycles are its own.
  settings_.Load = 0;
  // Reset calls Clear, which wipes the permutation's fields, so they are filled in only
  // afterwards. The load stays 0 until Change sets another.
  Reset();
  std::uint32_t placed = 0;
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (permutation[input] != kNoPacket && run_.Place(input, permutation[input])) ++placed;
  }
  placed_ = permutation;
  permutationStart_ = Cycle();
  permutationStamp_ = run_.PlacedStamp();
  // Counts the packets really placed, not the inputs named. If none was placed nothing is pending,
  // and PermutationCycles stays empty.
  permutationLeft_ = placed;
  permutationCycles_.reset();
  permutationOutcome_ = {placed, 0, 0};
  return placed;
}

bool LabSession::PlacePacket(std::uint32_t input, std::uint32_t destination) {
  return run_.Place(input, destination);
}

std::optional<std::uint64_t> LabSession::PermutationCycles() const {
  return permutationCycles_;
}

// Valid only for the two-by-two banyan, as elements_ is empty otherwise. With 8 ports there are 4
// rows a stage, so stage 2, row 1 is index 5.
const ElementState& LabSession::Element(int stage, std::uint32_t row) const {
  return elements_[static_cast<std::size_t>(stage - 1) * (run_.Ports() / 2) + row];
}

}  // namespace banyan::lab
