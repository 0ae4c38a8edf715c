#pragma once

#include <string>

#include "core/lab/cycle_log.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"
#include "core/lab/scenario.h"
#include "core/pictures/board_picture.h"
#include "core/pictures/delay_histogram.h"
#include "core/pictures/network_picture.h"
#include "core/pictures/picture.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {

inline std::string Counts(const load::Counters& c) {
  const auto n = [](std::uint64_t v) { return static_cast<double>(v); };
  const auto list = [](const std::vector<std::uint64_t>& values) {
    return JsonArray(values, [](std::string& out, std::uint64_t v) {
      AppendJsonNumber(out, static_cast<double>(v));
    });
  };
  return JsonObject()
      .Number("cycles", n(c.Cycles))
      .Number("offered", n(c.Offered))
      .Number("refused", n(c.Refused))
      .Number("accepted", n(c.Accepted))
      .Number("dropped", n(c.Dropped))
      .Number("readOut", n(c.ReadOut))
      .Number("delaySum", n(c.DelaySum))
      .Raw("occupancy", list(c.Occupancy))
      .Close();
}

inline std::string PlacementJson(const lab::Placement& placement) {
  return JsonObject()
      .Text("message", placement.Message)
      .Text("log", placement.Placed ? placement.LogLine + "\n" : std::string())
      .Text("list", placement.List)
      .Flag("placed", placement.Placed)
      .Flag("loadCleared", placement.TrafficTurnedOff)
      .Close();
}

// The lab: the settings chosen in its controls, the session they run, and
// the core's flows over them.
class Lab {
 public:
  // New settings, from a scenario text of the lab's: the network starts
  // empty and the counting again. Returns why the text was refused, or "".
  std::string Change(const std::string& text) {
    const lab::ParsedScenario parsed = lab::ParseScenario(text);
    if (!parsed.Value) return parsed.Problem;
    const auto* scenario = std::get_if<lab::LabScenario>(&*parsed.Value);
    if (scenario == nullptr) return "not a scenario of the lab";
    lab_.ChangeTo(scenario->Settings);
    return {};
  }
  // Every control as the core shows the settings chosen: its key, texts,
  // items, whether it applies, its value and range.
  std::string Controls() const {
    std::string out = "[";
    for (const lab::Control control : lab::kControls) {
      const lab::ControlShape shape = lab::ShapeOf(control);
      const lab::ControlView view = lab::ViewOf(control, lab_.Chosen());
      const std::string items = JsonArray(
          lab::ItemsOf(control, lab_.Chosen()), [](std::string& o, const lab::ControlItem& item) {
            o += JsonObject().Number("value", item.Value).Text("label", item.Label).Close();
          });
      if (out.size() > 1) out += ',';
      out += JsonObject()
                 .Text("key", lab::ControlKey(control))
                 .Flag("list", lab::IsList(control))
                 .Text("label", shape.Label)
                 .Text("name", shape.Name)
                 .Text("description", shape.Description)
                 .Number("step", shape.Step)
                 .Number("decimals", view.Decimals)
                 .Raw("items", items)
                 .Flag("enabled", view.Enabled)
                 .Flag("applies", view.Applies)
                 .Number("value", view.Value)
                 .Number("min", view.Minimum)
                 .Number("max", view.Maximum)
                 .Flag("typed", shape.Typed)
                 .Text("text", view.Text)
                 .Close();
    }
    return out + "]";
  }
  // The user's choice in the control of `key`; the network starts empty
  // when it changes the settings (whether it did).
  bool Choose(const std::string& key, double value) {
    for (const lab::Control control : lab::kControls) {
      if (lab::ControlKey(control) == key) return lab_.Choose(control, value);
    }
    return false;
  }
  // The same from the text typed into a number control.
  bool ChooseTyped(const std::string& key, const std::string& typed) {
    for (const lab::Control control : lab::kControls) {
      if (lab::ControlKey(control) == key) return lab_.Choose(control, std::string_view(typed));
    }
    return false;
  }
  // A scenario text of the lab's, opened as the window opens it: the
  // verdict of its permutation and the list placed, or the problem.
  std::string Open(const std::string& text) {
    const lab::ParsedScenario parsed = lab::ParseScenario(text);
    const auto* scenario = parsed.Value ? std::get_if<lab::LabScenario>(&*parsed.Value) : nullptr;
    if (scenario == nullptr) return JsonObject().Text("problem", parsed.Problem).Close();
    const lab::LabState::Opened opened = lab_.Open(*scenario);
    JsonObject out;
    if (opened.Verdict) out.Text("message", *opened.Verdict);
    out.Text("list", opened.List);
    out.Flag("colourByDigit", opened.ColourByDigit);
    return out.Close();
  }
  // The next slice of a scenario's cycles owed, sized by how long the last
  // took (0 for the first): how far it stands, and a verdict when the
  // slice placed the permutation.
  std::string CatchUp(double secondsOfLast) {
    return CaughtUpJson(lab_.CatchUp(pace_.Next(secondsOfLast)));
  }
  std::string CatchingUp() const { return CaughtUpJson(lab_.CatchingUp()); }
  // The user stops it: what to say, or nothing when nothing was owed.
  std::string StopCatchingUp() {
    const lab::LabState::CaughtUp caught = lab_.CatchingUp();
    lab_.StopCatchingUp();
    return caught.Done ? std::string() : lab::CatchUpStoppedText(caught.Reached, caught.Total);
  }
  void Reset() { lab_.Reset(); }
  void RecordEvents(bool on) { Session().RecordEvents(on); }

