/*
 * Turns the banyan-load command line into checked settings for a set of studies, or into an error
 * line or a help or version text. Options are registered from a shared table as plain text, CLI11
 * fills that text in, and the values are then read and checked one after another, stopping at the
 * first refusal. Rules between options come after the values they depend on, such as fabric,
 * radix, stage counts and depths. The lists of stage counts and depths stay apart from the common
 * settings until the end, where each pair becomes one study. The small readers signal failure with
 * an empty optional and put the reason in the caller's error string.
 */
#include "core/study/load_options.h"

#include "core/engines/sliced_run.h"
#include "core/fabrics/fabric_table.h"
#include "core/fabrics/options.h"
#include "core/fabrics/voq_scheduler.h"
#include "model/numbers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <thread>

namespace banyan::loadtool {
namespace {

// The text must be longer than the suffix, so a bare ".svg" with no name before it does not count.
// The comparison is exact in case: "a.SVG" does not end in ".svg".
bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps empty parts, so "3,,4" gives "3", "" and "4", and a trailing comma gives a last empty
// part. The result holds at least one part even for an empty text, so a list parsed from it is not
// empty, which the later max_element and front() calls rely on.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos;
       comma = text.find(',', start)) {
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// One bad part refuses the whole list, and the message shows the full text rather than that part.
// Order and duplicates are kept: "3,3" gives two entries.
std::optional<std::vector<int>> ParseStages(const std::string& text, std::string& error) {
  std::vector<int> stages;
  for (const std::string& part : SplitCommas(text)) {
    const auto value = ReadWhole(part);
    // The range is checked on the 64-bit value before it is narrowed to int, so a huge number
    // cannot wrap round into the allowed range.
    if (!value || *value < 1 || *value > static_cast<std::uint64_t>(load::kMaxStages)) {
      error = "--stages: expected numbers of stages from 1 to " + std::to_string(load::kMaxStages) +
              ", separated by commas, got '" + load::Shown(text) + "'";
      return std::nullopt;
    }
    stages.push_back(static_cast<int>(*value));
  }
  return stages;
}

// Buffer depths in packets: single is 1, none 0, deeper ones by number.
std::optional<std::vector<int>> ParseBuffers(const std::string& text, std::string& error) {
  std::vector<int> depths;
  for (const std::string& part : SplitCommas(text)) {
    // The condition tests whether a depth was found, not its value: a depth of 0 is a valid answer
    // and goes into the list.
    if (const auto depth = load::DepthNamed(part)) {
      depths.push_back(*depth);
    } else {
      error = "--buffer: expected single, none or a depth from 0 to " +
              std::to_string(load::kMaxDepth) + ", separated by commas, got '" + load::Shown(text) +
              "'";
      return std::nullopt;
    }
  }
  return depths;
}

// Whether two names reach one file, through links and "." or "..": compared
// as absolute paths with the existing part resolved.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // The weak form accepts a path whose last parts do not exist yet, as an output file usually does
  // not.
  const auto canonicalA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
  // Where the path cannot be resolved, the names are compared as they were typed.
  if (error) return a == b;
  const auto canonicalB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
  if (error) return a == b;
  return canonicalA == canonicalB;
}

}  // namespace

