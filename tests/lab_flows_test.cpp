// What the lab does when the user acts, as both surfaces ask the core.
#include <gtest/gtest.h>

#include <functional>

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/voq_crossbar.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_texts.h"
#include "tests/counters_helpers.h"

namespace banyan::lab {
namespace {

// A value set again as it was (a field left, its change event after the
// typing) changes nothing: the run goes on.
TEST(LabStateTest, AValueSetAgainAsItWasKeepsTheRun) {
  LabState lab;
  for (int i = 0; i < 5; ++i) lab.Session().Step();
  EXPECT_FALSE(lab.Choose(Control::Load, 0.5));
  EXPECT_FALSE(lab.Choose(Control::Stages, 3));
  EXPECT_EQ(lab.Session().Cycle(), 5U);
  EXPECT_TRUE(lab.Choose(Control::Load, 0.7));
  EXPECT_EQ(lab.Session().Cycle(), 0U) << "a new load starts the count again";
  EXPECT_EQ(lab.Session().Settings().Load, 0.7);
}

// The seed is typed, as banyan-load takes it: every whole number of 64
// bits, to the last digit, and nothing else; the other numbers read the
// text typed as a number.
TEST(LabStateTest, TheSeedIsTypedToItsLastDigit) {
  struct Typed {
    std::string_view Text;
    std::uint64_t Seed;  // 7, the seed before, where the text is refused
  };
  for (const Typed& typed :
       std::initializer_list<Typed>{{"18446744073709551615", 18446744073709551615U},
                                    {"9007199254740993", 9007199254740993U},
                                    {"0", 0},
                                    {"18446744073709551616", 7},
                                    {"-1", 7},
                                    {"1e3", 7},
                                    {" 5", 7},
                                    {"", 7}}) {
    LabState lab;
    ASSERT_TRUE(lab.Choose(Control::Seed, std::string_view("7")));
    lab.Choose(Control::Seed, typed.Text);
    EXPECT_EQ(lab.Chosen().Seed, typed.Seed) << typed.Text;
    EXPECT_EQ(ViewOf(Control::Seed, lab.Chosen()).Text, std::to_string(typed.Seed));
  }
  EXPECT_TRUE(ShapeOf(Control::Seed).Typed);
  LabState lab;
  EXPECT_TRUE(lab.Choose(Control::Load, std::string_view("0.25")));
  EXPECT_EQ(lab.Chosen().Load, 0.25);
  EXPECT_FALSE(lab.Choose(Control::Load, std::string_view("x")));
  // A double beyond 2^53 names no seed exactly: it changes nothing.
  EXPECT_FALSE(lab.Choose(Control::Seed, 1e19));
}

// A crossbar has no elements: "Элементы" does not apply to it, its ports
// stay what they were, its stages count them as 2^n, and the elements
// chosen come back with a fabric of elements.
TEST(LabStateTest, ElementsDoNotApplyToACrossbar) {
  LabState lab;
  ASSERT_TRUE(lab.Choose(Control::Radix, 4));
  lab.Choose(Control::Stages, 3);
  ASSERT_EQ(Ports(lab.Session().Settings()), 64U);
  for (const load::FabricKind fabric : {load::FabricKind::Crossbar, load::FabricKind::CrossbarInput,
                                        load::FabricKind::CrossbarOutput}) {
    ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(fabric)));
    const ControlView radix = ViewOf(Control::Radix, lab.Chosen());
    EXPECT_FALSE(radix.Enabled);
    EXPECT_FALSE(radix.Applies);
    EXPECT_EQ(Ports(lab.Session().Settings()), 64U) << "the same ports";
    EXPECT_EQ(ViewOf(Control::Stages, lab.Chosen()).Value, 6) << "64 = 2^6";
  }
  EXPECT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::Banyan)));
  EXPECT_EQ(lab.Session().Settings().Radix, 4) << "the elements chosen come back";
  EXPECT_TRUE(ViewOf(Control::Radix, lab.Chosen()).Enabled);
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::Crossbar)));
  ASSERT_TRUE(lab.Choose(Control::Stages, 5));
  EXPECT_EQ(Ports(lab.Session().Settings()), 32U) << "2^5 ports, as shown";
  EXPECT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::BatcherBanyan)));
  EXPECT_TRUE(ViewOf(Control::Radix, lab.Chosen()).Enabled) << "the banyan behind the sorter";
}

