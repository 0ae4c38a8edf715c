#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lab/hand_board.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"
#include "core/lab/scenario.h"

namespace banyan::lab {

// What the lab does when the user acts, the same on every surface; a
// surface shows what comes back and decides nothing of it.

// What placing a permutation did: whether it was placed (a list that is not
// one leaves the network as it was), whether the traffic was turned off for
// it, the verdict to say, the log's line for it, and the list as it now
// stands in the typed field.
struct Placement {
  bool Placed = false;
  bool TrafficTurnedOff = false;
  std::string Message;
  std::string LogLine;
  std::string List;
};
// The permutation's packets on an empty network with the traffic off.
Placement Place(LabSession& session, const Permutation& permutation);
// A list typed as "3 7 0 1 2 4 5 6", or one of the ready ones (0 identity,
// 1 bit reversal, 2 the perfect shuffle, 3 a random one).
Placement PlaceTyped(LabSession& session, std::string_view text);
Placement PlaceChosen(LabSession& session, int choice);

// One cycle by hand: logged at any speed for a network small enough to log,
// whatever the run records. Its log lines.
std::vector<std::string> StepByHand(LabSession& session, bool phases = true);

// The cycles of a scenario that open at once: about a million packet
// places' worth (131,072 cycles at 8 ports, 16,384 at 64), a fraction of a
// second on either surface. The rest are run a slice at a time.
std::uint64_t CyclesOpenedAtOnce(const LabSettings& settings);

// What a surface says while a scenario's cycles are caught up, and when the
// user stops them: the cycles in groups of three digits, as a Russian
// reader reads a million.
std::string CatchingUpText(std::uint64_t reached, std::uint64_t total);
std::string CatchUpStoppedText(std::uint64_t reached, std::uint64_t total);

// The cycles a surface runs in its next slice of catching up, so that each
// slice takes about a fiftieth of a second wherever it runs: it hears how
// long the last one took, on a clock of its own.
class CatchUpPace {
 public:
  std::uint64_t Next(double secondsOfLast);

 private:
  std::uint64_t cycles_ = 1024;
};

// The lab as a user works it, on every surface: the settings chosen in its
// controls, the session they run, and what each action does to both. A
// permutation that turns the traffic off sets the load chosen to 0 too.
class LabState {
 public:
  LabState();
  const LabSettings& Chosen() const { return chosen_; }
  const LabSession& Session() const { return session_; }
  // For the recording of events; the run steps and resets through Step and
  // Reset, which end a catching up.
  LabSession& Session() { return session_; }

  // A control's new value, or the settings whole: the network starts empty.
  // A value the user set again as it was changes nothing, so that a field
  // left (and its change event) never empties a run: whether it changed.
  bool Choose(Control control, double value);
  bool Choose(Control control, std::string_view typed);
  void ChangeTo(const LabSettings& settings);
  // A scenario opened: its settings, cycles and permutation. What the view
  // then shows comes with it: the verdict on the permutation, the list of
  // outputs (empty where the scenario places none, so that an older list
  // does not stand beside a network it is not on), and the colouring. A
  // highlight chosen before does not survive it.
  //
  // It runs its cycles up to those that open at once (its permutation placed
  // at its cycle, nothing recorded); the rest are owed, and CatchUp runs
  // them a slice at a time while the surface shows how far it is and can
  // stop. Any other action of the user's ends the catching up where it is.
  struct Opened {
    std::optional<std::string> Verdict;
    std::string List;
    bool ColourByDigit = false;
  };
  Opened Open(const LabScenario& scenario);
  struct CaughtUp {
    std::uint64_t Reached = 0;  // the scenario's cycles run so far
    std::uint64_t Total = 0;    // and all it asks for
    bool Done = true;
    // The verdict on the permutation when this slice placed it.
    std::optional<std::string> Verdict;
  };
  CaughtUp CatchUp(std::uint64_t cycles);
  // Where the catching up stands: Done once every cycle has run or it was
  // stopped, with the cycles of the last scenario reached and asked for.
  CaughtUp CatchingUp() const;
  // The user stops it: the lab stays at the cycle reached. Any action that
  // ends a catching up shows no phase any more either.
  void StopCatchingUp() {
    owed_.reset();
    phase_.reset();
  }
  Placement PlaceTyped(std::string_view text);
  Placement PlaceChosen(int choice);
  // `phases` false: the matching's phases were shown one at a time, and the
  // log does not repeat them.
  std::vector<std::string> StepByHand(bool phases = true);
  // A cycle of virtual output queues at the teacher's pace: each call shows
  // the next phase of the coming matching (requests, grants, accepts, each
  // iteration in turn) and, after the last, runs the cycle by hand. What it
  // says, and the phase now shown (0 the first iteration's requests), none
  // once the cycle ran. Every other fabric's cycle is one step.
  struct PhaseStep {
    std::vector<std::string> Lines;
    std::optional<int> Phase;
  };
  PhaseStep StepPhase();
  std::optional<int> Phase() const { return phase_; }