  // `count` cycles; the log lines they add (an empty line before each
  // cycle's events), when the events are recorded.
  std::string Step(int count) {
    std::string added;
    for (int i = 0; i < count; ++i) added += Lines(lab_.Step());
    return added;
  }
  std::string StepByHand() { return Lines(lab_.StepByHand()); }
  // Back a cycle: whether it could, the log lines to take off the log's
  // end, and what to say.
  std::string StepBack() {
    const lab::LabState::SteppedBack back = lab_.StepBack();
    return JsonObject()
        .Flag("done", back.Done)
        .Number("lines", static_cast<double>(back.LogLinesUndone))
        .Text("message", back.Said)
        .Close();
  }
  // Each action's key with whether it applies now and why not.
  std::string Actions() const {
    JsonObject actions;
    for (const lab::LabAction action : lab::kLabActions) {
      const lab::ActionState state = lab::ActionOf(lab_, action);
      actions.Raw(lab::ActionKey(action),
                  JsonObject().Flag("applies", state.Applies).Text("whyNot", state.WhyNot).Close());
    }
    return actions.Close();
  }
  // The next phase of a VOQ cycle (or the cycle after the last): its log
  // lines, the phase now shown (-1 none), and whether the fabric has phases.
  std::string StepPhase() {
    const lab::LabState::PhaseStep step = lab_.StepPhase();
    return JsonObject()
        .Text("lines", Lines(step.Lines))
        .Number("phase", step.Phase ? *step.Phase : -1)
        .Close();
  }
  // The run's clock: the cycles due for the seconds since the last frame.
  void StartClock() { clock_.Start(); }
  int CyclesDue(double seconds, int cyclesPerSecond) {
    return static_cast<int>(clock_.Due(seconds, cyclesPerSecond));
  }

  // A ready-made permutation (0 identity, 1 bit reversal, 2 the perfect
  // shuffle, 3 random) or a typed list, placed as the window places it.
  std::string PlaceChosen(int choice) { return PlacementJson(lab_.PlaceChosen(choice)); }
  std::string PlaceTyped(const std::string& text) { return PlacementJson(lab_.PlaceTyped(text)); }

  std::string Figures() const { return Lines(lab::FigureLines(Session())); }
  std::string Counters() const { return Counts(Session().Count()); }
  double Cycle() const { return static_cast<double>(Session().Cycle()); }
  std::string LogNotice(int cyclesPerSecond) const {
    return lab::LogNotice(Session().Settings(), cyclesPerSecond);
  }
  bool RecordsAt(int cyclesPerSecond) const {
    return lab::RecordsEvents(Session().Settings(), cyclesPerSecond);
  }

