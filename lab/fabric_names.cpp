/*
 * Translates between enumeration values or buffer depths and the names used on the command line
 * and in scenarios, and words the refusal of settings that do not go together. Two constant tables
 * serve both directions, so a new kind needs one row. An unknown name gives an empty optional,
 * while FabricProblem reports in text and returns an empty string when it objects to nothing.
 */
#include "lab/fabric_names.h"

#include <array>
#include <charconv>
#include <utility>

namespace banyan::lab {
namespace {

// The first row is also what NameOf falls back on, so its place matters; the array's size must
// grow with the rows.
constexpr std::array<std::pair<std::string_view, load::FabricKind>, 5> kFabrics = {{
    {"banyan", load::FabricKind::Banyan},
    {"crossbar", load::FabricKind::Crossbar},
    {"crossbar-input", load::FabricKind::CrossbarInput},
    {"crossbar-output", load::FabricKind::CrossbarOutput},
    {"batcher-banyan", load::FabricKind::BatcherBanyan},
}};

constexpr std::array<std::pair<std::string_view, load::Wiring>, 4> kWirings = {{
    {"banyan", load::Wiring::Banyan},
    {"omega", load::Wiring::Omega},
    {"baseline", load::Wiring::Baseline},
    {"butterfly", load::Wiring::Butterfly},
}};

// The kind a name names in a table of names, and the name of a kind (the
// table's first for one it lacks).
template <typename Kind, std::size_t N>
std::optional<Kind> Named(const std::array<std::pair<std::string_view, Kind>, N>& table,
                          std::string_view name) {
  for (const auto& [text, kind] : table) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

template <typename Kind, std::size_t N>
std::string_view NameOf(const std::array<std::pair<std::string_view, Kind>, N>& table, Kind kind) {
  for (const auto& [text, entry] : table) {
    if (entry == kind) return text;
  }
  return table[0].first;
}

}  // namespace

std::optional<load::FabricKind> FabricNamed(std::string_view name) {
  return Named(kFabrics, name);
}

std::string_view FabricName(load::FabricKind fabric) {
  return NameOf(kFabrics, fabric);
}

std::optional<load::Wiring> WiringNamed(std::string_view name) {
  return Named(kWirings, name);
}

std::string_view WiringName(load::Wiring wiring) {
  return NameOf(kWirings, wiring);
}

// Takes the two words first, then a plain number, so "1" and "single" both mean 1.
std::optional<int> DepthNamed(std::string_view name) {
  if (name == "single") return 1;
  if (name == "none") return 0;
  int depth = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), depth);
  // from_chars accepts a number with text after it, so the end pointer rejects "12x"; the length
  // limit rejects "008", though "08" passes as 8.
  if (error != std::errc() || end != name.data() + name.size() || name.size() > 2 || depth < 0 ||
      depth > load::kMaxDepth) {
    return std::nullopt;
  }
  return depth;
}

// Depths 0 and 1 come back as words, so "1" read and written again becomes "single".
std::string DepthName(int depth) {
  if (depth == 0) return "none";
  if (depth == 1) return "single";
  return std::to_string(depth);
}

// Returns only the first problem found, so the order of the tests decides which message a bad
// combination gets.
std::string FabricProblem(const LabSettings& settings, NamedOptions named) {
  const std::string radix = std::to_string(settings.Radix);
  if (settings.Stages > MaxStages(settings.Radix)) {
    return "--stages: " + std::to_string(settings.Stages) + " stages of " + radix + "x" + radix +
           " elements make more than " + std::to_string(kMaxPorts) +
           " ports, the most the lab draws; give at most " +
           std::to_string(MaxStages(settings.Radix));
  }
  const std::string fabric(FabricName(settings.Fabric));
  if (named.Wiring && settings.Fabric != load::FabricKind::Banyan) {
    return "--wiring: only a banyan network of elements is wired; --fabric " + fabric +
           " has no stages to wire";
  }
  if (named.Buffer && settings.Fabric == load::FabricKind::Crossbar) {
    return "--buffer: the crossbar has no buffers, its losers are dropped; use --fabric "
           "crossbar-input for a FIFO at each input";
  }
  // Looks at the depth itself, so a zero is refused even when no buffer option was given.
  if (settings.Fabric == load::FabricKind::CrossbarInput && settings.Depth == 0) {
    return "--buffer: crossbar-input holds a FIFO at each input; give it a depth of 1 or more";
  }
  if (named.Buffer && settings.Fabric == load::FabricKind::CrossbarOutput) {
    return "--buffer: crossbar-output queues every arrival at its output at once; it takes no "
           "--buffer";
  }
  return {};
}

}  // namespace banyan::lab
