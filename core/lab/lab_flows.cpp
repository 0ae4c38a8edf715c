#include "core/lab/lab_flows.h"

#include <algorithm>
#include <cmath>

#include "core/lab/cycle_log.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"

namespace banyan::lab {

Placement Place(LabSession& session, const Permutation& permutation) {
  Placement placement;
  placement.TrafficTurnedOff = session.Settings().Load > 0;
  const std::uint32_t placed = session.PlacePermutation(permutation);
  const auto wanted = static_cast<std::uint32_t>(std::count_if(
      permutation.begin(), permutation.end(), [](std::uint32_t d) { return d != kNoPacket; }));
  placement.Placed = true;
  placement.Message = PlacementMessage(FabricConflict(session.Settings(), permutation), placed,
                                       wanted, placement.TrafficTurnedOff);
  placement.LogLine = PlacementLogLine(permutation);
  placement.List = PermutationText(permutation);
  return placement;
}

Placement PlaceTyped(LabSession& session, std::string_view text) {
  const ParsedPermutation parsed = ParsePermutation(text, session.Ports());
  if (!parsed.Value) {
    Placement refused;
    refused.Message = parsed.Problem + std::string(texts::kNetworkUnchanged);
    refused.List = std::string(text);
    return refused;
  }
  return Place(session, *parsed.Value);
}

Placement PlaceChosen(LabSession& session, int choice) {
  return Place(session,
               ChosenPermutation(choice, session.Settings(), session.NextPermutationSeed()));
}

std::vector<std::string> StepByHand(LabSession& session) {
  const bool recording = session.Recording();
  session.RecordEvents(Ports(session.Settings()) <= kMaxLoggedPorts);
  session.Step();
  std::vector<std::string> lines = CycleLogLines(session);
  session.RecordEvents(recording);
  return lines;
}

std::uint64_t CyclesOpenedAtOnce(const LabSettings& settings) {
  return std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / Ports(settings));
}

namespace {

// 1000000 as "1 000 000", with no-break spaces.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), "\u00a0");
  }
  return digits;
}

}  // namespace

std::string CatchingUpText(std::uint64_t reached, std::uint64_t total) {
  return Fill(texts::kCatchingUp, {Grouped(reached), Grouped(total)});
}

std::string CatchUpStoppedText(std::uint64_t reached, std::uint64_t total) {
  return Fill(texts::kCatchUpStopped, {Grouped(reached), Grouped(total)});
}

std::uint64_t CatchUpPace::Next(double secondsOfLast) {
  constexpr double kSlice = 0.02;
  constexpr std::uint64_t kFewest = 64;
  constexpr std::uint64_t kMost = std::uint64_t{1} << 22;
  if (secondsOfLast > 0) {
    // Halved at most, doubled at most, so that one slow slice (a page
    // hidden, a collection) does not swing the next.
    const double wanted = static_cast<double>(cycles_) * kSlice / secondsOfLast;
    const double bounded =
        std::clamp(wanted, static_cast<double>(cycles_) / 2, static_cast<double>(cycles_) * 2);
    cycles_ = std::clamp(static_cast<std::uint64_t>(bounded), kFewest, kMost);
  }
  return cycles_;
}

LabState::LabState() : session_(chosen_) {}

bool LabState::Choose(Control control, double value) {
  return Become(lab::Choose(chosen_, control, value));
}

bool LabState::Choose(Control control, std::string_view typed) {
  return Become(lab::Choose(chosen_, control, typed));
}

bool LabState::Become(const LabSettings& chosen) {
  if (chosen == chosen_) return false;
  StopCatchingUp();
  chosen_ = chosen;
  session_.Change(chosen_);
  return true;
}

void LabState::ChangeTo(const LabSettings& settings) {
  StopCatchingUp();
  chosen_ = settings;
  session_.Change(chosen_);
}

LabState::Opened LabState::Open(const LabScenario& scenario) {
  chosen_ = scenario.Settings;
  session_.Change(scenario.Settings);
  session_.RecordEvents(false);
  owed_ = scenario;
  reached_ = 0;
  total_ = scenario.Cycle;
  placed_ = false;
  Opened opened;
  opened.Verdict = RunOwed(CyclesOpenedAtOnce(scenario.Settings));
  if (scenario.Placed) opened.List = PermutationText(*scenario.Placed);
  opened.ColourByDigit = scenario.ColourByDigit;
  return opened;
}

LabState::CaughtUp LabState::CatchUp(std::uint64_t cycles) {
  if (!owed_) return CatchingUp();
  std::optional<std::string> verdict = RunOwed(cycles);
  CaughtUp caught = CatchingUp();
  caught.Verdict = std::move(verdict);
  return caught;
}

LabState::CaughtUp LabState::CatchingUp() const {
  return {reached_, total_, !owed_, std::nullopt};
}

std::optional<std::string> LabState::RunOwed(std::uint64_t cycles) {
  // A scenario's cycles are not logged: only what follows them is.
  const bool recording = session_.Recording();
  session_.RecordEvents(false);
  std::optional<std::string> verdict;
  for (;;) {
    if (owed_->Placed && !placed_ && reached_ == owed_->PlacedAt) {
      verdict = Placed(Place(session_, *owed_->Placed)).Message;
      placed_ = true;
    }
    if (reached_ >= owed_->Cycle || cycles == 0) break;
    session_.Step();
    ++reached_;
    --cycles;
  }
  if (reached_ >= owed_->Cycle) owed_.reset();
  session_.RecordEvents(recording);
  return verdict;
}

Placement LabState::PlaceTyped(std::string_view text) {
  StopCatchingUp();
  return Placed(lab::PlaceTyped(session_, text));
}

Placement LabState::PlaceChosen(int choice) {
  StopCatchingUp();
  return Placed(lab::PlaceChosen(session_, choice));
}

Placement LabState::Placed(Placement placement) {
  chosen_.Load = session_.Settings().Load;
  return placement;
}

LabState::PhaseStep LabState::StepPhase() {
  owed_.reset();  // a phase shown is the user's act too
  const std::optional<LabSession::MatchingPreview> coming = session_.ComingMatching();
  const int phases = coming ? 3 * static_cast<int>(coming->Iterations.size()) : 0;
  const int next = phase_ ? *phase_ + 1 : 0;
  if (next >= phases) {
    phase_.reset();
    return {lab::StepByHand(session_), std::nullopt};
  }
  phase_ = next;
  const load::VoqScheduler::Iteration& iteration =
      coming->Iterations[static_cast<std::size_t>(next / 3)];
  PhaseStep step{{}, next};
  if (next % 3 == 0 && coming->Iterations.size() > 1) {
    step.Lines.push_back(Fill(texts::kLogIteration, {std::to_string(next / 3 + 1)}));
  }
  for (std::string& line : PhaseLines(iteration, static_cast<SchedulingPhase>(next % 3))) {
    step.Lines.push_back(std::move(line));
  }
  // Told as the log tells a cycle: for the networks small enough to log.
  if (session_.Ports() > kMaxLoggedPorts) step.Lines.clear();
  return step;
}

std::uint64_t RunClock::Due(double seconds, int cyclesPerSecond) {
  if (!(seconds > 0) || cyclesPerSecond <= 0) return 0;
  owed_ = std::min(owed_ + seconds * cyclesPerSecond, cyclesPerSecond * 0.25 + 1.0);
  const double whole = std::floor(owed_);
  owed_ -= whole;
  return static_cast<std::uint64_t>(whole);
}

}  // namespace banyan::lab