  std::string Picture(double x, double y, double width, double height) const {
    const lab::NetworkLayout layout(Session().Settings(), {x, y, width, height}, textScale_);
    return draw::ToJson(lab::NetworkPicture(Session(), layout, Shown()));
  }
  // A slide of `width` x `height` for a file: captioned with the settings
  // and the cycle, as the window saves it.
  std::string Slide(double width, double height) const {
    return draw::ToJson(lab::SlidePicture(Session(), {0, 0, width, height}, Shown(), textScale_));
  }

  // The board for routing by hand: on or off, and what that says; whether
  // it is on; an action on the target under (px, py), or on the one the
  // keyboard has reached; the keyboard's target `step` places on; the
  // check, the network's own setting and a clean board. Each action as
  // JSON: what it says and the list of outputs it leaves ("said", "list").
  std::string ToggleBoard() {
    options_.BoardFocus.reset();
    return lab_.ToggleBoard();
  }
  bool BoardOn() const { return lab_.Board() != nullptr; }
  std::string BoardList() const {
    return lab_.Board() ? lab::PermutationText(lab_.Board()->Drawn()) : std::string();
  }
  std::string ActOnBoardAt(double x, double y, double width, double height, double px, double py) {
    if (lab_.Board() == nullptr) return "{}";
    const lab::NetworkLayout layout(Session().Settings(), {x, y, width, height}, textScale_);
    std::vector<lab::BoardSpot> spots;
    lab::BoardPicture(*lab_.Board(), layout, std::nullopt, &spots);
    const auto target = lab::BoardTargetAt(spots, {px, py});
    if (!target) return "{}";
    return BoardJson(lab_.ActOnBoard(*target));
  }
  std::string ActOnBoardFocus() {
    if (lab_.Board() == nullptr || !options_.BoardFocus) return "{}";
    return BoardJson(lab_.ActOnBoard(lab_.Board()->Targets()[*options_.BoardFocus]));
  }
  // The text of the target reached, or nothing.
  std::string FocusBoard(int step) {
    if (lab_.Board() == nullptr) return "";
    const std::vector<lab::HandBoard::Target> targets = lab_.Board()->Targets();
    if (step == 0) options_.BoardFocus.reset();  // Home: the first
    options_.BoardFocus = lab::StepFocus(options_.BoardFocus, targets.size(), step);
    return options_.BoardFocus ? lab_.Board()->Describe(targets[*options_.BoardFocus]) : "";
  }
  std::string BoardTargetText() const {
    if (lab_.Board() == nullptr || !options_.BoardFocus) return "";
    return lab_.Board()->Describe(lab_.Board()->Targets()[*options_.BoardFocus]);
  }
  std::string CheckBoard() const { return lab_.CheckBoard(); }
  std::string SolveBoard() { return BoardJson(lab_.SolveBoard()); }
  std::string StepBoardAlgorithm() { return BoardJson(lab_.StepBoardAlgorithm()); }
  std::string ShowBlocking() { return BoardJson(lab_.ShowBlocking()); }
  std::string ClearBoard() { return BoardJson(lab_.ClearBoard()); }
  // The view's own choices: packets coloured by their next digit; one
  // destination highlighted (-1: none); the picture's text larger.
  void SetView(bool byDigit, int highlight, double textScale) {
    // The keyboard's packet stays: only the colouring and the highlight come.
    options_.Colours = byDigit ? lab::Colouring::NextDigit : lab::Colouring::Destination;
    options_.Highlight =
        highlight < 0 ? std::nullopt : std::optional(static_cast<std::uint32_t>(highlight));
    textScale_ = textScale;
  }
  // What pointing at (px, py) of the picture laid out in the rectangle
  // tells, as JSON: the text and the packet's destination, or nothing.
  std::string PacketAt(double x, double y, double width, double height, double px,
                       double py) const {
    const lab::NetworkLayout layout(Session().Settings(), {x, y, width, height}, textScale_);
    std::vector<lab::PacketSpot> spots;
    lab::NetworkPicture(Session(), layout, Shown(), &spots);
    const std::optional<lab::PacketSpot> spot = lab::SpotAt(spots, {px, py});
    if (!spot) return "{}";
    return JsonObject()
        .Text("text", lab::DescribePacket(Session(), layout, *spot))
        .Number("destination", load::Destination(spot->Packet))
        .Close();
  }
  // The keyboard's packet: `step` places on from the one it has reached in
  // reading order (round at the ends), or the first with none reached; as
  // JSON, its text and destination, or nothing where no packet is drawn.
  std::string FocusPacket(double x, double y, double width, double height, int step) {
    const lab::NetworkLayout layout(Session().Settings(), {x, y, width, height}, textScale_);
    const std::optional<lab::KeyboardPacket> reached =
        lab::StepKeyboardPacket(Session(), layout, options_.Focus, step);
    options_.Focus.reset();
    if (!reached) return "{}";
    options_.Focus = reached->Focus;
    return JsonObject()
        .Text("text", reached->Text)
        .Number("destination", reached->Destination)
        .Close();
  }
  void ClearFocus() { options_.Focus.reset(); }
  std::string Histogram(double x, double y, double width, double height, double fontPixels) const {
    return draw::ToJson(
        lab::DelayHistogramPicture(Session().Count(), {x, y, width, height}, fontPixels));
  }
  std::string FiguresCsv() const { return lab::FiguresCsv(Session()); }
  std::string HistoryCsv() const { return lab::HistoryCsv(Session()); }