// A permutation turns the traffic off for the controls too; a list that is
// none leaves the network and the load as they were.
TEST(LabStateTest, APermutationTurnsTheLoadChosenOff) {
  LabState lab;
  lab.Session().Step();
  const Placement refused = lab.PlaceTyped("9 9 9");
  EXPECT_FALSE(refused.Placed);
  EXPECT_EQ(lab.Chosen().Load, 0.5);
  EXPECT_EQ(lab.Session().Cycle(), 1U);
  const Placement placed = lab.PlaceTyped("7 6 5 4 3 2 1 0");
  EXPECT_TRUE(placed.Placed);
  EXPECT_TRUE(placed.TrafficTurnedOff);
  EXPECT_EQ(lab.Chosen().Load, 0.0);
  EXPECT_EQ(lab.Session().Settings().Load, 0.0);
  EXPECT_EQ(placed.List, "7 6 5 4 3 2 1 0");
  EXPECT_FALSE(lab.PlaceTyped("0 1 2 3 4 5 6 7").TrafficTurnedOff) << "already off";
}

// A scenario's cycles beyond those that open at once are owed and run a
// slice at a time; however they are sliced, and wherever the permutation's
// cycle falls, the lab then stands where the cycles run straight leave it.
TEST(LabStateTest, AScenarioOpensAtOnceUpToItsShareAndCatchesUpTheRestInSlices) {
  const std::uint64_t atOnce = CyclesOpenedAtOnce(LabSettings{});
  ASSERT_EQ(atOnce, 131072U) << "8 ports";
  struct Case {
    std::uint64_t Cycle;
    std::optional<std::uint64_t> PlacedAt;  // a permutation placed then
    std::uint64_t Slice;
  };
  for (const Case& c : std::initializer_list<Case>{{atOnce + 1000, std::nullopt, 97},
                                                   {atOnce + 1000, atOnce + 500, 64},
                                                   {atOnce + 1000, atOnce + 1000, 333},
                                                   {atOnce + 1000, 3, 1000},
                                                   {5, std::nullopt, 1}}) {
    LabScenario scenario;
    scenario.Settings.Load = 0.8;
    scenario.Cycle = c.Cycle;
    if (c.PlacedAt) {
      scenario.Placed = Permutation{4, 1, 3, 5, 7, 0, 6, 2};
      scenario.PlacedAt = *c.PlacedAt;
    }
    // The same cycles run straight.
    LabSession straight(scenario.Settings);
    std::optional<std::string> expectedVerdict;
    for (std::uint64_t cycle = 0;; ++cycle) {
      if (c.PlacedAt && cycle == *c.PlacedAt)
        expectedVerdict = Place(straight, *scenario.Placed).Message;
      if (cycle == c.Cycle) break;
      straight.Step();
    }
    LabState lab;
    const LabState::Opened opened = lab.Open(scenario);
    const bool owes = c.Cycle > atOnce;
    EXPECT_EQ(lab.CatchingUp().Done, !owes) << c.Cycle;
    std::optional<std::string> verdict = opened.Verdict;
    std::uint64_t slices = 0;
    for (LabState::CaughtUp caught = lab.CatchingUp(); !caught.Done; ++slices) {
      caught = lab.CatchUp(c.Slice);
      EXPECT_EQ(caught.Total, c.Cycle);
      if (caught.Verdict) verdict = caught.Verdict;
    }
    if (owes) {
      EXPECT_EQ(slices, (c.Cycle - atOnce + c.Slice - 1) / c.Slice);
    }
    EXPECT_EQ(verdict, expectedVerdict) << c.Cycle;
    EXPECT_EQ(lab.Chosen().Load, c.PlacedAt ? 0.0 : 0.8) << "a permutation turns the load off";
    testing_support::ExpectSameCounters(lab.Session().Count(), straight.Count(),
                                        std::to_string(c.Cycle));
  }
}

