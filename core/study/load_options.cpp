#include "core/study/load_options.h"

#include "core/engines/sliced_run.h"
#include "core/fabrics/fabric_table.h"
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

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

std::optional<std::vector<int>> ParseStages(const std::string& text, std::string& error) {
  std::vector<int> stages;
  for (const std::string& part : SplitCommas(text)) {
    const auto value = ReadWhole(part);
    if (!value || *value < 1 || *value > static_cast<std::uint64_t>(load::kMaxStages)) {
      error = "--stages: expected numbers of stages from 1 to " + std::to_string(load::kMaxStages) +
              ", separated by commas, got '" + text + "'";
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
    if (const auto depth = load::DepthNamed(part)) {
      depths.push_back(*depth);
    } else {
      error = "--buffer: expected single, none or a depth from 0 to " +
              std::to_string(load::kMaxDepth) + ", separated by commas, got '" + text + "'";
      return std::nullopt;
    }
  }
  return depths;
}

// Whether two names reach one file, through links and "." or "..": compared
// as absolute paths with the existing part resolved.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto canonicalA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
  if (error) return a == b;
  const auto canonicalB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
  if (error) return a == b;
  return canonicalA == canonicalB;
}

}  // namespace

std::optional<std::vector<double>> ParseSweep(const std::string& text, std::string& error) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    error = "--sweep: expected FROM:TO:STEP, got '" + text + "'";
    return std::nullopt;
  }
  const auto from = ReadFiniteDecimal(std::string_view(text).substr(0, first));
  const auto to = ReadFiniteDecimal(std::string_view(text).substr(first + 1, second - first - 1));
  const auto step = ReadFiniteDecimal(std::string_view(text).substr(second + 1));
  if (!from || !to || !step) {
    error = "--sweep: expected three numbers FROM:TO:STEP, got '" + text + "'";
    return std::nullopt;
  }
  if (*from < 0 || *from > 1 || *to < 0 || *to > 1) {
    error = "--sweep: loads must lie in 0..1, got '" + text + "'";
    return std::nullopt;
  }
  if (!(*step > 0)) {
    error = "--sweep: STEP must be positive, got '" + text + "'";
    return std::nullopt;
  }
  if (*from > *to) {
    error = "--sweep: '" + text + "' holds no load point (FROM is above TO)";
    return std::nullopt;
  }
  // Counted, not accumulated, and rounded to the step's own precision, so
  // 0.1:1:0.1 gives exactly ten points ending at 1.
  std::vector<double> loads;
  const double intervals = std::floor((*to - *from) / *step + 1e-9);
  if (intervals > 10'000) {
    error = "--sweep: '" + text + "' has more than 10001 load points";
    return std::nullopt;
  }
  const auto count = static_cast<int>(intervals);
  for (int k = 0; k <= count; ++k) {
    loads.push_back(std::min(1.0, std::round((*from + k * *step) * 1e9) / 1e9));
  }
  return loads;
}

std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& error) {
  const auto seed = ReadWhole(text);
  if (!seed) {
    error = "--seed: expected a whole number from 0 to 18446744073709551615, got '" + text + "'";
  }
  return seed;
}

