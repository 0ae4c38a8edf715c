/*
 * Answers the page's requests about a load study, with the argument text as the only thing that
 * links the calls. Nothing is kept between them: the plan, each point and the report parse the
 * same text afresh, so a caller must pass it unchanged from one to the next. The plan gives the
 * configurations and loads, each point comes back as a text record, and the report joins those
 * records, one to a line, into a table, CSV and charts. The form functions work on the text
 * through the lab's own reader and writer instead.
 */
#include "web/adapters/study.h"

#include <optional>
#include <sstream>
#include <vector>

#include "core/lab/study_form.h"
#include "core/study/chart_model.h"
#include "core/study/load_options.h"
#include "core/study/point_record.h"
#include "core/study/report.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {
namespace {

// banyan-load's arguments, apart by white space (no value of its own holds
// one), as its command line has them.
std::vector<std::string> Arguments(const std::string& text) {
  // The first entry stands where a command line has the program's name. Runs of white space count
  // as one gap, so " a  b " gives {"banyan-load", "a", "b"}, and an empty text gives the name
  // alone.
  std::vector<std::string> args{"banyan-load"};
  std::istringstream words(text);
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

// An empty result is the sign of failure, not a filled `problem`: the parser can stop with only a
// message, which is why StudyPlan tests `problem` separately.
std::optional<loadtool::LoadOptions> ParseStudy(const std::string& text, std::string& problem,
                                                std::string& message) {
  const std::vector<std::string> args = Arguments(text);
  std::vector<const char*> argv;
  argv.reserve(args.size());
  // The pointers lead into the strings of `args`, so that vector must stay alive and unchanged
  // until the parse is over.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  loadtool::ParseResult parsed =
      loadtool::ParseLoadOptions(static_cast<int>(argv.size()), argv.data());
  if (!parsed.Options) {
    problem = parsed.Error;
    message = parsed.Message;
    return std::nullopt;
  }
  // These options parse well but are refused here, with `message` left as the caller had it.
  if (!parsed.Options->CsvPath.empty() || !parsed.Options->PlotPath.empty()) {
    problem = "--csv and --plot write files; the page saves the CSV and shows the chart itself";
    return std::nullopt;
  }
  // A plain return would copy this member of a local, with its lists of studies and loads; the
  // move hands them over.
  return std::move(parsed.Options);
}

}  // namespace

// What a study will run: its configurations and loads, or why it cannot.
std::string StudyPlan(const std::string& text) {
  std::string problem;
  std::string message;
  const auto options = ParseStudy(text, problem, message);
  if (!options) {
    JsonObject out;
    // A refused plan always has the "problem" key, even when its text is empty, and an accepted
    // plan never has it. "refusal" is added only when there is a problem to put into Russian.
    out.Text("problem", problem).Text("message", message);
    if (!problem.empty()) out.Text("refusal", lab::RussianRefusal(text, problem));
    return out.Close();
  }
  std::vector<std::string> titles;
  titles.reserve(options->Studies.size());
  for (const load::StudySettings& study : options->Studies) {
    titles.push_back(loadtool::DescribeNetwork(study));
  }
  // The sum runs over the configurations in 64-bit integers and becomes a double only for the
  // JSON, which is exact up to 2^53.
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
  // The test for options comes first because the others read through them. With 2 configurations
  // and 3 loads, `study` may be 0 or 1 and `loadIndex` 0 to 2; (2, 0) gives an empty record.
  if (!options || study < 0 || static_cast<std::size_t>(study) >= options->Studies.size() ||
      loadIndex < 0 || static_cast<std::size_t>(loadIndex) >= options->Loads.size()) {
    return {};
  }
  const load::StudySettings& settings = options->Studies[static_cast<std::size_t>(study)];
  const double offered = options->Loads[static_cast<std::size_t>(loadIndex)];
  // The sweep is cut down to a single load, so the first result is the point asked for.
  return loadtool::WritePointRecord(load::RunStudy(settings, {offered}, 1).front());
}

std::string ChartJson(const loadtool::ChartPage& page) {
  // A point is an array read by position: x, y, low, high. X 0.5, Y 2, Low 1 and High 3 become
  // [0.5,2,1,3].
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
    // The enum's value is the index here, so these names must keep the order of the series kinds,
    // and a new kind needs its name at the same place.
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

// The study's form for the arguments: whether it shows them all, and each
// field's key, label, items, value and whether the fabric takes it.
std::string StudyForm(const std::string& text) {
  const lab::Form form = lab::ReadStudyForm(text);
  const std::string fields =
      JsonArray(form.Fields, [](std::string& out, const lab::FormField& field) {
        // The choices are turned to JSON first because the field's object takes them in as a
        // ready-made array.
        const std::string items =
            JsonArray(field.Items, [](std::string& o, const lab::FormItem& item) {
              o += JsonObject().Text("value", item.Value).Text("label", item.Label).Close();
            });
        out += JsonObject()
                   .Text("key", field.Key)
                   .Text("option", field.Option)
                   .Text("label", field.Label)
                   .Raw("items", items)
                   .Text("value", field.Value)
                   .Flag("enabled", field.Enabled)
                   .Close();
      });
  return JsonObject().Flag("whole", form.Whole).Raw("fields", fields).Close();
}

std::string WriteStudyForm(const std::string& text, const std::string& key,
                           const std::string& value) {
  // The `lab::` is needed: without it the name would find this very function, which would call
  // itself without end.
  return lab::WriteStudyForm(text, key, value);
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
      // One unreadable record ends the whole report; no table is made from the points read before
      // it.
      if (!point) return JsonObject().Text("problem", "a load point's record is damaged").Close();
      study.Points.push_back(std::move(*point));
    }
    studies.push_back(std::move(study));
  }
  // The table and the charts follow the language in the arguments; the warnings and the CSV are
  // made without it.
  return JsonObject()
      .Text("table", loadtool::FormatTable(studies, options->ChartLanguage))
      .Text("warnings", loadtool::UnsettledWarnings(studies))
      .Text("csv", loadtool::FormatCsv(studies))
      .Raw("chart", ChartJson(loadtool::BuildCharts(studies, options->ChartLanguage)))
      .Close();
}

}  // namespace banyan::web