// The user stops a catching up, or acts: the lab stays at the cycle reached
// and owes nothing more.
TEST(LabStateTest, StoppingOrActingEndsTheCatchingUpWhereItIs) {
  LabScenario scenario;
  scenario.Cycle = kMaxScenarioCycles;
  const std::vector<std::function<void(LabState&)>> acts = {
      [](LabState& lab) { lab.StopCatchingUp(); },
      [](LabState& lab) { lab.Step(); },
      [](LabState& lab) { lab.Reset(); },
      [](LabState& lab) { lab.StepByHand(); },
      [](LabState& lab) { lab.Choose(Control::Load, 0.7); },
      [](LabState& lab) { lab.PlaceChosen(0); },
  };
  for (std::size_t i = 0; i < acts.size(); ++i) {
    LabState lab;
    lab.Open(scenario);
    lab.CatchUp(100);
    ASSERT_FALSE(lab.CatchingUp().Done);
    acts[i](lab);
    EXPECT_TRUE(lab.CatchingUp().Done) << "act " << i;
    const std::uint64_t cycle = lab.Session().Cycle();
    lab.CatchUp(1000);
    EXPECT_EQ(lab.Session().Cycle(), cycle) << "act " << i << ": nothing more runs";
  }
}

// A VOQ cycle phase by phase: each of the coming matching's requests, grants
// and accepts in turn, then the cycle, which makes exactly the matching the
// phases showed; any other act shows no phase; a fabric with no scheduler
// steps its cycle at once.
TEST(LabStateTest, AVoqCycleStepsPhaseByPhaseIntoTheMatchingItShowed) {
  for (const auto& [scheduler, iterations] :
       {std::pair{load::Scheduler::Islip, 1}, std::pair{load::Scheduler::Islip, 2},
        std::pair{load::Scheduler::Pim, 1}, std::pair{load::Scheduler::Pim, 3}}) {
    LabState lab;
    ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::CrossbarVoq)));
    lab.Choose(Control::Scheduler, static_cast<double>(scheduler));
    lab.Choose(Control::Iterations, iterations);
    lab.Choose(Control::Buffer, 8);
    lab.Choose(Control::Load, 0.9);
    for (int i = 0; i < 20; ++i) lab.Step();
    const std::optional<LabSession::MatchingPreview> coming = lab.Session().ComingMatching();
    ASSERT_TRUE(coming.has_value());
    ASSERT_EQ(coming->Iterations.size(), static_cast<std::size_t>(iterations));
    const std::uint64_t cycle = lab.Session().Cycle();
    // Iterations after the last with anything asked show no phase.
    int asking = 0;
    for (const auto& iteration : coming->Iterations) {
      if (std::none_of(iteration.Requests.begin(), iteration.Requests.end(),
                       [](const auto& outputs) { return !outputs.empty(); })) {
        break;
      }
      ++asking;
    }
    ASSERT_GE(asking, 1);
    for (int phase = 0; phase < 3 * asking; ++phase) {
      const LabState::PhaseStep step = lab.StepPhase();
      EXPECT_EQ(step.Phase, phase);
      EXPECT_EQ(lab.Session().Cycle(), cycle) << "no cycle while phases are shown";
      if (phase == 0) {
        ASSERT_FALSE(step.Lines.empty());
        EXPECT_EQ(step.Lines.front(), Fill(texts::kLogPhasesOf, {std::to_string(cycle + 1)}))
            << "the phases stand under the cycle they are of";
      }
    }
    const LabState::PhaseStep last = lab.StepPhase();
    EXPECT_FALSE(last.Phase.has_value());
    EXPECT_EQ(lab.Session().Cycle(), cycle + 1);
    // The cycle's lines do not tell the phases again.
    for (const std::string& line : last.Lines) {
      EXPECT_EQ(line.find("запрос на выход"), std::string::npos) << line;
    }
    const auto& fabric = dynamic_cast<const load::VoqCrossbar&>(lab.Session().Fabric());
    EXPECT_EQ(fabric.LastMatchings().front(), coming->Match) << "the matching the phases showed";
  }
  LabState lab;
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::CrossbarVoq)));
  lab.Choose(Control::Load, 0.9);
  for (int i = 0; i < 5; ++i) lab.Step();
  ASSERT_TRUE(lab.StepPhase().Phase.has_value());
  lab.Reset();
  EXPECT_FALSE(lab.Phase().has_value()) << "a reset shows no phase";
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::Banyan)));
  const LabState::PhaseStep banyan = lab.StepPhase();
  EXPECT_FALSE(banyan.Phase.has_value());
  EXPECT_EQ(lab.Session().Cycle(), 1U) << "a banyan's cycle is one step";
}