ParseResult ParseLoadOptions(int argc, const char* const* argv) {
  CLI::App app{
      "Measures throughput and delay of a banyan switch of 2^N inputs under random traffic,\n"
      "on the element rules of the 8x8 simulator, beside the theory; and of its larger\n"
      "elements, deeper buffers and other wirings, and the crossbars and Batcher-banyan\n"
      "it is measured against.",
      "banyan-load"};
  app.set_version_flag("--version", std::string("banyan-load ") + BANYAN_VERSION);
  LoadOptions options;
  load::StudySettings study;
  std::string stages = "3";
  std::string load;
  std::string sweep = "0.05:1:0.05";
  std::string buffers = "single";
  std::string priority = "alternate";
  std::string traffic = "uniform";
  std::string warmup = "auto";
  std::string seed = "1";
  std::string language = "ru";
  std::string engine = "fast";
  std::string fabric = "banyan";
  std::string wiring = "banyan";
  std::string radix = "2";
  std::string scheduler = "islip";
  std::string iterations = "1";
  int speedup = 1;
  std::string clos = load::ClosShapeText(load::ClosShape{});
  options.Threads = std::max(1U, std::thread::hardware_concurrency());

  auto* stagesOption =
      app.add_option(
             "--stages", stages,
             "stages N: a k^N x k^N network of k x k elements, up to 2^20 ports; several, as "
             "3,6,10, share the charts")
          ->capture_default_str();
  auto* radixOption = app.add_option("--radix", radix, "k: the elements are k x k, k = 2, 4 or 8")
                          ->capture_default_str();
  app.add_option("--fabric", fabric,
                 "banyan: a network of k x k elements; crossbar: unbuffered; crossbar-input: "
                 "a FIFO at each input; crossbar-output: a queue at each output; "
                 "batcher-banyan: a sorting network ahead of a banyan; crossbar-voq: a queue "
                 "per output at each input and a scheduler; benes: the rearrangeable Benes "
                 "network, set by the looping algorithm; clos: a three-stage Clos network "
                 "(--clos), routed by edge colouring")
      ->check(CLI::IsMember(load::NamesOf(load::kFabrics)))
      ->capture_default_str();
  auto* wiringOption =
      app.add_option("--wiring", wiring,
                     "how the stages are wired: banyan, omega, baseline or butterfly")
          ->check(CLI::IsMember(load::NamesOf(load::kWirings)))
          ->capture_default_str();
  auto* schedulerOption =
      app.add_option("--scheduler", scheduler,
                     "crossbar-voq's matching: pim (random grants and accepts), islip "
                     "(round-robin pointers moved by accepted first-iteration grants), rrm "
                     "(pointers moved by every grant) or mwm (maximum-weight matching by queue "
                     "length, up to 32 ports)")
          ->check(CLI::IsMember(load::NamesOf(load::kSchedulers)))
          ->capture_default_str();
  auto* iterationsOption =
      app.add_option("--iterations", iterations,
                     "iterations of crossbar-voq's pim, islip or rrm matching: 1 to 64, or log "
                     "for log2 N")
          ->capture_default_str();
  auto* speedupOption =
      app.add_option("--speedup", speedup,
                     "matchings a cycle of crossbar-voq, 1 to 8; beyond 1 the outputs queue what "
                     "comes faster than they send it")
          ->check(CLI::Range(1, load::kMaxSpeedup))
          ->capture_default_str();
  auto* closOption = app.add_option("--clos", clos,
                                    "the Clos network's m,n,r: r input switches of n x m, m "
                                    "middle switches of r x r, r output switches of m x n; n "
                                    "and r powers of two, m >= n (strictly non-blocking from "
                                    "m = 2n - 1)")
                         ->capture_default_str();
  auto* loadOption =
      app.add_option("--load", load, "one offered load P in 0..1 (packets per input per cycle)");
  app.add_option("--sweep", sweep, "offered loads FROM:TO:STEP")
      ->excludes(loadOption)
      ->capture_default_str();
  auto* bufferOption =
      app.add_option("--buffer", buffers,
                     "single (1): the loser of a conflict waits a cycle; none (0): it is dropped; "
                     "B up to 64: a FIFO of B packets at every input; several, as single,none, "
                     "share the charts")
          ->capture_default_str();
  app.add_option(
         "--priority", priority,
         "alternate: each element's priority alternates (rotates, for k x k elements); random: "
         "drawn among the contenders")
      ->check(CLI::IsMember(load::NamesOf(load::kPriorities)))
      ->capture_default_str();
  app.add_option("--traffic", traffic,
                 "uniform, permutation, hotspot:F (or hotspot:F@K, output K hot), or one fixed "
                 "permutation of the ports' digits: "
                 "identity, reversal or shuffle")
      ->capture_default_str();
  auto* engineOption =
      app.add_option("--engine", engine,
                     "fast: the bit-sliced simulator, for uniform traffic (its own random "
                     "stream); reference: the clear one, for any traffic")
          ->check(CLI::IsMember({"fast", "reference"}))
          ->capture_default_str();
  app.add_option("--cycles", study.Cycles, "measured cycles per load point")
      ->check(CLI::Range(std::uint64_t{1}, load::kMaxCycles))
      ->capture_default_str();
  app.add_option("--warmup", warmup,
                 "warm-up cycles before each of the batches; auto: 1000, longer until the "
                 "network settles, up to 256000")
      ->capture_default_str();
  app.add_option("--seed", seed, "seed of the random traffic, 0..2^64-1")->capture_default_str();
  app.add_option("--threads", options.Threads, "threads (default: all cores)")
      ->check(CLI::Range(1U, 4096U));
  auto* csvOption = app.add_option("--csv", options.CsvPath, "write one row per load to FILE");
  auto* plotOption =
      app.add_option("--plot", options.PlotPath, "draw the charts into FILE.svg or FILE.png");
  app.add_option("--lang", language, "language of the charts: ru or en")
      ->check(CLI::IsMember({"ru", "en"}))
      ->capture_default_str();
  app.add_flag("--quiet", options.Quiet, "no progress bar");

  ParseResult result;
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
  std::string& error = result.Error;

  if (const auto k = load::RadixNamed(radix)) {
    study.Radix = *k;
  } else {
    error = "--radix: expected 2, 4 or 8 (the elements are k x k), got '" + radix + "'";
    return result;
  }

  auto stageCounts = ParseStages(stages, error);
  if (!stageCounts) return result;
  const auto depths = ParseBuffers(buffers, error);
  if (!depths) return result;
  // CLI11 has held both to the table's names.
  study.Fabric = load::FabricNamed(fabric).value_or(load::FabricKind::Banyan);
  study.Wires = load::WiringNamed(wiring).value_or(load::Wiring::Banyan);
  const int digitBits = std::countr_zero(static_cast<unsigned>(study.Radix));
  for (const int n : *stageCounts) {
    if (n * digitBits > load::kMaxPortBits) {
      error = "--stages: " + std::to_string(n) + " stages of " + std::to_string(study.Radix) + "x" +
              std::to_string(study.Radix) + " elements make more than 2^20 ports";
      return result;
    }
  }
  if (const std::string refusal = load::FabricRefusal(study.Fabric, wiringOption->count() > 0,
                                                      bufferOption->count() > 0, *depths);
      !refusal.empty()) {
    error = refusal;
    return result;
  }
  // The scheduler's options are crossbar-voq's alone, as the wiring is the
  // banyan's.
  if (study.Fabric != load::FabricKind::CrossbarVoq) {
    for (const auto* option : {schedulerOption, iterationsOption, speedupOption}) {
      if (option->count() > 0) {
        error = load::SchedulerRefusal(study.Fabric, option->get_name());
        return result;
      }
    }
  } else {
    study.Schedule = load::SchedulerNamed(scheduler).value_or(load::Scheduler::Islip);
    if (iterations == "log") {
      study.Iterations = 0;
    } else if (const auto k = ReadWhole(iterations);
               k && *k >= 1 && *k <= static_cast<std::uint64_t>(load::kMaxIterations)) {
      study.Iterations = static_cast<int>(*k);
    } else {
      error = "--iterations: expected a whole number from 1 to " +
              std::to_string(load::kMaxIterations) + ", or log, got '" + iterations + "'";
      return result;
    }
    if (study.Schedule == load::Scheduler::Mwm && iterationsOption->count() > 0) {
      error = "--iterations: mwm finds its matching whole, in no iterations";
      return result;
    }
    study.Speedup = speedup;
    for (const int n : *stageCounts) {
      const int bits = n * digitBits;
      if (bits > load::kMaxVoqPortBits) {
        error =
            "--stages: crossbar-voq holds a queue for every input and output, N^2 of them: "
            "up to " +
            std::to_string(1 << load::kMaxVoqPortBits) + " ports, 2^" + std::to_string(bits) +
            " asked";
        return result;
      }
      if (study.Schedule == load::Scheduler::Mwm &&
          (std::uint32_t{1} << bits) > load::VoqScheduler::kMaxMwmPorts) {
        error = "--scheduler mwm: the exact maximum-weight matching (N^3 a cycle) runs up to " +
                std::to_string(load::VoqScheduler::kMaxMwmPorts) + " ports, 2^" +
                std::to_string(bits) + " asked; use islip or pim beyond";
        return result;
      }
    }
  }
  if (auto shape = load::ParseClosShape(clos, error)) {
    study.Clos = *shape;
  } else {
    return result;
  }
  if (const std::string refusal =
          load::ClosRefusal(study.Fabric, closOption->count() > 0, study.Clos);
      !refusal.empty()) {
    error = refusal;
    return result;
  }
  if (study.Fabric == load::FabricKind::Clos) {
    // Its ports are n r, from the shape.
    for (const auto* option : {stagesOption, radixOption}) {
      if (option->count() > 0) {
        error = option->get_name() + ": a Clos network's n r ports come from --clos m,n,r";
        return result;
      }
    }
    study.Radix = 2;
    stageCounts->assign(1, std::countr_zero(study.Clos.Ports()));
  }
  if (loadOption->count() > 0) {
    const auto value = ReadFiniteDecimal(load);
    if (!value || *value < 0 || *value > 1) {
      error = "--load: expected a number in 0..1, got '" + load + "'";
      return result;
    }
    options.Loads = {*value};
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
  if (auto value = ParseSeed(seed, error)) {
    study.Seed = *value;
  } else {
    return result;
  }
  study.Priority = load::PriorityNamed(priority).value_or(load::Contention::Alternate);
  study.Simulator = engine == "fast" ? load::Engine::Fast : load::Engine::Reference;
  // Fast by default where it applies; asked for by name, it must apply.
  if (engineOption->count() > 0 && study.Simulator == load::Engine::Fast) {
    load::StudySettings deepest = study;
    deepest.Depth = *std::max_element(depths->begin(), depths->end());
    if (const std::string refusal = load::SlicedEngineRefusal(deepest); !refusal.empty()) {
      error = "--engine fast: " + refusal + "; use --engine reference";
      return result;
    }
  }
  if (warmup == "auto") {
    study.Warmup = load::kDefaultWarmup;
    study.ExtendWarmup = true;
    study.MaxWarmup = load::kDefaultMaxWarmup;
  } else if (const auto cycles = ReadWhole(warmup); cycles && *cycles <= load::kMaxCycles) {
    study.Warmup = *cycles;
  } else {
    error = "--warmup: expected auto or a whole number of cycles from 0 to " +
            std::to_string(load::kMaxCycles) + ", got '" + warmup + "'";
    return result;
  }

  // A batch shorter than a packet's way through the network measures
  // nothing but the filling of an empty network.
  const int deepest = *std::max_element(stageCounts->begin(), stageCounts->end());
  const std::uint64_t perBatch = study.Cycles / load::BatchCount(study.Cycles);
  if (perBatch < static_cast<std::uint64_t>(deepest) + 1) {
    error = "--cycles: " + std::to_string(study.Cycles) + " cycles in " +
            std::to_string(load::BatchCount(study.Cycles)) + " batches measure " +
            std::to_string(perBatch) + " cycles each, fewer than the " +
            std::to_string(deepest + 1) + " a packet takes through " + std::to_string(deepest) +
            " stages; give at least " + std::to_string(10 * (deepest + 1));
    return result;
  }

  for (const auto* path : {csvOption, plotOption}) {
    if (path->count() > 0 && path->as<std::string>().empty()) {
      error = path->get_name() + ": the file name is empty";
      return result;
    }
  }
  if (!options.PlotPath.empty() && !EndsWith(options.PlotPath, ".svg") &&
      !EndsWith(options.PlotPath, ".png")) {
    error = "--plot: the file must end in .svg or .png, got '" + options.PlotPath + "'";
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
  if (!load::RulesOf(study.Fabric).Buffered) studyDepths = {load::RulesOf(study.Fabric).OwnDepth};
  for (const int n : *stageCounts) {
    for (const int depth : studyDepths) {
      load::StudySettings configured = study;
      configured.Stages = n;
      configured.Depth = depth;
      const std::uint64_t ports = std::uint64_t{1} << load::PortBits(configured);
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
