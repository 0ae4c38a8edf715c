/*
 * Turns the command line into a LoadOptions, or into the text that main prints instead. CLI11
 * stores the numbers and choices directly, while the sweep and the traffic pattern arrive as
 * strings and are parsed here once app.parse() has succeeded. Those parsers return nullopt and put
 * their reason in the caller's string, here result.Error, so a result carries one outcome:
 * options, an error, or a help or version message.
 */
#include "tools/load/load_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <thread>

namespace banyan::loadtool {
namespace {

// A whole decimal number in [0, 1], read the same in every locale.
std::optional<double> ParseFraction(std::string_view text) {
  // from_chars stops at the first character it cannot use, so the end check refuses trailing text
  // such as "0.5x". It also reads "inf" and "nan", which isfinite turns away. The range is left to
  // the callers.
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::optional<std::vector<double>> ParseSweep(const std::string& text, std::string& error) {
  const std::size_t first = text.find(':');
  // With no first colon, second is npos too, so one test covers both. A third colon stays in the
  // STEP text, where ParseFraction refuses it.
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    error = "--sweep: expected FROM:TO:STEP, got '" + text + "'";
    return std::nullopt;
  }
  const auto from = ParseFraction(std::string_view(text).substr(0, first));
  const auto to = ParseFraction(std::string_view(text).substr(first + 1, second - first - 1));
  const auto step = ParseFraction(std::string_view(text).substr(second + 1));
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
  // The 1e-9 makes up for a quotient that falls just below a whole number: 0.05:1:0.05 gives about
  // 19, floored to 19 intervals and so 20 loads. FROM equal to TO gives one load.
  const double intervals = std::floor((*to - *from) / *step + 1e-9);
  // Checked while still a double: a tiny STEP can give a quotient beyond int, or infinity, and the
  // cast below would then be undefined.
  if (intervals > 10'000) {
    error = "--sweep: '" + text + "' has more than 10001 load points";
    return std::nullopt;
  }
  const auto count = static_cast<int>(intervals);
  for (int k = 0; k <= count; ++k) {
    // Nine decimals drop the binary residue: 0.1 + 2 * 0.1 is 0.30000000000000004 and becomes 0.3.
    loads.push_back(std::round((*from + k * *step) * 1e9) / 1e9);
  }
  return loads;
}

std::optional<load::Traffic> ParseTraffic(const std::string& text, std::string& error) {
  if (text == "uniform") return load::Traffic{load::TrafficKind::Uniform, 0.0};
  if (text == "permutation") return load::Traffic{load::TrafficKind::Permutation, 0.0};
  const std::string prefix = "hotspot:";
  // Searching back from position 0 can match only at the start, which makes this a prefix test.
  if (text.rfind(prefix, 0) == 0) {
    const auto fraction = ParseFraction(std::string_view(text).substr(prefix.size()));
    if (!fraction || *fraction < 0 || *fraction > 1) {
      error = "--traffic: the hotspot fraction must be a number in 0..1, got '" +
              text.substr(prefix.size()) + "'";
      return std::nullopt;
    }
    return load::Traffic{load::TrafficKind::Hotspot, *fraction};
  }
  error = "--traffic: expected uniform, permutation or hotspot:F, got '" + text + "'";
  return std::nullopt;
}

ParseResult ParseLoadOptions(int argc, const char* const* argv) {
  CLI::App app{
      "Measures throughput and delay of a banyan switch of 2^N inputs under random traffic,\n"
      "on the element rules of the 8x8 simulator, beside the theory.",
      "banyan-load"};
  app.set_version_flag("--version", std::string("banyan-load ") + BANYAN_VERSION);
  LoadOptions options;
  load::StudySettings& study = options.Study;
  double load = 0;
  std::string sweep = "0.05:1:0.05";
  std::string traffic = "uniform";
  options.Threads = std::max(1U, std::thread::hardware_concurrency());

  app.add_option("--stages", study.Stages, "stages N: a 2^N x 2^N network, N in 1..20")
      ->check(CLI::Range(1, load::kMaxStages))
      ->capture_default_str();
  // Kept for its count(): 0 is a valid load, so the value alone cannot tell whether --load was
  // given.
  auto* loadOption =
      app.add_option("--load", load, "one offered load P in 0..1 (packets per input per cycle)")
          ->check(CLI::Range(0.0, 1.0));
  app.add_option("--sweep", sweep, "offered loads FROM:TO:STEP")
      ->excludes(loadOption)
      ->capture_default_str();
  const std::map<std::string, load::Buffering> buffers = {{"single", load::Buffering::Single},
                                                          {"none", load::Buffering::None}};
  // The default_str text serves the help alone; without the option, study.Buffer keeps the value
  // it was initialised with, so the two must agree. The same holds for --priority.
  app.add_option("--buffer", study.Buffer,
                 "single: the loser of a conflict waits a cycle; none: it is dropped")
      ->transform(CLI::CheckedTransformer(buffers))
      ->default_str("single");
  const std::map<std::string, load::Contention> priorities = {
      {"alternate", load::Contention::Alternate}, {"random", load::Contention::Random}};
  app.add_option("--priority", study.Priority,
                 "alternate: each element's priority alternates; random: a fair coin")
      ->transform(CLI::CheckedTransformer(priorities))
      ->default_str("alternate");
  app.add_option("--traffic", traffic, "uniform, permutation or hotspot:F")->capture_default_str();
  app.add_option("--cycles", study.Cycles, "measured cycles per load point")
      ->check(CLI::Range(std::uint64_t{1}, load::kMaxCycles))
      ->capture_default_str();
  app.add_option("--warmup", study.Warmup, "warm-up cycles before each of the batches")
      ->check(CLI::Range(std::uint64_t{0}, load::kMaxCycles))
      ->capture_default_str();
  app.add_option("--seed", study.Seed, "seed of the random traffic")->capture_default_str();
  app.add_option("--threads", options.Threads, "threads (default: all cores)")
      ->check(CLI::Range(1U, 4096U));
  app.add_option("--csv", options.CsvPath, "write one row per load to FILE");
  app.add_option("--plot", options.PlotPath, "draw the curves into FILE.svg or FILE.png");
  app.add_flag("--quiet", options.Quiet, "no progress bar");

  ParseResult result;
  try {
    // Help and version requests are exceptions derived from ParseError, so their handlers must
    // come before the general one. They leave Error empty, by which main tells them from a failure
    // and exits with 0.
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

  if (loadOption->count() > 0) {
    options.Loads = {load};
  } else if (auto loads = ParseSweep(sweep, result.Error)) {
    options.Loads = *loads;
  } else {
    return result;
  }
  if (auto pattern = ParseTraffic(traffic, result.Error)) {
    study.Pattern = *pattern;
  } else {
    return result;
  }
  // WritePage draws a PNG for any path that does not end in .svg, so other endings are stopped
  // here, before the run. The match is case-sensitive.
  if (!options.PlotPath.empty() && !EndsWith(options.PlotPath, ".svg") &&
      !EndsWith(options.PlotPath, ".png")) {
    result.Error = "--plot: the file must end in .svg or .png, got '" + options.PlotPath + "'";
    return result;
  }
  result.Options = options;
  return result;
}

}  // namespace banyan::loadtool