std::optional<std::vector<double>> ParseSweep(const std::string& text, std::string& error) {
  const std::size_t first = text.find(':');
  // With no first colon, npos is passed on as the second position, so the one test below covers
  // both a missing first and a missing second colon.
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    error = "--sweep: expected FROM:TO:STEP, got '" + load::Shown(text) + "'";
    return std::nullopt;
  }
  const auto from = ReadFiniteDecimal(std::string_view(text).substr(0, first));
  const auto to = ReadFiniteDecimal(std::string_view(text).substr(first + 1, second - first - 1));
  const auto step = ReadFiniteDecimal(std::string_view(text).substr(second + 1));
  if (!from || !to || !step) {
    error = "--sweep: expected three numbers FROM:TO:STEP, got '" + load::Shown(text) + "'";
    return std::nullopt;
  }
  if (*from < 0 || *from > 1 || *to < 0 || *to > 1) {
    error = "--sweep: loads must lie in 0..1, got '" + load::Shown(text) + "'";
    return std::nullopt;
  }
  // The step is the divisor below, so zero has to be refused before the points are counted.
  if (!(*step > 0)) {
    error = "--sweep: STEP must be positive, got '" + load::Shown(text) + "'";
    return std::nullopt;
  }
  if (*from > *to) {
    error = "--sweep: '" + text + "' holds no load point (FROM is above TO)";
    return std::nullopt;
  }
  // Counted, not accumulated, and rounded to the step's own precision, so
  // 0.1:1:0.1 gives exactly ten points ending at 1.
  std::vector<double> loads;
  // The small addition makes up for binary rounding: for 0:0.3:0.1 the quotient comes out just
  // under 3 and floor alone would give 2, losing the point at 0.3.
  const double intervals = std::floor((*to - *from) / *step + 1e-9);
  // Checked while the count is still a double, since a tiny step can give a quotient too large for
  // the int below. 10000 intervals are allowed, which make 10001 points with both ends.
  if (intervals > 10'000) {
    error = "--sweep: '" + text + "' has more than 10001 load points";
    return std::nullopt;
  }
  const auto count = static_cast<int>(intervals);
  for (int k = 0; k <= count; ++k) {
    // Each point is computed from FROM, so errors do not add up along the sweep. Rounding to nine
    // decimals turns 3 * 0.1, which is slightly above 0.3 in binary, back into 0.3, and the
    // minimum keeps the last point from passing full load.
    loads.push_back(std::min(1.0, std::round((*from + k * *step) * 1e9) / 1e9));
  }
  return loads;
}

std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& error) {
  const auto seed = ReadWhole(text);
  if (!seed) {
    error = load::Expected(load::Option::Seed, text);
  }
  return seed;
}

namespace {

// An option's help line: the table's, or made from the table's rows for a
// list of fabrics, wirings, traffics or schedulers.
std::string HelpOf(const load::OptionRow& row) {
  std::string help;
  // Appends one "name: help" entry to the text, with "; " before every entry but the first.
  const auto item = [&help](std::string_view name, std::string_view what) {
    if (!help.empty()) help += "; ";
    help += std::string(name) + ": " + std::string(what);
  };
  switch (row.Id) {
    case load::Option::Fabric:
      for (const load::FabricRules& fabric : load::kFabrics) item(fabric.Name, fabric.Help);
      return help;
    case load::Option::Traffic:
      for (const load::TrafficRow& traffic : load::kTraffics) {
        item(load::TrafficSyntax(traffic), traffic.Help);
      }
      return help;
    case load::Option::Scheduler:
      for (const load::SchedulerRow& scheduler : load::kSchedulers) {
        item(scheduler.Name, scheduler.Help);
      }
      return std::string(row.Help) + ": " + help;
    case load::Option::Wiring:
      return std::string(row.Help) + ": " + load::ValuesOf(row.Id, load::kLoadFace);
    default:
      return std::string(row.Help);
  }
}

// The usage line lists every option the table gives banyan-load, with what
// it takes.
class UsageFormatter : public CLI::Formatter {
 public:
  // Ignores the app it is given: the usage text comes from the option table, the same one the
  // options are registered from.
  std::string make_usage(const CLI::App* /*app*/, std::string name) const override {
    const std::string start = "Usage: " + name + " ";
    return start + load::UsageOf(load::kLoadFace, 79, start.size()) + "\n";
  }
};

// A whole number in [least, most], in decimal digits as every option takes
// one, or why not.
std::optional<std::uint64_t> Within(const std::string& flag, const std::string& text,
                                    std::uint64_t least, std::uint64_t most, std::string& error) {
  // The error string is written on failure alone, so a successful call leaves it as it was.
  const auto value = ReadWhole(text);
  if (!value || *value < least || *value > most) {
    error = flag + ": expected a whole number from " + std::to_string(least) + " to " +
            std::to_string(most) + ", got '" + load::Shown(text) + "'";
    return std::nullopt;
  }
  return value;
}

}  // namespace