// A scheduler that finds its matching whole has no phases to show: F7 says
// so with the pairs and their queues, and runs the cycle. An idle cycle of
// several iterations tells no bare iteration numbers.
TEST(LabStateTest, AWholeMatchingIsSaidAndAnIdleCycleSaysNothing) {
  for (const load::Scheduler scheduler : {load::Scheduler::Mwm, load::Scheduler::Wavefront}) {
    LabState lab;
    ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::CrossbarVoq)));
    lab.Choose(Control::Scheduler, static_cast<double>(scheduler));
    lab.Choose(Control::Buffer, 8);
    lab.Choose(Control::Load, 0.9);
    for (int i = 0; i < 10; ++i) lab.Step();
    const std::uint64_t cycle = lab.Session().Cycle();
    const LabState::PhaseStep step = lab.StepPhase();
    EXPECT_FALSE(step.Phase.has_value());
    EXPECT_EQ(lab.Session().Cycle(), cycle + 1);
    const std::string said =
        Fill(texts::kLogWholeMatching, {std::string(SchedulerLabel(scheduler)), ""});
    const std::string start = said.substr(0, said.find(':'));
    EXPECT_TRUE(std::any_of(step.Lines.begin(), step.Lines.end(), [&](const std::string& line) {
      return line.rfind(start, 0) == 0;
    })) << load::SchedulerName(scheduler);
  }
  LabState idle;
  ASSERT_TRUE(idle.Choose(Control::Fabric, static_cast<double>(load::FabricKind::CrossbarVoq)));
  idle.Choose(Control::Iterations, 2);
  idle.Choose(Control::Load, 0);
  for (const std::string& line : idle.StepByHand()) {
    EXPECT_NE(line, Fill(texts::kLogIteration, {"1"}));
  }
}

// What a step back must restore: every counter, the figures, the elements'
// and wires' states the picture is drawn from, and the log as it stood.
struct Seen {
  load::Counters Counted;
  std::vector<std::string> Figures;
  std::vector<load::Cell> Crossed;  // what crossed onto each level's ports
  std::vector<bool> Lost;
  std::vector<std::uint64_t> ReadOuts;
  std::size_t LogLines = 0;
};
Seen SeenOf(const LabSession& session, std::size_t logLines) {
  Seen seen{session.Count(), FigureLines(session), {}, {}, session.ReadOutsPerOutput(), logLines};
  for (int level = 1; level <= TransitStages(session.Settings()) + 1; ++level) {
    for (std::uint32_t port = 0; port < session.Ports(); ++port) {
      seen.Crossed.push_back(session.CrossedOnto(level, port));
      if (level <= TransitStages(session.Settings())) {
        seen.Lost.push_back(session.LostAt(level, port));
      }
    }
  }
  return seen;
}
void ExpectSame(const Seen& a, const Seen& b, const std::string& what) {
  testing_support::ExpectSameCounters(a.Counted, b.Counted, what);
  EXPECT_EQ(a.Counted.Cycles, b.Counted.Cycles) << what;
  EXPECT_EQ(a.Figures, b.Figures) << what;
  EXPECT_EQ(a.Crossed, b.Crossed) << what;
  EXPECT_EQ(a.Lost, b.Lost) << what;
  EXPECT_EQ(a.ReadOuts, b.ReadOuts) << what;
  EXPECT_EQ(a.LogLines, b.LogLines) << what;
}

