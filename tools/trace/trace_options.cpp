/*
 * Turns the command line into a TraceOptions, or into a one-line message at the first argument
 * that does not fit. ParseTraceOptions walks the arguments once, starting from the default
 * packets, and hands each value to ParsePacket or ParseCount, which fill the shared error string
 * when they return nothing. The one rule that involves both packets is checked after the walk.
 */
#include "tools/trace/trace_options.h"

#include <charconv>
#include <string>
#include <string_view>

#include "model/run.h"

namespace banyan::trace {

// Printed by fputs, which adds no line end, so the text carries its own. The defaults quoted here
// repeat the initial values in TraceOptions and must change with them.
const char* const kUsage =
    "Usage: banyan-trace [--a IN,OUT,INFO] [--b IN,OUT,INFO] [--cycles N]\n"
    "Prints the log of the 8x8 banyan switch simulator for packets A and B, as the\n"
    "window's log pane shows it after \"build the scheme\" and N packet cycles.\n"
    "\n"
    "  --a IN,OUT,INFO  packet A: network input 0-7 or '-' (none), then the output\n"
    "                   number and the information field as typed (default 1,1,11)\n"
    "  --b IN,OUT,INFO  packet B (default 2,5,8)\n"
    "  --cycles N       run N packet cycles, 0 to 1000 (default: until the network\n"
    "                   holds no packet, at least one)\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

namespace {

// Splits on the first two commas only, so the information text may hold commas.
std::optional<PacketFields> ParsePacket(std::string_view value, std::string& error,
                                        std::string_view option) {
  const auto first = value.find(',');
  // With no first comma, second becomes npos too, so the one test below catches either comma
  // missing.
  const auto second = first == std::string_view::npos ? first : value.find(',', first + 1);
  if (second == std::string_view::npos) {
    error = std::string(option) + ": expected IN,OUT,INFO, got '" + std::string(value) + "'";
    return std::nullopt;
  }
  const std::string_view input = value.substr(0, first);
  PacketFields fields;
  if (input == "-") {
    fields.Input = kNoNetworkInput;
  } else if (input.size() == 1 && input[0] >= '0' && input[0] <= '7') {
    fields.Input = input[0] - '0';
  } else {
    error = std::string(option) + ": input must be 0-7 or -, got '" + std::string(input) + "'";
    return std::nullopt;
  }
  // For "1,1,11" the commas are at 1 and 3, giving output "1" and information "11". Neither text
  // is checked here, and both may be empty.
  fields.OutputText = std::string(value.substr(first + 1, second - first - 1));
  fields.InfoText = std::string(value.substr(second + 1));
  return fields;
}

// from_chars takes no leading space or sign for an unsigned number and reports overflow in status;
// comparing stop with end refuses trailing text such as "12x".
std::optional<std::uint64_t> ParseCount(std::string_view value, std::string& error) {
  std::uint64_t count = 0;
  const char* end = value.data() + value.size();
  const auto [stop, status] = std::from_chars(value.data(), end, count);
  if (value.empty() || status != std::errc() || stop != end || count > kMaxExerciseCycles) {
    error = "--cycles: expected a whole number from 0 to " + std::to_string(kMaxExerciseCycles) +
            " (the packets have left after seven), got '" + std::string(value) + "'";
    return std::nullopt;
  }
  return count;
}

}  // namespace

ParseResult ParseTraceOptions(const std::vector<std::string>& args) {
  TraceOptions options;
  std::string error;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // The walk goes on, so a bad argument after --help is still an error.
      options.Help = true;
      continue;
    }
    if (arg == "--version") {
      options.Version = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Splits at the first '=', so later ones stay in the value. "--a=" yields an empty value,
    // which counts as given and is left to the parser to refuse.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Checked before a value is fetched, so an unknown last option is not reported as lacking one.
    // "--help=1" also ends here, since flags match only as whole arguments.
    if (name != "--a" && name != "--b" && name != "--cycles") {
      return {std::nullopt, "unknown option '" + std::string(arg) + "' (see --help)"};
    }
    if (!value) {
      if (i + 1 >= args.size()) return {std::nullopt, std::string(name) + " needs a value"};
      // The next argument is taken whatever it looks like, and the increment keeps the loop from
      // reading it as an option.
      value = args[++i];
    }
    if (name == "--cycles") {
      options.Cycles = ParseCount(*value, error);
      if (!options.Cycles) return {std::nullopt, error};
    } else {
      std::optional<PacketFields> fields = ParsePacket(*value, error, name);
      if (!fields) return {std::nullopt, error};
      (name == "--a" ? options.A : options.B) = *fields;
    }
  }
  // Waits for the end because the options come in either order and defaults count: "--a 2,1,11"
  // alone clashes with B's default input 2. Two packets without an input do not clash.
  if (!options.Help && !options.Version && options.A.Input != kNoNetworkInput &&
      options.A.Input == options.B.Input) {
    return {std::nullopt, "packets A and B name the same input " + std::to_string(options.A.Input)};
  }
  return {options, ""};
}

}  // namespace banyan::trace
