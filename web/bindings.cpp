// The page's model: the designed exercise, the lab and the load study,
// compiled to WebAssembly and bound for JavaScript. This file binds and
// decides nothing; web/adapters/ turns the core's answers into what crosses:
// texts as UTF-8 strings; pictures, figures and results as JSON; settings as
// the scenario text that links and files carry.
#include <emscripten/bind.h>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "web/adapters/exercise.h"
#include "web/adapters/lab.h"
#include "web/adapters/scenarios.h"
#include "web/adapters/study.h"
#include "web/adapters/texts.h"

// The quoted names are what the page's scripts call, so renaming one breaks them while the C++
// still compiles. Embind takes the parameter and result types from each function pointer, so a
// changed C++ signature changes the script's call too.
EMSCRIPTEN_BINDINGS(banyan) {
  using namespace banyan::web;
  emscripten::function("texts", &Texts);
  emscripten::function("encodePacket", &EncodePacketText);
  emscripten::function("stepOutputSpinner", &StepOutputSpinner);
  emscripten::function("inputItemNamed", &InputItemNamedText);
  // This and the next three come straight from the core, with no adapter between, so a change of
  // signature there reaches the page directly.
  emscripten::function("inputItemStepped", &banyan::InputItemStepped);
  emscripten::function("otherInputAfter", &banyan::OtherInputAfter);
  emscripten::function("speedText", &banyan::lab::SpeedText);
  // A static member function, which is why it can be bound as a free one, without a clock object.
  emscripten::function("topSpeedSeconds", &banyan::lab::RunClock::TopSpeedSeconds);
  emscripten::function("readScenario", &ReadScenario);
  emscripten::function("legend", &Legend);
  emscripten::function("lectures", &Lectures);
  emscripten::function("longestVerdict", &LongestVerdict);
  emscripten::function("writeExerciseScenario", &WriteExerciseScenario);
  emscripten::function("writeStudyScenario", &WriteStudyScenario);
  // A study runs as one plan, then one point call per configuration and load, then the report, all
  // with the same argument text. Two configurations at three loads take six point calls, their
  // records joined by line breaks in the plan's order.
  emscripten::function("studyPlan", &StudyPlan);
  emscripten::function("studyPoint", &StudyPoint);
  emscripten::function("studyReport", &StudyReport);
  emscripten::function("studyForm", &StudyForm);
  emscripten::function("writeStudyForm", &WriteStudyForm);
  // An object made by a script lives in the module's memory until the script calls its `delete()`.
  emscripten::class_<Exercise>("Exercise")
      .constructor<>()
      .function("build", &Exercise::Build)
      .function("step", &Exercise::Step)
      .function("log", &Exercise::Log)
      .function("logLines", &Exercise::LogLines)
      .function("holdsPacket", &Exercise::HoldsPacket)
      .function("picture", &Exercise::Picture);
  // Each object holds its own session, clock and view choices. No layout is stored: `picture`,
  // `packetAt`, `actOnBoardAt` and `focusPacket` rebuild it from the rectangle passed and the text
  // scale last set. A picture drawn at (0, 0, 800, 400) must therefore be pointed at with those
  // same four numbers, and drawn again after `setView` changes the scale. `focusPacket` and
  // `focusBoard` change what the next picture shows, so they come before it.
  emscripten::class_<Lab>("Lab")
      .constructor<>()
      .function("change", &Lab::Change)
      .function("reset", &Lab::Reset)
      .function("recordEvents", &Lab::RecordEvents)
      .function("step", &Lab::Step)
      .function("stepByHand", &Lab::StepByHand)
      .function("stepBack", &Lab::StepBack)
      .function("toggleBoard", &Lab::ToggleBoard)
      .function("boardOn", &Lab::BoardOn)
      .function("boardList", &Lab::BoardList)
      .function("actOnBoardAt", &Lab::ActOnBoardAt)
      .function("actOnBoardFocus", &Lab::ActOnBoardFocus)
      .function("focusBoard", &Lab::FocusBoard)
      .function("boardTargetText", &Lab::BoardTargetText)
      .function("checkBoard", &Lab::CheckBoard)
      .function("solveBoard", &Lab::SolveBoard)
      .function("stepBoardAlgorithm", &Lab::StepBoardAlgorithm)
      .function("showBlocking", &Lab::ShowBlocking)
      .function("clearBoard", &Lab::ClearBoard)
      .function("actions", &Lab::Actions)
      .function("controls", &Lab::Controls)
      .function("choose", &Lab::Choose)
      .function("chooseTyped", &Lab::ChooseTyped)
      .function("stepPhase", &Lab::StepPhase)
      .function("catchUp", &Lab::CatchUp)
      .function("catchingUp", &Lab::CatchingUp)
      .function("stopCatchingUp", &Lab::StopCatchingUp)
      .function("open", &Lab::Open)
      .function("startClock", &Lab::StartClock)
      .function("cyclesDue", &Lab::CyclesDue)
      .function("placeChosen", &Lab::PlaceChosen)
      .function("placeTyped", &Lab::PlaceTyped)
      .function("figures", &Lab::Figures)
      .function("counters", &Lab::Counters)
      .function("cycle", &Lab::Cycle)
      .function("logNotice", &Lab::LogNotice)
      .function("recordsAt", &Lab::RecordsAt)
      .function("picture", &Lab::Picture)
      .function("slide", &Lab::Slide)
      .function("setView", &Lab::SetView)
      .function("packetAt", &Lab::PacketAt)
      .function("focusPacket", &Lab::FocusPacket)
      .function("clearFocus", &Lab::ClearFocus)
      .function("histogram", &Lab::Histogram)
      .function("figuresCsv", &Lab::FiguresCsv)
      .function("historyCsv", &Lab::HistoryCsv)
      .function("history", &Lab::History)
      .function("scenario", &Lab::Scenario);
}