// Back through the last cycles, one at a time, the lab is exactly as it
// was at each (the log too, by the lines each cycle added), as far back
// as it keeps and no further; and forward again it runs the same cycles.
// Its copies stay a few however long it runs.
TEST(LabStateTest, AStepBackRestoresTheCycleBeforeExactly) {
  const auto settings = [](load::FabricKind fabric, int stages, int depth) {
    LabSettings s;
    s.Fabric = fabric;
    s.Stages = stages;
    s.Depth = depth;
    s.Load = 0.9;
    return s;
  };
  for (const LabSettings& s :
       {settings(load::FabricKind::Banyan, 3, 1), settings(load::FabricKind::Banyan, 4, 4),
        settings(load::FabricKind::CrossbarVoq, 3, 8), settings(load::FabricKind::Benes, 3, 0),
        settings(load::FabricKind::Clos, 4, 2)}) {
    const std::string what = std::string(load::FabricName(s.Fabric));
    LabState lab;
    lab.ChangeTo(s);
    lab.Session().RecordEvents(true);
    std::size_t log = 0;
    // Cycles run, by hand and phase by phase alike.
    const auto act = [&](std::uint64_t cycle) {
      if (cycle % 3 == 1) {
        log += lab.StepByHand().size();
      } else if (cycle % 3 == 2 && s.Fabric == load::FabricKind::CrossbarVoq) {
        for (;;) {
          const LabState::PhaseStep step = lab.StepPhase();
          log += step.Lines.size();
          if (!step.Phase) break;
        }
      } else {
        log += lab.Step().size();
      }
    };
    std::vector<Seen> seen = {SeenOf(lab.Session(), log)};
    for (std::uint64_t cycle = 0; cycle < 300; ++cycle) {
      act(cycle);
      seen.push_back(SeenOf(lab.Session(), log));
    }
    EXPECT_GE(lab.CyclesBack(), LabState::kStepsBack) << what;
    std::uint64_t back = 0;
    while (lab.CyclesBack() > 0) {
      const LabState::SteppedBack stepped = lab.StepBack();
      ASSERT_TRUE(stepped.Done) << what;
      log -= stepped.LogLinesUndone;
      ++back;
      ExpectSame(SeenOf(lab.Session(), log), seen[300 - back],
                 what + ", back " + std::to_string(back));
    }
    EXPECT_GE(back, LabState::kStepsBack) << what;
    EXPECT_LE(back, LabState::kStepsBack + LabState::kCheckpointEvery) << what;
    EXPECT_FALSE(lab.StepBack().Done) << what << ": no further than it keeps";
    for (std::uint64_t forward = 1; forward <= 10; ++forward) {
      act(300 - back + forward - 1);
      ExpectSame(SeenOf(lab.Session(), log), seen[300 - back + forward],
                 what + ", forward " + std::to_string(forward));
    }
  }
  // A long run keeps no more than it steps back through.
  LabState lab;
  for (int cycle = 0; cycle < 5000; ++cycle) lab.Step();
  EXPECT_LE(lab.CyclesBack(), LabState::kStepsBack + LabState::kCheckpointEvery);
  // A new network starts with nothing to step back into.
  lab.Reset();
  EXPECT_EQ(lab.CyclesBack(), 0U);
  EXPECT_FALSE(lab.StepBack().Done);
}