  // A cycle of the run, and a reset: the user's too. A cycle's log lines,
  // when its events are recorded (see CycleLogLines).
  std::vector<std::string> Step();
  void Reset();

  // A step back: the lab returns to the cycle before, exactly as it stood
  // then (every counter, the picture, the figures), so that a teacher can
  // go back and forth through a conflict; a step forward is a cycle again,
  // the same one, as the run is the same. The last kStepsBack cycles at
  // least can be stepped back through since the network last started
  // empty; the lab keeps a copy of itself every kCheckpointEvery cycles and
  // runs the cycles since, so that its memory stays a few copies of the
  // network however long it runs. What a step back did: whether it could,
  // the log lines the cycle undone had added (its phases' too), which the
  // surface takes off its log's end, and what to say.
  static constexpr std::uint64_t kStepsBack = 128;
  static constexpr std::uint64_t kCheckpointEvery = 64;
  struct SteppedBack {
    bool Done = false;
    std::size_t LogLinesUndone = 0;
    std::string Said;  // the cycle returned to, or why there is none
  };
  SteppedBack StepBack();
  // The cycles a step back can go through now.
  std::uint64_t CyclesBack() const;

  // Routing by hand (see HandBoard), in a network of two-by-two elements:
  // the board is shown in place of the run while it is on. It follows the
  // settings (a new network, a new board), and a permutation placed in the
  // run is drawn on it too, so that the list of outputs and the board
  // agree. What turning it on or off says.
  const HandBoard* Board() const { return board_.get(); }
  std::string ToggleBoard();
  // An action on the board, what it says and the list of outputs it leaves.
  struct BoardAction {
    std::string Said;
    std::string List;
    // Lines for the log: an algorithm's step is logged, so that the class
    // can read it back (a step back takes them off with the cycle before).
    std::vector<std::string> LogLines = {};
  };
  BoardAction ActOnBoard(const HandBoard::Target& target);
  BoardAction SolveBoard();
  BoardAction StepBoardAlgorithm();
  BoardAction ClearBoard();
  // A blocking sequence played onto a Clos network's board.
  BoardAction ShowBlocking();
  std::string CheckBoard() const;
  // The scenario of the lab as it stands: the session's, and the board's.
  LabScenario Scenario(bool colourByDigit) const;

 private:
  Placement Placed(Placement placement);
  bool Become(const LabSettings& chosen);
  // Runs up to `cycles` of the scenario owed, placing its permutation when
  // its cycle comes: the verdict, if it did.
  std::optional<std::string> RunOwed(std::uint64_t cycles);
  // One cycle of the session, remembered for a step back with the log lines
  // it added.
  void StepRemembered();
  // A copy of the session before a cycle, when it is one of the copies kept.
  void Checkpoint();
  void Logged(std::size_t lines);
  void Forget();

  LabSettings chosen_;
  LabSession session_;
  // Copies of the session at cycles kCheckpointEvery apart, the oldest
  // first, and the log lines each cycle since the oldest added.
  std::deque<LabSession> checkpoints_;
  std::deque<std::size_t> logged_;
  std::size_t unsteppedLines_ = 0;  // a phase's, before its cycle runs
  std::unique_ptr<HandBoard> board_;
  void FollowBoard();
  // The scenario whose cycles are still owed, and how many of them ran.
  std::optional<LabScenario> owed_;
  std::uint64_t reached_ = 0;
  std::uint64_t total_ = 0;
  bool placed_ = false;
  std::optional<int> phase_;
};

// The lab's actions, each with when it applies and, where it does not, why:
// the surfaces enable their buttons and keys from this and decide nothing
// themselves.
enum class LabAction {
  Step,
  StepBack,
  Phase,
  Run,
  Reset,
  Board,
  BoardCheck,
  BoardSolve,
  BoardStep,
  BoardClear,
  BoardBlocking,
};
inline constexpr LabAction kLabActions[] = {
    LabAction::Step,      LabAction::StepBack,   LabAction::Phase,        LabAction::Run,
    LabAction::Reset,     LabAction::Board,      LabAction::BoardCheck,   LabAction::BoardSolve,
    LabAction::BoardStep, LabAction::BoardClear, LabAction::BoardBlocking};
// The action's name in the page's data.
std::string_view ActionKey(LabAction action);
struct ActionState {
  bool Applies = true;
  std::string_view WhyNot;  // empty where it applies
};
ActionState ActionOf(const LabState& lab, LabAction action);

// The run's clock: the cycles owed at a speed for the time since the last
// frame, a fraction carried to the next, and at most a quarter of a
// second's worth at once, so that a stalled frame does not run a burst. At
// the top speed (0) a frame runs batches of kTopSpeedBatch cycles for half
// of it, so that the surface draws and answers in the other half.
class RunClock {
 public:
  static constexpr int kTopSpeedBatch = 64;
  void Start() { owed_ = 0; }
  // Whole cycles due now.
  std::uint64_t Due(double seconds, int cyclesPerSecond);
  static double TopSpeedSeconds(double frameSeconds) { return frameSeconds / 2; }

 private:
  double owed_ = 0;
};

}  // namespace banyan::lab