  // The throughput since the counting began, for the chart, with the
  // theory's two lines.
  std::string History() const {
    const auto& points = Session().ThroughputHistory();
    const std::string list =
        JsonArray(points, [](std::string& out, const lab::LabSession::ThroughputPoint& p) {
          out += '[';
          AppendJsonNumber(out, static_cast<double>(p.Cycle));
          out += ',';
          AppendJsonNumber(out, p.Throughput);
          out += ']';
        });
    const std::string theory = JsonArray(
        lab::TheoryLines(Session().Settings()), [](std::string& out, const lab::TheoryLine& line) {
          out += JsonObject().Text("name", line.ChartName).Number("value", line.Value).Close();
        });
    return JsonObject().Raw("points", list).Raw("theory", theory).Close();
  }

  // The state as a scenario text: a link that opens it again.
  std::string Scenario() const {
    return lab::WriteScenario(lab_.Scenario(options_.Colours == lab::Colouring::NextDigit));
  }

 private:
  // The picture's options with the phase of a VOQ cycle the lab now shows.
  lab::PictureOptions Shown() const {
    lab::PictureOptions options = options_;
    options.Phase = lab_.Phase();
    options.Board = lab_.Board();
    return options;
  }
  static std::string BoardJson(const lab::LabState::BoardAction& action) {
    return JsonObject()
        .Text("said", action.Said)
        .Text("list", action.List)
        .Text("log", Lines(action.LogLines))
        .Close();
  }
  static std::string CaughtUpJson(const lab::LabState::CaughtUp& caught) {
    JsonObject out;
    out.Number("reached", static_cast<double>(caught.Reached))
        .Number("total", static_cast<double>(caught.Total))
        .Flag("done", caught.Done)
        .Text("text", lab::CatchingUpText(caught.Reached, caught.Total));
    if (caught.Verdict) out.Text("message", *caught.Verdict);
    return out.Close();
  }
  lab::LabSession& Session() { return lab_.Session(); }
  const lab::LabSession& Session() const { return lab_.Session(); }

  lab::LabState lab_;
  lab::RunClock clock_;
  lab::CatchUpPace pace_;
  lab::PictureOptions options_;
  double textScale_ = 1;
};

}  // namespace banyan::web