// The board for routing by hand follows the lab: on for a network of 2x2
// elements or a Clos network, refused with the reason elsewhere; its connections are the list
// of outputs, a permutation placed is drawn on it, a new network makes a
// new board, and a scenario carries it whole.
TEST(LabStateTest, TheBoardForRoutingByHandFollowsTheLab) {
  LabState lab;
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::CrossbarVoq)));
  EXPECT_EQ(lab.ToggleBoard(), texts::kBoardNone);
  EXPECT_EQ(lab.Board(), nullptr);
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::Benes)));
  EXPECT_EQ(lab.ToggleBoard(), texts::kBoardOn);
  ASSERT_NE(lab.Board(), nullptr);
  lab.ActOnBoard({HandBoard::Target::Kind::Input, 0, 2});
  const LabState::BoardAction connected = lab.ActOnBoard({HandBoard::Target::Kind::Output, 0, 6});
  EXPECT_EQ(connected.List, "- - 6 - - - - -");
  EXPECT_EQ(lab.PlaceTyped("3 7 0 1 2 4 5 6").List, "3 7 0 1 2 4 5 6");
  EXPECT_EQ(PermutationText(lab.Board()->Drawn()), "3 7 0 1 2 4 5 6")
      << "the list and the board agree";
  lab.SolveBoard();
  EXPECT_EQ(lab.CheckBoard(), texts::kBoardRight);
  lab.ActOnBoard({HandBoard::Target::Kind::Element, 4, 0});
  EXPECT_EQ(lab.CheckBoard().rfind("Не так: КЭ15", 0), 0U) << lab.CheckBoard();

  const LabScenario saved = lab.Scenario(false);
  ASSERT_TRUE(saved.Board.has_value());
  const ParsedScenario parsed = ParseScenario(WriteScenario(saved));
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  LabState again;
  EXPECT_EQ(again.Open(std::get<LabScenario>(*parsed.Value)).List, "3 7 0 1 2 4 5 6");
  ASSERT_NE(again.Board(), nullptr);
  EXPECT_EQ(again.Board()->Drawn(), lab.Board()->Drawn());
  EXPECT_EQ(again.Board()->SettingText(), lab.Board()->SettingText());
  EXPECT_EQ(again.CheckBoard(), lab.CheckBoard());

  // The algorithm's steps are logged; a step back takes them off with the
  // cycle before them.
  lab.Session().RecordEvents(true);
  const std::size_t cycleLines = lab.Step().size();
  const LabState::BoardAction step = lab.StepBoardAlgorithm();
  EXPECT_EQ(step.LogLines, std::vector<std::string>{step.Said});
  EXPECT_EQ(lab.StepBack().LogLinesUndone, cycleLines + 1);

  ASSERT_TRUE(lab.Choose(Control::Stages, 4));
  ASSERT_NE(lab.Board(), nullptr) << "a new network, a new board";
  EXPECT_EQ(lab.Board()->Drawn().size(), 16U);
  ASSERT_TRUE(lab.Choose(Control::Fabric, static_cast<double>(load::FabricKind::Crossbar)));
  EXPECT_EQ(lab.Board(), nullptr) << "a crossbar has no elements to set";
  EXPECT_FALSE(ParseScenario("view=lab&fabric=benes&board.setting=0101").Value.has_value());
  EXPECT_FALSE(ParseScenario("view=lab&fabric=crossbar&board=0,1,2,3,4,5,6,7").Value.has_value());
}

// A slice takes about a fiftieth of a second wherever it runs: the pace
// follows the time the last one took, but never more than doubles or halves.
TEST(CatchUpPaceTest, FollowsTheTimeOfTheLastSliceByHalvesAndDoublesAtMost) {
  CatchUpPace pace;
  EXPECT_EQ(pace.Next(0), 1024U) << "the first slice";
  EXPECT_EQ(pace.Next(0.01), 2048U) << "twice as fast as wanted";
  EXPECT_EQ(pace.Next(0.0001), 4096U) << "no more than doubled";
  EXPECT_EQ(pace.Next(0.04), 2048U) << "twice as slow";
  EXPECT_EQ(pace.Next(10), 1024U) << "no more than halved";
  EXPECT_EQ(pace.Next(0.025), 819U);
}

