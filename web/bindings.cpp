// The page's model: the designed exercise, the lab and the load study,
// compiled to WebAssembly and bound for JavaScript. Texts cross as UTF-8
// strings; pictures, figures and results as JSON; settings as the scenario
// text that links and files carry.
#include <emscripten/bind.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/lab/cycle_log.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_session.h"
#include "core/lab/lab_texts.h"
#include "core/lab/lectures.h"
#include "core/lab/permutations.h"
#include "core/lab/scenario.h"
#include "core/pictures/delay_histogram.h"
#include "core/pictures/json.h"
#include "core/pictures/legend.h"
#include "core/pictures/network_picture.h"
#include "core/pictures/picture.h"
#include "core/pictures/scheme_picture.h"
#include "core/pictures/window_texts.h"
#include "core/study/chart_model.h"
#include "core/study/load_options.h"
#include "core/study/point_record.h"
#include "core/study/report.h"
#include "model/log.h"
#include "model/messages.h"
#include "model/packet.h"
#include "model/run.h"
#include "model/scheme.h"
#include "model/spinner.h"

namespace banyan::web {
namespace {

using draw::AppendJsonNumber;
using draw::AppendJsonString;
using draw::JsonArray;
using draw::JsonObject;

std::string StringArray(const std::vector<std::string>& values) {
  return JsonArray(values,
                   [](std::string& out, const std::string& v) { AppendJsonString(out, v); });
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Every text the page shows that the desktop programs show too, with the
// few numbers its controls need.
std::string Texts() {
  JsonObject window;
#define BANYAN_ADD_TEXT(name, text) window.Text(#name, draw::texts::name);
  BANYAN_WINDOW_TEXTS(BANYAN_ADD_TEXT)
#undef BANYAN_ADD_TEXT
  window.Text("kInputsCaption", draw::kInputsCaption)
      .Text("kOutputsCaption", draw::kOutputsCaption)
      .Text("kElementLabelTemplate", draw::kElementLabelTemplate);
  JsonObject lab;
#define BANYAN_ADD_TEXT(name, text) lab.Text(#name, lab::texts::name);
  BANYAN_LAB_TEXTS(BANYAN_ADD_TEXT)
#undef BANYAN_ADD_TEXT
  const std::vector<int> speeds(std::begin(lab::kSpeeds), std::end(lab::kSpeeds));
  const std::string speedList =
      JsonArray(speeds, [](std::string& out, int speed) { AppendJsonNumber(out, speed); });
  return JsonObject()
      .Raw("window", window.Close())
      .Raw("lab", lab.Close())
      .Raw("speeds", speedList)
      .Number("maxScenarioCycles", static_cast<double>(lab::kMaxScenarioCycles))
      .Number("topSpeedBatch", lab::RunClock::kTopSpeedBatch)
      .Close();
}

std::string EncodePacketText(const std::string& output, const std::string& info) {
  return EncodePacket(output, info);
}

// An output number's spinner, from 0 to 7, as the window's steps.
int StepOutputSpinner(const std::string& text, int position, int delta) {
  return SpinnerStep(text, position, delta, 0, Scheme::kPorts - 1);
}

// The designed exercise: one scheme and its log, as the window holds them.
class Exercise {
 public:
  // As the window's first showing leaves it: built, empty, the log empty.
  Exercise() { BuildScheme(scheme_, kDesignPanelHeight); }

  // "Сформировать схему": a fresh network, A placed and then B (an input
  // outside 0..7 places nothing), the log restarted.
  void Build(int inputA, const std::string& packetA, int inputB, const std::string& packetB) {
    StartRun(scheme_, kDesignPanelHeight, {inputA, packetA}, {inputB, packetB}, log_);
  }
  // "Пакетный цикл".
  void Step() { StepRun(scheme_, log_); }
  std::string Log() const { return Lines(log_.Lines()); }
  int LogLines() const { return static_cast<int>(log_.Lines().size()); }
  bool HoldsPacket() const { return banyan::HoldsPacket(scheme_); }

  // The scheme as the window draws it, the packet fields' texts deciding
  // the wires' colours, with the host font's two widths.
  std::string Picture(const std::string& packetA, const std::string& packetB, int labelWidth,
                      int boldDigitWidth) {
    return draw::ToJson(draw::SchemePicture(scheme_, kDesignPanelHeight, packetA, packetB,
                                            {labelWidth, boldDigitWidth}));
  }

 private:
  Scheme scheme_;
  LineLog log_;
};

std::string Counts(const load::Counters& c) {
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

std::string PlacementJson(const lab::Placement& placement) {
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
  Lab() : session_(chosen_) {}

  // New settings, from a scenario text of the lab's: the network starts
  // empty and the counting again. Returns why the text was refused, or "".
  std::string Change(const std::string& text) {
    const lab::ParsedScenario parsed = lab::ParseScenario(text);
    if (!parsed.Value) return parsed.Problem;
    const auto* scenario = std::get_if<lab::LabScenario>(&*parsed.Value);
    if (scenario == nullptr) return "not a scenario of the lab";
    chosen_ = scenario->Settings;
    session_.Change(chosen_);
    return {};
  }
  // Every control as the core shows the settings chosen: its key, texts,
  // items, whether it applies, its value and range.
  std::string Controls() const {
    std::string out = "[";
    for (const lab::Control control : lab::kControls) {
      const lab::ControlShape shape = lab::ShapeOf(control);
      const lab::ControlView view = lab::ViewOf(control, chosen_);
      const std::string items = JsonArray(
          lab::ItemsOf(control, chosen_), [](std::string& o, const lab::ControlItem& item) {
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
                 .Number("decimals", shape.Decimals)
                 .Raw("items", items)
                 .Flag("enabled", view.Enabled)
                 .Flag("applies", view.Applies)
                 .Number("value", view.Value)
                 .Number("min", view.Minimum)
                 .Number("max", view.Maximum)
                 .Close();
    }
    return out + "]";
  }
  // The user's choice in the control of `key`; the network starts empty.
  void Choose(const std::string& key, double value) {
    for (const lab::Control control : lab::kControls) {
      if (lab::ControlKey(control) == key) chosen_ = lab::Choose(chosen_, control, value);
    }
    session_.Change(chosen_);
  }
  // A scenario text of the lab's, opened as the window opens it: the
  // verdict of its permutation and the list placed, or the problem.
  std::string Open(const std::string& text) {
    const lab::ParsedScenario parsed = lab::ParseScenario(text);
    const auto* scenario = parsed.Value ? std::get_if<lab::LabScenario>(&*parsed.Value) : nullptr;
    if (scenario == nullptr) return JsonObject().Text("problem", parsed.Problem).Close();
    chosen_ = scenario->Settings;
    const std::optional<std::string> verdict = lab::OpenScenario(session_, *scenario);
    chosen_.Load = session_.Settings().Load;
    JsonObject out;
    if (verdict) out.Text("message", *verdict);
    if (scenario->Placed) out.Text("list", lab::PermutationText(*scenario->Placed));
    return out.Close();
  }
  void Reset() { session_.Reset(); }
  void RecordEvents(bool on) { session_.RecordEvents(on); }

  // `count` cycles; the log lines they add (an empty line before each
  // cycle's events), when the events are recorded.
  std::string Step(int count) {
    std::string added;
    for (int i = 0; i < count; ++i) {
      session_.Step();
      added += Lines(lab::CycleLogLines(session_));
    }
    return added;
  }
  std::string StepByHand() { return Lines(lab::StepByHand(session_)); }
  // The run's clock: the cycles due for the seconds since the last frame.
  void StartClock() { clock_.Start(); }
  int CyclesDue(double seconds, int cyclesPerSecond) {
    return static_cast<int>(clock_.Due(seconds, cyclesPerSecond));
  }

  // A ready-made permutation (0 identity, 1 bit reversal, 2 the perfect
  // shuffle, 3 random) or a typed list, placed as the window places it.
  std::string PlaceChosen(int choice) { return Placed(lab::PlaceChosen(session_, choice)); }
  std::string PlaceTyped(const std::string& text) {
    return Placed(lab::PlaceTyped(session_, text));
  }

  std::string Figures() const { return Lines(lab::FigureLines(session_)); }
  std::string Counters() const { return Counts(session_.Count()); }
  double Cycle() const { return static_cast<double>(session_.Cycle()); }
  std::string LogNotice(int cyclesPerSecond) const {
    return lab::LogNotice(session_.Settings(), cyclesPerSecond);
  }
  bool RecordsAt(int cyclesPerSecond) const {
    return lab::RecordsEvents(session_.Settings(), cyclesPerSecond);
  }

  std::string Picture(double x, double y, double width, double height) const {
    const lab::NetworkLayout layout(session_.Settings(), {x, y, width, height}, textScale_);
    return draw::ToJson(lab::NetworkPicture(session_, layout, options_));
  }
  // The view's own choices: packets coloured by their next digit; one
  // destination highlighted (-1: none); the picture's text larger.
  void SetView(bool byDigit, int highlight, double textScale) {
    options_.Colours = byDigit ? lab::Colouring::NextDigit : lab::Colouring::Destination;
    options_.Highlight =
        highlight < 0 ? std::nullopt : std::optional(static_cast<std::uint32_t>(highlight));
    textScale_ = textScale;
  }
  // What pointing at (px, py) of the picture laid out in the rectangle
  // tells, as JSON: the text and the packet's destination, or nothing.
  std::string PacketAt(double x, double y, double width, double height, double px,
                       double py) const {
    const lab::NetworkLayout layout(session_.Settings(), {x, y, width, height}, textScale_);
    std::vector<lab::PacketSpot> spots;
    lab::NetworkPicture(session_, layout, options_, &spots);
    const std::optional<lab::PacketSpot> spot = lab::SpotAt(spots, {px, py});
    if (!spot) return "{}";
    return JsonObject()
        .Text("text", lab::DescribePacket(session_, layout, *spot))
        .Number("destination", load::Destination(spot->Packet))
        .Close();
  }
  std::string Histogram(double x, double y, double width, double height, double fontPixels) const {
    return draw::ToJson(
        lab::DelayHistogramPicture(session_.Count(), {x, y, width, height}, fontPixels));
  }
  std::string FiguresCsv() const { return lab::FiguresCsv(session_); }
  std::string HistoryCsv() const { return lab::HistoryCsv(session_); }

  // The throughput since the counting began, for the chart, with the
  // theory's two lines.
  std::string History() const {
    const auto& points = session_.ThroughputHistory();
    const std::string list =
        JsonArray(points, [](std::string& out, const lab::LabSession::ThroughputPoint& p) {
          out += '[';
          AppendJsonNumber(out, static_cast<double>(p.Cycle));
          out += ',';
          AppendJsonNumber(out, p.Throughput);
          out += ']';
        });
    const std::string theory = JsonArray(
        lab::TheoryLines(session_.Settings()), [](std::string& out, const lab::TheoryLine& line) {
          out += JsonObject().Text("name", line.ChartName).Number("value", line.Value).Close();
        });
    return JsonObject().Raw("points", list).Raw("theory", theory).Close();
  }

  // The state as a scenario text: a link that opens it again.
  std::string Scenario() const { return lab::WriteScenario(lab::ScenarioOf(session_)); }

 private:
  std::string Placed(const lab::Placement& placement) {
    chosen_.Load = session_.Settings().Load;
    return PlacementJson(placement);
  }

  lab::LabSettings chosen_;
  lab::LabSession session_;
  lab::RunClock clock_;
  lab::PictureOptions options_;
  double textScale_ = 1;
};

// The legend of the lab's marks, as the help shows it.
std::string Legend(double fontPixels) {
  const lab::Legend legend = lab::LegendPicture(fontPixels);
  return JsonObject()
      .Raw("picture", draw::ToJson(legend.Picture))
      .Number("height", legend.Height)
      .Close();
}

// The lecture's ready scenarios, in order.
std::string Lectures() {
  return JsonArray(
      std::vector<lab::Lecture>(std::begin(lab::kLectures), std::end(lab::kLectures)),
      [](std::string& out, const lab::Lecture& lecture) {
        out += JsonObject().Text("title", lecture.Title).Text("scenario", lecture.Scenario).Close();
      });
}

// Opens a scenario text: which view, and its state as JSON the page sets
// its controls from; or the problem.
std::string ReadScenario(const std::string& text) {
  const lab::ParsedScenario parsed = lab::ParseScenario(text);
  if (!parsed.Value) return JsonObject().Text("problem", parsed.Problem).Close();
  if (const auto* e = std::get_if<lab::ExerciseScenario>(&*parsed.Value)) {
    JsonObject out;
    out.Text("view", "exercise")
        .Text("inputA", e->InputA)
        .Text("outputA", e->OutputA)
        .Text("infoA", e->InfoA)
        .Text("inputB", e->InputB)
        .Text("outputB", e->OutputB)
        .Text("infoB", e->InfoB);
    if (e->Cycle) out.Number("cycle", static_cast<double>(*e->Cycle));
    return out.Close();
  }
  if (const auto* l = std::get_if<lab::LabScenario>(&*parsed.Value)) {
    // The lab opens the text itself, as the window does.
    return JsonObject().Text("view", "lab").Text("scenario", lab::WriteScenario(*l)).Close();
  }
  const auto& study = std::get<lab::StudyScenario>(*parsed.Value);
  return JsonObject().Text("view", "study").Text("args", study.Arguments).Close();
}

std::string WriteExerciseScenario(const std::string& inputA, const std::string& outputA,
                                  const std::string& infoA, const std::string& inputB,
                                  const std::string& outputB, const std::string& infoB, int cycle) {
  lab::ExerciseScenario scenario{inputA, outputA, infoA, inputB, outputB, infoB, std::nullopt};
  if (cycle >= 0) scenario.Cycle = static_cast<std::uint64_t>(cycle);
  return lab::WriteScenario(scenario);
}

std::string WriteStudyScenario(const std::string& args) {
  return lab::WriteScenario(lab::StudyScenario{args});
}

// banyan-load's arguments, apart by white space (no value of its own holds
// one), as its command line has them.
std::vector<std::string> Arguments(const std::string& text) {
  std::vector<std::string> args{"banyan-load"};
  std::istringstream words(text);
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

std::optional<loadtool::LoadOptions> ParseStudy(const std::string& text, std::string& problem,
                                                std::string& message) {
  const std::vector<std::string> args = Arguments(text);
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  loadtool::ParseResult parsed =
      loadtool::ParseLoadOptions(static_cast<int>(argv.size()), argv.data());
  if (!parsed.Options) {
    problem = parsed.Error;
    message = parsed.Message;
    return std::nullopt;
  }
  if (!parsed.Options->CsvPath.empty() || !parsed.Options->PlotPath.empty()) {
    problem = "--csv and --plot write files; the page saves the CSV and shows the chart itself";
    return std::nullopt;
  }
  return std::move(parsed.Options);
}

// What a study will run: its configurations and loads, or why it cannot.
std::string StudyPlan(const std::string& text) {
  std::string problem;
  std::string message;
  const auto options = ParseStudy(text, problem, message);
  if (!options) return JsonObject().Text("problem", problem).Text("message", message).Close();
  std::vector<std::string> titles;
  titles.reserve(options->Studies.size());
  for (const load::StudySettings& study : options->Studies) {
    titles.push_back(loadtool::DescribeNetwork(study));
  }
  std::uint64_t cycles = 0;
  for (const load::StudySettings& study : options->Studies) {
    cycles += load::StudyCycles(study, options->Loads.size());
  }
  return JsonObject()
      .Raw("studies", StringArray(titles))
      .Raw("loads",
           JsonArray(options->Loads, [](std::string& out, double v) { AppendJsonNumber(out, v); }))
      .Number("cycles", static_cast<double>(cycles))
      .Close();
}

// One load point of one configuration, as banyan-load runs it in its sweep,
// as a record; empty when the arguments do not hold it.
std::string StudyPoint(const std::string& text, int study, int loadIndex) {
  std::string problem;
  std::string message;
  const auto options = ParseStudy(text, problem, message);
  if (!options || study < 0 || static_cast<std::size_t>(study) >= options->Studies.size() ||
      loadIndex < 0 || static_cast<std::size_t>(loadIndex) >= options->Loads.size()) {
    return {};
  }
  const load::StudySettings& settings = options->Studies[static_cast<std::size_t>(study)];
  const double offered = options->Loads[static_cast<std::size_t>(loadIndex)];
  return loadtool::WritePointRecord(load::RunStudy(settings, {offered}, 1).front());
}

std::string ChartJson(const loadtool::ChartPage& page) {
  const auto point = [](std::string& out, const loadtool::ChartPoint& p) {
    out += '[';
    AppendJsonNumber(out, p.X);
    out += ',';
    AppendJsonNumber(out, p.Y);
    out += ',';
    AppendJsonNumber(out, p.Low);
    out += ',';
    AppendJsonNumber(out, p.High);
    out += ']';
  };
  const auto series = [&](std::string& out, const loadtool::ChartSeries& s) {
    static constexpr const char* kKinds[] = {"measured", "percentile", "secondary", "theory"};
    out += JsonObject()
               .Text("name", s.Name)
               .Text("kind", kKinds[static_cast<int>(s.Kind)])
               .Number("style", s.Style)
               .Raw("points", JsonArray(s.Points, point))
               .Close();
  };
  const auto panel = [&](std::string& out, const loadtool::ChartPanel& p) {
    out += JsonObject()
               .Text("title", p.Title)
               .Text("xTitle", p.XTitle)
               .Text("yTitle", p.YTitle)
               .Number("xMin", p.XMin)
               .Number("xMax", p.XMax)
               .Number("yMax", p.YMax)
               .Flag("wholeX", p.WholeX)
               .Flag("logY", p.LogY)
               .Raw("series", JsonArray(p.Series, series))
               .Close();
  };
  return JsonObject()
      .Text("title", page.Title)
      .Raw("panels", JsonArray(page.Panels, panel))
      .Close();
}

// The report of a whole study from its points' records, in the order the
// plan gave (configuration by configuration, load by load): the table, the
// warnings, the CSV and the charts, as banyan-load writes them.
std::string StudyReport(const std::string& text, const std::string& records) {
  std::string problem;
  std::string message;
  const auto options = ParseStudy(text, problem, message);
  if (!options) return JsonObject().Text("problem", problem).Close();
  std::vector<loadtool::StudyResults> studies;
  std::istringstream lines(records);
  for (const load::StudySettings& settings : options->Studies) {
    loadtool::StudyResults study{settings, {}};
    for (std::size_t i = 0; i < options->Loads.size(); ++i) {
      std::string line;
      std::getline(lines, line);
      auto point = loadtool::ReadPointRecord(line);
      if (!point) return JsonObject().Text("problem", "a load point's record is damaged").Close();
      study.Points.push_back(std::move(*point));
    }
    studies.push_back(std::move(study));
  }
  return JsonObject()
      .Text("table", loadtool::FormatTable(studies))
      .Text("warnings", loadtool::UnsettledWarnings(studies))
      .Text("csv", loadtool::FormatCsv(studies))
      .Raw("chart", ChartJson(loadtool::BuildCharts(studies, options->ChartLanguage)))
      .Close();
}

}  // namespace
}  // namespace banyan::web

EMSCRIPTEN_BINDINGS(banyan) {
  using namespace banyan::web;
  emscripten::function("texts", &Texts);
  emscripten::function("encodePacket", &EncodePacketText);
  emscripten::function("stepOutputSpinner", &StepOutputSpinner);
  emscripten::function("speedText", &banyan::lab::SpeedText);
  emscripten::function("topSpeedSeconds", &banyan::lab::RunClock::TopSpeedSeconds);
  emscripten::function("readScenario", &ReadScenario);
  emscripten::function("legend", &Legend);
  emscripten::function("lectures", &Lectures);
  emscripten::function("writeExerciseScenario", &WriteExerciseScenario);
  emscripten::function("writeStudyScenario", &WriteStudyScenario);
  emscripten::function("studyPlan", &StudyPlan);
  emscripten::function("studyPoint", &StudyPoint);
  emscripten::function("studyReport", &StudyReport);
  emscripten::class_<Exercise>("Exercise")
      .constructor<>()
      .function("build", &Exercise::Build)
      .function("step", &Exercise::Step)
      .function("log", &Exercise::Log)
      .function("logLines", &Exercise::LogLines)
      .function("holdsPacket", &Exercise::HoldsPacket)
      .function("picture", &Exercise::Picture);
  emscripten::class_<Lab>("Lab")
      .constructor<>()
      .function("change", &Lab::Change)
      .function("reset", &Lab::Reset)
      .function("recordEvents", &Lab::RecordEvents)
      .function("step", &Lab::Step)
      .function("stepByHand", &Lab::StepByHand)
      .function("controls", &Lab::Controls)
      .function("choose", &Lab::Choose)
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
      .function("setView", &Lab::SetView)
      .function("packetAt", &Lab::PacketAt)
      .function("histogram", &Lab::Histogram)
      .function("figuresCsv", &Lab::FiguresCsv)
      .function("historyCsv", &Lab::HistoryCsv)
      .function("history", &Lab::History)
      .function("scenario", &Lab::Scenario);
}
