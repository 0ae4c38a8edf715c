/*
 * Carries out what the user does in the lab: placing permutations, stepping forward and back,
 * catching up on an opened scenario and playing on a hand board. The free functions act on a bare
 * LabSession; the LabState methods wrap them and keep the chosen settings, the session, its
 * copies, the log counts and the board in step with each other. A cycle run by LabState leaves one
 * entry in logged_, and a copy of the session is taken before some cycles; a step back needs both.
 * An action that changes the network has to call Forget, since copies and counts of an older
 * network would otherwise be stepped back into.
 */
#include "core/lab/lab_flows.h"

#include <algorithm>
#include <cmath>

#include "core/fabrics/voq_crossbar.h"
#include "core/lab/cycle_log.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"

namespace banyan::lab {

Placement Place(LabSession& session, const Permutation& permutation) {
  Placement placement;
  // Read before PlacePermutation, which turns the traffic off: afterwards the load would no longer
  // tell whether there had been any.
  placement.TrafficTurnedOff = session.Settings().Load > 0;
  const std::uint32_t placed = session.PlacePermutation(permutation);
  const std::uint32_t wanted = PacketsOf(permutation);
  placement.Placed = true;
  placement.Message = PlacementMessage(FabricConflict(session.Settings(), permutation), placed,
                                       wanted, placement.TrafficTurnedOff);
  placement.LogLine = PlacementLogLine(permutation);
  placement.List = PermutationText(permutation);
  return placement;
}

Placement PlaceTyped(LabSession& session, std::string_view text) {
  const ParsedPermutation parsed = ParsePermutation(text, session.Ports());
  // A refused list never reaches the session. Placed stays false, which LabState::Placed relies on
  // to keep its copies, and the text goes back as typed so that the field keeps it.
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

std::vector<std::string> StepByHand(LabSession& session, bool phases) {
  const bool recording = session.Recording();
  // Events are recorded for this one cycle if the network is small enough to log. The lines have
  // to be built before the run's own choice is put back.
  session.RecordEvents(Ports(session.Settings()) <= kMaxLoggedPorts);
  session.Step();
  std::vector<std::string> lines = CycleLogLines(session, phases);
  session.RecordEvents(recording);
  return lines;
}

std::uint64_t CyclesOpenedAtOnce(const LabSettings& settings) {
  // The floor of 1 keeps the division from giving a slice of no cycles when the ports outnumber
  // 2^20.
  return std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / Ports(settings));
}

namespace {

// 1000000 as "1 000 000", with no-break spaces.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so that an insertion never shifts the places still to come. For 1234567
  // it inserts at 4, then at 1, and stops at -2, which is why the index is signed. Three digits
  // start at 0 and get no space.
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

// Scales the last slice by how far its time missed kSlice. A time of zero or less leaves the count
// alone, so a first call with 0 gives the starting 1024.
std::uint64_t CatchUpPace::Next(double secondsOfLast) {
  constexpr double kSlice = 0.02;
  constexpr std::uint64_t kFewest = 64;
  constexpr std::uint64_t kMost = std::uint64_t{1} << 22;
  if (secondsOfLast > 0) {
    // Halved at most, doubled at most, so that one slow slice (a page
    // hidden, a collection) does not swing the next.
    const double wanted = static_cast<double>(cycles_) * kSlice / secondsOfLast;
    // After 1024 cycles in 0.01 s, 2048 are wanted and allowed. After 1024 in 0.1 s about 205 are
    // wanted, but the bound gives 512.
    const double bounded =
        std::clamp(wanted, static_cast<double>(cycles_) / 2, static_cast<double>(cycles_) * 2);
    // The outer limits hold whatever the clock says. Without kFewest, repeated halving would reach
    // 0 and the catching up would never end.
    cycles_ = std::clamp(static_cast<std::uint64_t>(bounded), kFewest, kMost);
  }
  return cycles_;
}

// chosen_ has to stay declared before session_, as members are built in the order of their
// declaration and the session is made from it.
LabState::LabState() : session_(chosen_) {}

bool LabState::Choose(Control control, double value) {
  return Become(lab::Choose(chosen_, control, value));
}

bool LabState::Choose(Control control, std::string_view typed) {
  return Become(lab::Choose(chosen_, control, typed));
}

// The comparison comes first, so that an unchanged value leaves even a catching up running.
// FollowBoard comes after Change because it builds the board from the session's settings.
bool LabState::Become(const LabSettings& chosen) {
  if (chosen == chosen_) return false;
  StopCatchingUp();
  chosen_ = chosen;
  session_.Change(chosen_);
  Forget();
  FollowBoard();
  return true;
}

// Unlike Become, this does not compare: the same settings given again still change the session and
// forget its past.
void LabState::ChangeTo(const LabSettings& settings) {
  StopCatchingUp();
  chosen_ = settings;
  session_.Change(chosen_);
  Forget();
  FollowBoard();
}

std::vector<std::string> LabState::Step() {
  StopCatchingUp();
  StepRemembered();
  std::vector<std::string> lines = CycleLogLines(session_);
  // Logged even when no events were recorded and the count is 0, because logged_ needs one entry
  // for each cycle that can be undone.
  Logged(lines.size());
  return lines;
}

std::vector<std::string> LabState::StepByHand(bool phases) {
  StopCatchingUp();
  // Logged whatever the run records, as lab::StepByHand runs it.
  Checkpoint();
  std::vector<std::string> lines = lab::StepByHand(session_, phases);
  Logged(lines.size());
  return lines;
}

void LabState::Reset() {
  StopCatchingUp();
  session_.Reset();
  Forget();
}

void LabState::StepRemembered() {
  Checkpoint();
  session_.Step();
}

// Must run before the session steps, so that the copy holds the state the cycle starts from. The
// test on the last copy avoids a second one when a step back has returned to a cycle already
// copied.
void LabState::Checkpoint() {
  phase_.reset();
  const std::uint64_t cycle = session_.Cycle();
  if (cycle % kCheckpointEvery == 0 &&
      (checkpoints_.empty() || checkpoints_.back().Cycle() != cycle)) {
    checkpoints_.push_back(session_);
    // The oldest goes once the next one alone reaches back far enough.
    while (checkpoints_.size() > 1 && cycle - checkpoints_[1].Cycle() >= kStepsBack) {
      // With copies at 0, 64, 128 and 192 and the cycle at 192, the copy at 64 reaches 128 cycles
      // back by itself, so the one at 0 goes.
      checkpoints_.pop_front();
    }
  }
}

// Closes the entry of the cycle just run, adding the lines said since the cycle before it. Call it
// after the session has stepped: the reach is counted from the new cycle. With the oldest copy at
// 64 and the session at 193, 129 entries stay; with no copies, none do.
void LabState::Logged(std::size_t lines) {
  logged_.push_back(lines + unsteppedLines_);
  unsteppedLines_ = 0;
  // Only the cycles since the oldest copy can be stepped back through.
  const std::uint64_t reach =
      checkpoints_.empty() ? 0 : session_.Cycle() - checkpoints_.front().Cycle();
  while (logged_.size() > reach) logged_.pop_front();
}

void LabState::FollowBoard() {
  if (!board_) return;
  board_ = HandBoard::Make(session_.Settings());
}

std::string LabState::ToggleBoard() {
  StopCatchingUp();
  if (board_) {
    board_.reset();
    return std::string(texts::kBoardOff);
  }
  if (!HandBoard::Applies(session_.Settings())) return std::string(texts::kBoardNone);
  board_ = HandBoard::Make(session_.Settings());
  // A permutation already placed in the run is drawn at once, so that the board does not open
  // empty beside it.
  if (session_.Placed()) board_->Draw(*session_.Placed());
  return std::string(texts::kBoardOn);
}

LabState::BoardAction LabState::ActOnBoard(const HandBoard::Target& target) {
  if (!board_) return {};
  // Act runs before Drawn is read, as the list returned has to show the board after the action.
  // The other board actions keep the same order.
  std::string said = board_->Act(target);
  return {std::move(said), PermutationText(board_->Drawn())};
}

LabState::BoardAction LabState::SolveBoard() {
  if (!board_) return {};
  std::string said = board_->Solve();
  return {std::move(said), PermutationText(board_->Drawn())};
}

LabState::BoardAction LabState::StepBoardAlgorithm() {
  if (!board_) return {std::string(texts::kBoardNone), {}};
  std::string said = board_->StepAlgorithm();
  // Counts the one line in LogLines, so that the next cycle's entry, or a step back before it,
  // includes it.
  ++unsteppedLines_;
  return {said, PermutationText(board_->Drawn()), {said}};
}

LabState::BoardAction LabState::ShowBlocking() {
  if (!board_) return {std::string(texts::kBoardNone), {}};
  const std::optional<std::string> said = board_->ShowBlocking();
  // An empty answer means that no blocking sequence was played; the board's list is still
  // returned.
  if (!said) return {std::string(texts::kClosNeverBlocks), PermutationText(board_->Drawn())};
  return {*said, PermutationText(board_->Drawn())};
}

LabState::BoardAction LabState::ClearBoard() {
  if (!board_) return {};
  board_->Clear();
  return {std::string(texts::kBoardOn), PermutationText(board_->Drawn())};
}

std::string LabState::CheckBoard() const {
  return board_ ? board_->Check() : std::string(texts::kBoardNone);
}

LabScenario LabState::Scenario(bool colourByDigit) const {
  LabScenario scenario = ScenarioOf(session_, colourByDigit);
  if (board_) scenario.Board = BoardScenario{board_->Drawn(), board_->SettingText()};
  return scenario;
}

void LabState::Forget() {
  checkpoints_.clear();
  logged_.clear();
  unsteppedLines_ = 0;
  phase_.reset();
}

std::uint64_t LabState::CyclesBack() const {
  if (checkpoints_.empty()) return 0;
  // A step back needs a copy to run again from and a count of lines to take off, so the shorter of
  // the two sets the limit.
  return std::min<std::uint64_t>(session_.Cycle() - checkpoints_.front().Cycle(), logged_.size());
}

LabState::SteppedBack LabState::StepBack() {
  StopCatchingUp();
  if (CyclesBack() == 0) return {false, 0, std::string(texts::kNoStepBack)};
  // From cycle 130 with copies at 0, 64 and 128, the target is 129: the copy at 128 is restored
  // and one cycle run again. Copies later than the target are dropped. CyclesBack being above 0
  // means that the oldest copy is at or before the target, so the deque never empties here.
  const std::uint64_t target = session_.Cycle() - 1;
  while (checkpoints_.back().Cycle() > target) checkpoints_.pop_back();
  const bool recording = session_.Recording();
  session_ = checkpoints_.back();
  // The copy carries the recording choice of its own time, so the present one is put back. The
  // cycles run again go straight to the session, leaving logged_ and the copies as they are.
  session_.RecordEvents(recording);
  while (session_.Cycle() < target) session_.Step();
  // Includes the lines said since the last cycle, such as phases shown for a cycle that has not
  // run yet, because they stand after it in the log.
  SteppedBack back{true, logged_.back() + unsteppedLines_,
                   Fill(texts::kSteppedBack, {std::to_string(session_.Cycle())})};
  logged_.pop_back();
  unsteppedLines_ = 0;
  return back;
}

LabState::Opened LabState::Open(const LabScenario& scenario) {
  chosen_ = scenario.Settings;
  session_.Change(scenario.Settings);
  Forget();
  // The board as the scenario left it, or none.
  board_.reset();
  if (scenario.Board && HandBoard::Applies(session_.Settings())) {
    board_ = HandBoard::Make(session_.Settings());
    board_->Draw(scenario.Board->Drawn);
    board_->ReadSetting(scenario.Board->Setting);
  }
  // Recording stays off once the scenario is open: RunOwed restores the value it finds, which is
  // this one.
  session_.RecordEvents(false);
  owed_ = scenario;
  reached_ = 0;
  total_ = scenario.Cycle;
  placed_ = false;
  Opened opened;
  opened.Verdict = RunOwed(CyclesOpenedAtOnce(scenario.Settings));
  if (scenario.Placed) opened.List = PermutationText(*scenario.Placed);
  // The list of outputs and the board agree.
  if (board_) opened.List = PermutationText(board_->Drawn());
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

// Needs owed_ to be set; both callers see to that. It is emptied once the last cycle has run, and
// until then the next call goes on from reached_.
std::optional<std::string> LabState::RunOwed(std::uint64_t cycles) {
  // A scenario's cycles are not logged: only what follows them is.
  const bool recording = session_.Recording();
  session_.RecordEvents(false);
  std::optional<std::string> verdict;
  for (;;) {
    // Tested before the loop may end, so that a permutation due at the very last cycle is still
    // placed, even with no cycles left to run. placed_ prevents a second placing when a slice ends
    // exactly at PlacedAt and the next one starts there.
    if (owed_->Placed && !placed_ && reached_ == owed_->PlacedAt) {
      // Uses the free Place, as the member PlaceTyped and PlaceChosen would empty owed_ while this
      // loop still reads it.
      verdict = Placed(Place(session_, *owed_->Placed)).Message;
      placed_ = true;
    }
    if (reached_ >= owed_->Cycle || cycles == 0) break;
    // Only the last cycles can be stepped back into: copies of the session
    // before them would cost a long catching up its time.
    if (owed_->Cycle - reached_ <= kStepsBack + kCheckpointEvery) {
      // Starts kCheckpointEvery cycles early, because a copy is taken only at a multiple of 64.
      // Where the session's cycle equals reached_, a scenario of 1000 cycles comes here from 808
      // and makes its first copy at 832, leaving 168 cycles to step back through.
      StepRemembered();
    } else {
      session_.Step();
    }
    Logged(0);
    ++reached_;
    --cycles;
  }
  if (reached_ >= owed_->Cycle) owed_.reset();
  session_.RecordEvents(recording);
  return verdict;
}

Placement LabState::PlaceTyped(std::string_view text) {
  // Ends a catching up even if the list is then refused.
  StopCatchingUp();
  return Placed(lab::PlaceTyped(session_, text));
}

Placement LabState::PlaceChosen(int choice) {
  StopCatchingUp();
  return Placed(lab::PlaceChosen(session_, choice));
}

Placement LabState::Placed(Placement placement) {
  // Keeps the chosen load equal to the one running. If placing turned 0.5 into 0 and chosen_ still
  // held 0.5, choosing 0.5 again would count as no change in Become.
  chosen_.Load = session_.Settings().Load;
  // A permutation placed starts the network empty: the cycles before it
  // are not stepped back into. The board draws it too.
  if (placement.Placed) {
    Forget();
    if (board_ && session_.Placed()) board_->Draw(*session_.Placed());
  }
  return placement;
}

LabState::PhaseStep LabState::StepPhase() {
  // StopCatchingUp is not used here, as it would clear phase_ too and each call would start again
  // from the first phase.
  owed_.reset();  // a phase shown is the user's act too
  const std::optional<LabSession::MatchingPreview> coming = session_.ComingMatching();
  // The iterations with anything asked: those after them say nothing.
  std::size_t asking = 0;
  if (coming) {
    while (asking < coming->Iterations.size() &&
           std::any_of(coming->Iterations[asking].Requests.begin(),
                       coming->Iterations[asking].Requests.end(),
                       [](const auto& outputs) { return !outputs.empty(); })) {
      ++asking;
    }
  }
  const int phases = 3 * static_cast<int>(asking);
  // Phases are numbered across the iterations, three to each. With two iterations asking they run
  // from 0 to 5, and phase 4 is the second phase of the second iteration. With nothing to show,
  // phases is 0 and the cycle runs at once.
  const int next = phase_ ? *phase_ + 1 : 0;
  const bool logged = session_.Ports() <= kMaxLoggedPorts;
  if (next >= phases) {
    // The phases shown stand in the log under the cycle's own heading, once.
    const bool shown = phase_.has_value();
    phase_.reset();
    std::vector<std::string> before;
    if (coming && coming->Iterations.empty() && logged) {
      // A scheduler that iterates not finds its matching whole: said so,
      // with each pair's queue, the weight maximum-weight matching adds.
      const auto* voq = dynamic_cast<const load::VoqCrossbar*>(&session_.Fabric());
      std::string pairs;
      for (std::uint32_t input = 0; input < coming->Match.size(); ++input) {
        const std::uint32_t output = coming->Match[input];
        if (output == load::VoqScheduler::kNone) continue;
        if (!pairs.empty()) pairs += ", ";
        pairs +=
            Fill(texts::kLogWholeMatchingPair, {std::to_string(input), std::to_string(output),
                                                std::to_string(voq->QueueLength(input, output))});
      }
      before.push_back(
          Fill(texts::kLogWholeMatching, {std::string(SchedulerLabel(session_.Settings().Schedule)),
                                          pairs.empty() ? std::string(texts::kClosNone) : pairs}));
    }
    // Counted with the cycle's lines, for a step back to take them off.
    unsteppedLines_ += before.size();
    // Here the member StepByHand runs, whose call to Logged takes in unsteppedLines_; the lines of
    // `before` had to be counted ahead of it.
    std::vector<std::string> lines = StepByHand(!shown);
    // After the cycle's heading: the empty line and the cycle's number.
    const auto heading = std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(lines.size()));
    lines.insert(lines.begin() + heading, before.begin(), before.end());
    return {lines, std::nullopt};
  }
  phase_ = next;
  // Reached only with next below phases, so coming holds a value and the index falls within the
  // iterations counted as asking.
  const load::VoqScheduler::Iteration& iteration =
      coming->Iterations[static_cast<std::size_t>(next / 3)];
  PhaseStep step{{}, next};
  if (next == 0) {
    step.Lines.push_back(Fill(texts::kLogPhasesOf, {std::to_string(session_.Cycle() + 1)}));
  }
  if (next % 3 == 0 && coming->Iterations.size() > 1) {
    step.Lines.push_back(Fill(texts::kLogIteration, {std::to_string(next / 3 + 1)}));
  }
  for (std::string& line : PhaseLines(iteration, static_cast<SchedulingPhase>(next % 3))) {
    step.Lines.push_back(std::move(line));
  }
  // Told as the log tells a cycle: for the networks small enough to log.
  if (!logged) step.Lines.clear();
  // Counted after the clearing above, so that a step back takes off just the lines handed out. A
  // network too large to log still reports its phase.
  unsteppedLines_ += step.Lines.size();
  return step;
}

std::uint64_t RunClock::Due(double seconds, int cyclesPerSecond) {
  // Written as a negation so that a NaN is refused too. A speed of 0 yields no cycles here.
  if (!(seconds > 0) || cyclesPerSecond <= 0) return 0;
  // At 10 cycles a second the cap is 3.5: a stall of two seconds gives 3 cycles and carries 0.5.
  // The added 1.0 matters at slow speeds, as a cap of 0.25 at one cycle a second would never let a
  // whole cycle fall due.
  owed_ = std::min(owed_ + seconds * cyclesPerSecond, cyclesPerSecond * 0.25 + 1.0);
  const double whole = std::floor(owed_);
  owed_ -= whole;
  return static_cast<std::uint64_t>(whole);
}

std::string_view ActionKey(LabAction action) {
  switch (action) {
    case LabAction::Step:
      return "step";
    case LabAction::StepBack:
      return "stepBack";
    case LabAction::Phase:
      return "phase";
    case LabAction::Run:
      return "run";
    case LabAction::Reset:
      return "reset";
    case LabAction::Board:
      return "board";
    case LabAction::BoardCheck:
      return "boardCheck";
    case LabAction::BoardSolve:
      return "boardSolve";
    case LabAction::BoardStep:
      return "boardStep";
    case LabAction::BoardClear:
      return "boardClear";
    case LabAction::BoardBlocking:
      return "boardBlocking";
  }
  // Reached only by a value that is none of the cases above.
  return "step";
}

ActionState ActionOf(const LabState& lab, LabAction action) {
  const load::FabricRules& fabric = load::RulesOf(lab.Session().Settings().Fabric);
  const bool board = lab.Board() != nullptr;
  switch (action) {
    case LabAction::Step:
    case LabAction::Run:
    case LabAction::Reset:
      return {};
    case LabAction::StepBack:
      if (lab.CyclesBack() > 0) return {};
      return {false, texts::kWhyNoStepBack};
    case LabAction::Phase:
      if (fabric.Phased) return {};
      return {false, texts::kWhyNoPhase};
    case LabAction::Board:
      if (HandBoard::Applies(lab.Session().Settings())) return {};
      return {false, texts::kWhyNoBoard};
    case LabAction::BoardCheck:
    case LabAction::BoardSolve:
    case LabAction::BoardStep:
    case LabAction::BoardClear:
      if (board) return {};
      return {false, texts::kWhyBoardClosed};
    case LabAction::BoardBlocking:
      // The closed board is tested first, so that the reason given is the one the user can act on
      // before the fabric's own.
      if (!board) return {false, texts::kWhyBoardClosed};
      if (fabric.HandBoard == load::Board::Calls) return {};
      return {false, texts::kWhyNoBlocking};
  }
  return {};
}

}  // namespace banyan::lab