// The order of the steps matters: names and numbers are read first, then the rules between them,
// then the studies are built. Options is set by the last step, so every early return leaves it
// empty, with either Error or Message telling why.
ParseResult ParseLoadOptions(int argc, const char* const* argv) {
  CLI::App app{
      "Measures throughput and delay of switching fabrics of 2 to 2^20 ports under traffic,\n"
      "beside the theory: banyan networks of k x k elements on the element rules of the 8x8\n"
      "simulator, in four wirings and with FIFOs, the crossbars (unbuffered, input- and\n"
      "output-queued, and with virtual output queues and a scheduler), the Batcher-banyan,\n"
      "and the Benes and Clos networks.",
      "banyan-load"};
  app.set_version_flag("--version", std::string("banyan-load ") + BANYAN_VERSION);
  app.formatter(std::make_shared<UsageFormatter>());
  LoadOptions options;
  load::StudySettings study;
  // hardware_concurrency may return 0 when the count is unknown; at least one thread is kept.
  options.Threads = std::max(1U, std::thread::hardware_concurrency());

  // Every option of the table that banyan-load takes, as text read below.
  std::array<std::string, load::kOptionCount> values;
  // An entry stays null for an option that banyan-load does not take, so a walk over the whole
  // table must test the pointer before asking whether the option was given.
  std::array<CLI::Option*, load::kOptionCount> given{};
  for (const load::OptionRow& row : load::kOptions) {
    if ((row.Faces & load::kLoadFace) == 0) continue;
    const auto at = static_cast<std::size_t>(row.Id);
    if (row.Id == load::Option::Quiet) {
      given[at] = app.add_flag(std::string(row.Flag), options.Quiet, HelpOf(row));
      continue;
    }
    // The default has to be in place before capture_default_str below, which takes the current
    // text as the default shown in the help. CLI11 keeps a reference to this string, so the array
    // must outlive the parse.
    values[at] = std::string(row.Default);
    given[at] = app.add_option(std::string(row.Flag), values[at], HelpOf(row));
    given[at]->type_name(std::string(row.Values));
    if (!values[at].empty()) given[at]->capture_default_str();
  }
  const auto value = [&](load::Option option) -> const std::string& {
    return values[static_cast<std::size_t>(option)];
  };
  // Tells an option typed by the user from one that merely holds its default, which value() cannot
  // do. The option must be one registered above, as the pointer is used untested.
  const auto named = [&](load::Option option) {
    return given[static_cast<std::size_t>(option)]->count() > 0;
  };
  // Giving both options makes the parse itself fail, so the code below can pick one of them
  // without checking for the other.
  given[static_cast<std::size_t>(load::Option::Sweep)]->excludes(
      given[static_cast<std::size_t>(load::Option::Load)]);

  ParseResult result;
  // In CLI11 the help and version requests are themselves kinds of ParseError, so their handlers
  // must stand before the general one; otherwise asking for help would be reported as an error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.Message = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.Message = app.version() + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.Error = e.what();
    return result;
  }
  // An alias into the result: a reader that fills it has already prepared what an early return
  // hands back.
  std::string& error = result.Error;
  using load::Option;

  // The names of the table's lists, each read by its table.
  const auto readName = [&](Option option, auto find, auto& into) {
    // The setting is written when the name is found and is left alone otherwise. The chain of
    // calls below stops at the first failure, so a later lookup cannot replace its message.
    const auto found = find(value(option));
    if (!found) error = load::Expected(option, value(option));
    if (found) into = *found;
    return found.has_value();
  };
  if (!readName(Option::Fabric, load::FabricNamed, study.Fabric) ||
      !readName(Option::Wiring, load::WiringNamed, study.Wires) ||
      !readName(Option::Priority, load::PriorityNamed, study.Priority) ||
      !readName(Option::Scheduler, load::SchedulerNamed, study.Schedule)) {
    return result;
  }
  // Both words are checked here, which lets the later conversions compare with one word and take
  // anything else as the other.
  if (value(Option::Engine) != "fast" && value(Option::Engine) != "reference") {
    error = load::Expected(Option::Engine, value(Option::Engine));
    return result;
  }
  if (value(Option::Lang) != "ru" && value(Option::Lang) != "en") {
    error = load::Expected(Option::Lang, value(Option::Lang));
    return result;
  }
  if (const auto k = load::RadixNamed(value(Option::Radix))) {
    study.Radix = *k;
  } else {
    error = load::Expected(Option::Radix, value(Option::Radix));
    return result;
  }

  auto stageCounts = ParseStages(value(Option::Stages), error);
  if (!stageCounts) return result;
  const auto depths = ParseBuffers(value(Option::Buffer), error);
  if (!depths) return result;
  // The number of address bits one stage resolves: 1 for radix 2, 2 for radix 4, 3 for radix 8.
  // Three stages of 4x4 elements thus make 6 bits, or 64 ports.
  const int digitBits = std::countr_zero(static_cast<unsigned>(study.Radix));
  for (const int n : *stageCounts) {
    if (n * digitBits > load::kMaxPortBits) {
      error = "--stages: " + std::to_string(n) + " stages of " + std::to_string(study.Radix) + "x" +
              std::to_string(study.Radix) + " elements make more than 2^20 ports";
      return result;
    }
  }
  if (value(Option::Iterations) == "log") {
    // 0 stands for "log" and cannot be mistaken for a typed number, as those start at 1.
    study.Iterations = 0;
  } else if (const auto k = ReadWhole(value(Option::Iterations));
             k && *k >= 1 && *k <= static_cast<std::uint64_t>(load::kMaxIterations)) {
    study.Iterations = static_cast<int>(*k);
  } else {
    error = "--iterations: expected a whole number from 1 to " +
            std::to_string(load::kMaxIterations) + ", or log, got '" +
            load::Shown(value(Option::Iterations)) + "'";
    return result;
  }
  const auto speedup = Within("--speedup", value(Option::Speedup), 1, load::kMaxSpeedup, error);
  if (!speedup) return result;
  study.Speedup = static_cast<int>(*speedup);

  // The rules between the options, as every face refuses them.
  load::Asked asked;
  asked.Fabric = study.Fabric;
  for (const load::OptionRow& row : load::kOptions) {
    // Records what was typed, not what holds a default, so a default value does not count as a
    // request when the rules are applied.
    if (given[static_cast<std::size_t>(row.Id)] != nullptr && named(row.Id)) {
      asked.Named.set(static_cast<std::size_t>(row.Id));
    }
  }
  asked.Depths = *depths;
  asked.Schedule = study.Schedule;
  // The largest network of the list stands for all of them in the size rules.
  asked.MostPortBits = *std::max_element(stageCounts->begin(), stageCounts->end()) * digitBits;
  if (const load::Refusal refusal = load::Refuse(asked)) {
    error = refusal.English;
    return result;
  }
  if (load::RulesOf(study.Fabric).ClosShaped) {
    load::ClosAsked clos;
    clos.ShapeNamed = named(Option::Clos);
    if (clos.ShapeNamed) {
      const auto shape = load::ParseClosShape(value(Option::Clos), error);
      if (!shape) return result;
      clos.Shape = *shape;
    }
    clos.StagesNamed = named(Option::Stages);
    // A list is refused only when it was typed.
    if (clos.StagesNamed && stageCounts->size() > 1) {
      error = "--stages: a Clos network is one shape, one number of stages; got '" +
              load::Shown(value(Option::Stages)) + "'";
      return result;
    }
    // For a Clos network the number of stages is read as the number of port bits: 6 means 64
    // ports.
    clos.PortBits = stageCounts->front();
    load::Refusal why;
    const auto shape = load::ClosShapeOf(clos, why);
    if (!shape) {
      error = why.English;
      return result;
    }
    if (std::string refusal = load::ClosShapeRefusal(*shape); !refusal.empty()) {
      error = std::move(refusal);
      return result;
    }
    study.Clos = *shape;
    // From here on the network is described as log2(ports) stages of radix 2, whatever --radix
    // said, so stages and port bits are the same number. A shape with 64 ports leaves the single
    // entry 6 in the list, and the loop at the end builds its studies from it.
    study.Radix = 2;
    stageCounts->assign(1, std::countr_zero(study.Clos.Ports()));
  }
  // This local does not get in the way of the namespace of the same name: a name before "::" is
  // looked up among namespaces and types, not variables.
  const std::string& load = value(Option::Load);
  const std::string& sweep = value(Option::Sweep);
  const std::string& traffic = value(Option::Traffic);
  const std::string& seed = value(Option::Seed);
  const std::string& warmup = value(Option::Warmup);
  const std::string& engine = value(Option::Engine);
  const std::string& language = value(Option::Lang);
  const auto cycles = Within("--cycles", value(Option::Cycles), 1, load::kMaxCycles, error);
  if (!cycles) return result;
  study.Cycles = *cycles;
  // Read when typed; otherwise the hardware's count set at the start stays.
  if (named(Option::Threads)) {
    const auto threads = Within("--threads", value(Option::Threads), 1, 4096, error);
    if (!threads) return result;
    options.Threads = static_cast<unsigned>(*threads);
  }
  options.CsvPath = value(Option::Csv);
  options.PlotPath = value(Option::Plot);
  const auto* loadOption = given[static_cast<std::size_t>(Option::Load)];
  const auto* engineOption = given[static_cast<std::size_t>(Option::Engine)];
  const auto* csvOption = given[static_cast<std::size_t>(Option::Csv)];
  const auto* plotOption = given[static_cast<std::size_t>(Option::Plot)];
  // A typed --load gives a single point. In all other cases the sweep's text is parsed, typed or
  // default, by the same reader.
  if (loadOption->count() > 0) {
    const auto offered = ReadFiniteDecimal(load);
    if (!offered || *offered < 0 || *offered > 1) {
      error = load::Expected(Option::Load, load);
      return result;
    }
    options.Loads = {*offered};
  } else if (auto loads = ParseSweep(sweep, error)) {
    options.Loads = *loads;
  } else {
    return result;
  }
  if (auto pattern = load::ParseTraffic(traffic, error)) {
    study.Pattern = *pattern;
  } else {
    return result;
  }
  if (auto seedValue = ParseSeed(seed, error)) {
    study.Seed = *seedValue;
  } else {
    return result;
  }
  study.Simulator = engine == "fast" ? load::Engine::Fast : load::Engine::Reference;
  // Fast by default where it applies; asked for by name, it must apply.
  if (engineOption->count() > 0 && study.Simulator == load::Engine::Fast) {
    // The deepest buffer asked for stands for the whole list. When the engine was not named,
    // nothing is refused here, and RunBatch chooses through EngineFor for each configuration.
    load::StudySettings deepest = study;
    deepest.Depth = *std::max_element(depths->begin(), depths->end());
    if (const std::string refusal = load::SlicedEngineRefusal(deepest); !refusal.empty()) {
      error = "--engine fast: " + refusal + "; use --engine reference";
      return result;
    }
  }
  if (warmup == "auto") {
    study.Warmup = load::kDefaultWarmup;
    // Lets RunBatchOn and RunStudy lengthen the warm-up while queues still seem to fill, up to
    // MaxWarmup. A typed number sets the warm-up alone, and 0 is allowed.
    study.ExtendWarmup = true;
    study.MaxWarmup = load::kDefaultMaxWarmup;
  } else if (const auto warmupCycles = ReadWhole(warmup);
             warmupCycles && *warmupCycles <= load::kMaxCycles) {
    study.Warmup = *warmupCycles;
  } else {
    error = "--warmup: expected auto or a whole number of cycles from 0 to " +
            std::to_string(load::kMaxCycles) + ", got '" + load::Shown(warmup) + "'";
    return result;
  }

  // A batch shorter than a packet's way through the network measures
  // nothing but the filling of an empty network: a network of elements'
  // stages and the read-out, or a crossbar's (and the sorter's, and a
  // rearrangeable network's) one pass and the read-out.
  load::StudySettings deepest = study;
  // The longest network of the list is tested, as its packets have the most stages to cross; if
  // its batches are long enough, those of the shorter ones are too.
  deepest.Stages = *std::max_element(stageCounts->begin(), stageCounts->end());
  const int transit = load::TransitStages(deepest);
  const std::uint64_t perBatch = study.Cycles / load::BatchCount(study.Cycles);
  // With a transit of 3 stages a batch needs 4 cycles, the extra one being the read-out; at 3
  // cycles a batch the run is refused and the message advises at least 40 cycles in all.
  if (perBatch < static_cast<std::uint64_t>(transit) + 1) {
    const std::string way =
        load::RulesOf(study.Fabric).Wired
            ? "through " + std::to_string(transit) + " stages"
            : "across --fabric " + std::string(load::RulesOf(study.Fabric).Name);
    error = "--cycles: " + std::to_string(study.Cycles) + " cycles in " +
            std::to_string(load::BatchCount(study.Cycles)) + " batches measure " +
            std::to_string(perBatch) + " cycles each, fewer than the " +
            std::to_string(transit + 1) + " a packet takes " + way + "; give at least " +
            std::to_string(10 * (transit + 1));
    return result;
  }

  for (const auto* path : {csvOption, plotOption}) {
    // An empty path later means that no file is wanted, so a name typed as empty is refused here
    // instead of silently dropping the output.
    if (path->count() > 0 && path->as<std::string>().empty()) {
      error = path->get_name() + ": the file name is empty";
      return result;
    }
  }
  if (!options.PlotPath.empty() && !EndsWith(options.PlotPath, ".svg") &&
      !EndsWith(options.PlotPath, ".png")) {
    error =
        "--plot: the file must end in .svg or .png, got '" + load::Shown(options.PlotPath) + "'";
    return result;
  }
  if (!options.CsvPath.empty() && !options.PlotPath.empty() &&
      SameFile(options.CsvPath, options.PlotPath)) {
    error = "--csv and --plot name the same file, '" + options.PlotPath + "'";
    return result;
  }
  options.ChartLanguage = language == "en" ? Language::English : Language::Russian;

  // A fabric that takes no buffer runs with its own, whatever the default.
  std::vector<int> studyDepths = *depths;
  // Putting one depth in place of the list also keeps several --buffer entries from producing the
  // same study several times.
  if (!load::RulesOf(study.Fabric).Buffered) studyDepths = {load::RulesOf(study.Fabric).OwnDepth};
  // Stages 3,4 with depths 1,4 give the studies (3,1), (3,4), (4,1) and (4,4), in that order.
  for (const int n : *stageCounts) {
    for (const int depth : studyDepths) {
      load::StudySettings configured = study;
      configured.Stages = n;
      configured.Depth = depth;
      const std::uint64_t ports = std::uint64_t{1} << load::PortBits(configured);
      // Outputs count from 0, so the number must be below the port count, and it is tested for
      // each size. With radix 2, stages 3,4 and hot output 10, the network of 16 ports has that
      // output but the one of 8 does not, and the whole command line is refused.
      if (configured.Pattern.Kind == load::TrafficKind::Hotspot &&
          configured.Pattern.HotOutput >= ports) {
        error = "--traffic: hot output " + std::to_string(configured.Pattern.HotOutput) +
                " is not an output of the " + std::to_string(ports) + "x" + std::to_string(ports) +
                " network";
        return result;
      }
      options.Studies.push_back(configured);
    }
  }
  result.Options = options;
  return result;
}

}  // namespace banyan::loadtool