// The run's clock owes a cycle for each 1/speed of a second, carries the
// fraction to the next frame, and owes at most a quarter second's worth.
TEST(RunClockTest, OwesTheCyclesOfTheTimeGoneAtMostAQuarterSecondsWorth) {
  RunClock clock;
  const struct {
    double seconds;
    int speed;
    std::uint64_t due;
  } frames[] = {
      {0.016, 100, 1},  // 1.6 owed: one now, 0.6 carried
      {0.016, 100, 2},  // 0.6 + 1.6
      {0.004, 100, 0},  // 0.2 + 0.4
      {5.0, 100, 26},   // a stalled frame: at most 25 + 1
      {-1.0, 100, 0},   // a clock gone back owes nothing
  };
  for (const auto& f : frames) EXPECT_EQ(clock.Due(f.seconds, f.speed), f.due) << f.seconds;
  clock.Start();
  EXPECT_EQ(clock.Due(0.5, 1), 0U) << "started afresh, half a cycle is not due";
  EXPECT_EQ(clock.Due(0.5, 1), 1U);
}

// Choosing a Clos network's switch size keeps what the network was: a
// strictly non-blocking one (m = 2n - 1) stays one, a rearrangeable or
// blocking one keeps its margin over n, below 2n - 1.
TEST(LabControlsTest, TheClosSwitchSizeKeepsWhatTheNetworkWas) {
  const struct {
    int n, m, newN;
    load::ClosShape expected;
  } cases[] = {
      {2, 3, 4, {7, 4, 4}},                        // C(3,2,8) strictly non-blocking
      {4, 7, 2, {3, 2, 8}}, {2, 2, 4, {4, 4, 4}},  // m = n, rearrangeable
      {4, 5, 8, {9, 8, 2}},                        // blocking, margin 1
      {4, 6, 2, {2, 2, 8}},                        // blocking, no room below 2n - 1 = 3 but m = n
  };
  for (const auto& c : cases) {
    LabSettings s;
    s.Fabric = load::FabricKind::Clos;
    s.Stages = 4;
    s.Clos.PerSwitch = c.n;
    s.Clos.Middle = c.m;
    const LabSettings chosen = Choose(s, Control::ClosSwitch, c.newN);
    EXPECT_EQ(Applied(chosen).Clos, c.expected) << c.n << "," << c.m << " -> " << c.newN;
  }
}

// Each action applies where its fabric's column or the lab's state says so,
// the same for the window and the page, which only read it; where it does
// not, it says why.
TEST(LabActionsTest, EachActionAppliesByTheFabricsColumnsAndTheLabsState) {
  for (const load::FabricRules& fabric : load::kFabrics) {
    LabState lab;
    LabSettings s;
    s.Fabric = fabric.Kind;
    lab.ChangeTo(s);
    const auto applies = [&lab](LabAction action) { return ActionOf(lab, action).Applies; };
    EXPECT_EQ(applies(LabAction::Phase), fabric.Phased) << fabric.Name;
    EXPECT_EQ(applies(LabAction::Board), fabric.HandBoard != load::Board::None) << fabric.Name;
    EXPECT_FALSE(applies(LabAction::StepBack)) << "an empty network has no cycle before";
    EXPECT_FALSE(applies(LabAction::BoardCheck)) << "the board is closed";
    EXPECT_TRUE(applies(LabAction::Step) && applies(LabAction::Run) && applies(LabAction::Reset));
    lab.Step();
    EXPECT_TRUE(applies(LabAction::StepBack)) << fabric.Name;
    if (fabric.HandBoard != load::Board::None) {
      lab.ToggleBoard();
      EXPECT_TRUE(applies(LabAction::BoardCheck)) << fabric.Name;
      EXPECT_EQ(applies(LabAction::BoardBlocking), fabric.HandBoard == load::Board::Calls)
          << fabric.Name;
    }
    for (const LabAction action : kLabActions) {
      const ActionState state = ActionOf(lab, action);
      EXPECT_EQ(state.WhyNot.empty(), state.Applies) << ActionKey(action) << " " << fabric.Name;
    }
  }
}

}  // namespace
}  // namespace banyan::lab
