/*
 * Runs one simulated network cycle by cycle and gathers what a display can show: element states,
 * events, a throughput curve with its error, and the progress of a placed permutation. Step passes
 * the session itself to the run, which reports back through ReadOut and Element while the cycle is
 * still uncounted. Step then works out the differences in the run's counters. New settings, a
 * reset and a permutation of the right size all build a new run and clear the gathered state.
 */
#include "lab/lab_session.h"

#include <algorithm>
#include <cmath>

namespace banyan::lab {
namespace {

constexpr std::uint64_t kFirstBatch = 100;
constexpr std::size_t kMaxBatches = 10;
// Half of kMaxBatches, so joining ten batches in pairs still leaves enough for an interval.
constexpr std::size_t kMinBatches = 5;
constexpr std::size_t kMaxHistory = 512;

// The stage count is clamped before the hot output, whose limit is derived from it: three stages
// make 8 outputs, and a hot output of 20 becomes 7.
load::StudySettings StudyOf(const LabSettings& settings) {
  load::StudySettings study;
  study.Stages = std::clamp(settings.Stages, kMinStages, kMaxStages);
  study.Depth = settings.Buffer == load::Buffering::None ? 0 : 1;
  study.Priority = settings.Priority;
  study.Pattern = settings.Pattern;
  // A hot output beyond a smaller network is its last one.
  study.Pattern.HotOutput =
      std::min(settings.Pattern.HotOutput, (std::uint32_t{1} << study.Stages) - 1);
  study.Seed = settings.Seed;
  return study;
}

double LoadOf(const LabSettings& settings) {
  return std::clamp(settings.Load, 0.0, 1.0);
}

}  // namespace

LabSession::LabSession(const LabSettings& settings)
    : settings_(settings), run_(StudyOf(settings), LoadOf(settings), 0) {
  settings_.Stages = std::clamp(settings.Stages, kMinStages, kMaxStages);
  settings_.Load = LoadOf(settings);
  Clear();
}

void LabSession::Change(const LabSettings& settings) {
  settings_ = settings;
  settings_.Stages = std::clamp(settings.Stages, kMinStages, kMaxStages);
  settings_.Load = LoadOf(settings);
  Reset();
}

void LabSession::Reset() {
  run_ = load::LoadRun(StudyOf(settings_), settings_.Load, 0);
  Clear();
}

// Reads the port count from run_, so a new run must be in place first. Three stages of 8 ports
// give 3 x 4 = 12 elements.
void LabSession::Clear() {
  const std::uint32_t ports = run_.Network().Ports();
  elements_.assign(static_cast<std::size_t>(settings_.Stages) * (ports / 2), ElementState{});
  readOuts_.assign(ports, 0);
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
  for (ElementState& element : elements_) element.Dropped[0] = element.Dropped[1] = false;
  const std::uint64_t before = run_.Count().ReadOut;
  const std::uint64_t acceptedBefore = run_.Count().Accepted;
  const std::uint64_t refusedBefore = run_.Count().Refused;
  events_.clear();
  run_.Step(*this);
  lastArrivals_ = {run_.Count().Accepted - acceptedBefore, run_.Count().Refused - refusedBefore};
  batchReadOuts_ += run_.Count().ReadOut - before;
  if (Cycle() % historyStep_ == 0) {
    history_.push_back({Cycle(), static_cast<double>(run_.Count().ReadOut) /
                                     (static_cast<double>(Cycle()) * run_.Network().Ports())});
    // Cycle 513 is the first to overflow: the even cycles 2 to 512 stay, 256 points, and the step
    // becomes 2.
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
    // Ten batches of 100 cycles become five of 200. The running batch has just been emptied, so no
    // batch mixes two lengths.
    if (batches_.size() == kMaxBatches) {
      for (std::size_t i = 0; i < kMaxBatches / 2; ++i) {
        batches_[i] = batches_[2 * i] + batches_[2 * i + 1];
      }
      batches_.resize(kMaxBatches / 2);
      batchLength_ *= 2;
    }
  }
}

// The mean covers each cycle so far, the half-width only full batches. Both are NaN before the
// first cycle, and the half-width stays NaN until five batches are complete, at cycle 500.
load::MeanAndHalfWidth LabSession::Throughput() const {
  const double ports = run_.Network().Ports();
  const std::uint64_t cycles = run_.Count().Cycles;
  load::MeanAndHalfWidth result{std::nan(""), std::nan("")};
  if (cycles == 0) return result;
  result.Mean = static_cast<double>(run_.Count().ReadOut) / (static_cast<double>(cycles) * ports);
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
    // Outputs 2r and 2r + 1 leave element r of the last stage, so output 5 belongs to row 2.
    events_.push_back({CycleEvent::Kind::ReadOut, settings_.Stages, output / 2, 0,
                       static_cast<int>(output), load::Destination(packet)});
  }
  // Read-outs are heard during the cycle that is counted next.
  if (permutationLeft_ > 0 && load::Stamp(packet) == permutationStamp_) {
    ++permutationOutcome_.ReadOut;
    // If placed at cycle 0 and finished while Cycle() still says 3, the permutation took 3 + 1 - 0
    // = 4 cycles.
    if (--permutationLeft_ == 0) permutationCycles_ = Cycle() + 1 - permutationStart_;
  }
}

