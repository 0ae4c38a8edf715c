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

std::optional<std::string> OpenScenario(LabSession& session, const LabScenario& scenario) {
  session.Change(scenario.Settings);
  session.RecordEvents(false);
  if (!scenario.Placed) {
    for (std::uint64_t i = 0; i < scenario.Cycle; ++i) session.Step();
    return std::nullopt;
  }
  for (std::uint64_t i = 0; i < scenario.PlacedAt; ++i) session.Step();
  const Placement placement = Place(session, *scenario.Placed);
  for (std::uint64_t i = scenario.PlacedAt; i < scenario.Cycle; ++i) session.Step();
  return placement.Message;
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
  chosen_ = chosen;
  session_.Change(chosen_);
  return true;
}

void LabState::ChangeTo(const LabSettings& settings) {
  chosen_ = settings;
  session_.Change(chosen_);
}

LabState::Opened LabState::Open(const LabScenario& scenario) {
  chosen_ = scenario.Settings;
  Opened opened;
  opened.Verdict = OpenScenario(session_, scenario);
  chosen_.Load = session_.Settings().Load;
  if (scenario.Placed) opened.List = PermutationText(*scenario.Placed);
  opened.ColourByDigit = scenario.ColourByDigit;
  return opened;
}

Placement LabState::PlaceTyped(std::string_view text) {
  return Placed(lab::PlaceTyped(session_, text));
}

Placement LabState::PlaceChosen(int choice) {
  return Placed(lab::PlaceChosen(session_, choice));
}

Placement LabState::Placed(Placement placement) {
  chosen_.Load = session_.Settings().Load;
  return placement;
}

std::uint64_t RunClock::Due(double seconds, int cyclesPerSecond) {
  if (!(seconds > 0) || cyclesPerSecond <= 0) return 0;
  owed_ = std::min(owed_ + seconds * cyclesPerSecond, cyclesPerSecond * 0.25 + 1.0);
  const double whole = std::floor(owed_);
  owed_ -= whole;
  return static_cast<std::uint64_t>(whole);
}

}  // namespace banyan::lab