void LabSession::Element(int stage, std::uint32_t row, const load::ElementMoves& moves) {
  // Stages count from 1 and rows from 0: with 8 ports, stage 2 row 1 is slot 1 x 4 + 1 = 5.
  ElementState& element =
      elements_[static_cast<std::size_t>(stage - 1) * (run_.Network().Ports() / 2) + row];
  element.Crossed = moves.Crossed;
  element.Dropped[0] = moves.Dropped[0];
  element.Dropped[1] = moves.Dropped[1];
  if (recording_) {
    const auto destination = [&](int input) {
      return load::Destination(
          run_.Network().At(stage, 2 * row + static_cast<std::uint32_t>(input)));
    };
    // A separate pass puts waiting packets before the transfers and losses of the same element in
    // the log.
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
  // A permutation's packet that is dropped never arrives; with no traffic
  // beside it, every packet dropped is one of its own.
  const std::uint32_t lost = (moves.Dropped[0] ? 1U : 0U) + (moves.Dropped[1] ? 1U : 0U);
  if (permutationLeft_ > 0 && lost > 0) {
    // Taking the smaller number keeps the unsigned count from wrapping below zero.
    permutationOutcome_.Lost += std::min(permutationLeft_, lost);
    permutationLeft_ -= std::min(permutationLeft_, lost);
    if (permutationLeft_ == 0) permutationCycles_ = Cycle() + 1 - permutationStart_;
  }
}

// A list of the wrong length changes nothing and returns 0. Otherwise the load stays at 0
// afterwards, until Change sets another.
std::uint32_t LabSession::PlacePermutation(const Permutation& permutation) {
  const std::uint32_t ports = run_.Network().Ports();
  if (permutation.size() != ports) return 0;
  // Its packets are told apart by their stamp, which traffic arriving in the
  // next cycle would share: a permutation runs with the traffic off, and on
  // an empty network, so that its count and its cycles are its own.
  settings_.Load = 0;
  Reset();
  std::uint32_t placed = 0;
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (permutation[input] != kNoPacket && run_.Place(input, permutation[input])) ++placed;
  }
  permutationStart_ = Cycle();
  permutationStamp_ = run_.PlacedStamp();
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

// Expects stage from 1 to the stage count and row below half the ports.
const ElementState& LabSession::Element(int stage, std::uint32_t row) const {
  return elements_[static_cast<std::size_t>(stage - 1) * (run_.Network().Ports() / 2) + row];
}

}  // namespace banyan::lab
