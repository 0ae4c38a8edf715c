/*
 * Finds the rows of the option tables by name or by kind, and turns command-line words into values
 * or into the message that refuses them. Fabrics, schedulers and traffics are found by kind
 * through a direct index, which relies on the header's static_asserts keeping rows in enum order;
 * names are matched exactly, and an unknown one gives nullopt. The lists in messages are made from
 * the same tables, so a new row appears in them by itself. ParseTraffic tries plain names first,
 * then each form that carries a number.
 */
#include "core/fabrics/fabric_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "core/fabrics/crossbar.h"
#include "core/fabrics/options.h"
#include "model/numbers.h"

namespace banyan::load {
namespace {

// The refusal in the crossbar-output row spells the number out as text, so a change of the
// constant stops the build until that text is changed with it.
static_assert(Crossbar::kOutputQueue == 4096,
              "the output-queued crossbar's refusal names its queue");

template <typename Kind, std::size_t N>
std::optional<Kind> Find(const std::array<Named<Kind>, N>& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.Name == name) return entry.Value;
  }
  return std::nullopt;
}

// A kind a table lacks has the first entry's name.
template <typename Kind, std::size_t N>
std::string_view NameIn(const std::array<Named<Kind>, N>& table, Kind kind) {
  for (const auto& entry : table) {
    if (entry.Value == kind) return entry.Name;
  }
  return table[0].Name;
}

// Puts `last` in place of the comma before the final name: three names give "a, b or c", two give
// "a or b", one stands alone. `count` must not exceed the table's size, as entries are indexed
// directly.
template <typename Table>
std::string Listed(const Table& table, std::string_view last, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += i + 1 == count ? " " + std::string(last) + " " : ", ";
    text += table[i].Name;
  }
  return text;
}

}  // namespace

const FabricRules& RulesOf(FabricKind fabric) {
  // The enum's value is the row's index. at() throws std::out_of_range for a value beyond the
  // table instead of reading past it.
  return kFabrics.at(static_cast<std::size_t>(fabric));
}

const SchedulerRow& SchedulerRowOf(Scheduler scheduler) {
  return kSchedulers.at(static_cast<std::size_t>(scheduler));
}

std::string TrafficSyntax(const TrafficRow& traffic) {
  switch (traffic.Parameter) {
    case TrafficParameter::HotSpot:
      return std::string(traffic.Name) + ":F[@K]";
    case TrafficParameter::Burst:
      return std::string(traffic.Name) + ":L";
    case TrafficParameter::OwnShare:
      return std::string(traffic.Name) + ":W";
    case TrafficParameter::None:
      break;
  }
  return std::string(traffic.Name);
}

std::string TrafficSyntaxes(std::string_view last, bool randomOnly) {
  std::vector<std::string> names;
  for (const TrafficRow& traffic : kTraffics) {
    // Filtered before joining, so that the last word falls before the last name actually kept, not
    // before the table's last row.
    if (traffic.Random || !randomOnly) names.push_back(TrafficSyntax(traffic));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " " + std::string(last) + " " : ", ";
    text += names[i];
  }
  return text;
}

std::optional<FabricKind> FabricNamed(std::string_view name) {
  for (const FabricRules& rules : kFabrics) {
    if (rules.Name == name) return rules.Kind;
  }
  return std::nullopt;
}

std::string_view FabricName(FabricKind fabric) {
  return RulesOf(fabric).Name;
}

std::optional<Wiring> WiringNamed(std::string_view name) {
  return Find(kWirings, name);
}

std::string_view WiringName(Wiring wiring) {
  return NameIn(kWirings, wiring);
}

std::optional<Contention> PriorityNamed(std::string_view name) {
  return Find(kPriorities, name);
}

std::string_view PriorityName(Contention priority) {
  return NameIn(kPriorities, priority);
}

std::optional<Scheduler> SchedulerNamed(std::string_view name) {
  for (const SchedulerRow& scheduler : kSchedulers) {
    if (scheduler.Name == name) return scheduler.Value;
  }
  return std::nullopt;
}

std::string ClosShapeRefusal(const ClosShape& shape) {
  const std::string given = " (got " + ClosShapeText(shape) + ")";
  // Zero has no bit set and is refused here along with 6 or 12; 1 passes, being 2^0.
  if (!std::has_single_bit(static_cast<unsigned>(shape.PerSwitch)) ||
      !std::has_single_bit(static_cast<unsigned>(shape.Switches))) {
    return "--clos: n and r must be powers of two, so that its n r ports are 2^k as every "
           "fabric's" +
           given;
  }
  // countr_zero is the base-two logarithm only for a power of two, which the test above has
  // ensured: 1024 ports give 10. The lower bound refuses n = r = 1, a single port.
  if (shape.Ports() < 2 || std::countr_zero(shape.Ports()) > kMaxPortBits) {
    return "--clos: n r must make 2 to 2^20 ports" + given;
  }
  if (!shape.Rearrangeable()) {
    return "--clos: with fewer middle switches than n (m < n) some permutations cannot be "
           "routed at all; give m >= n" +
           given;
  }
  // An empty text means the shape is accepted.
  return {};
}

std::string_view SchedulerName(Scheduler scheduler) {
  return SchedulerRowOf(scheduler).Name;
}

std::optional<TrafficKind> TrafficNamed(std::string_view name) {
  for (const TrafficRow& traffic : kTraffics) {
    if (traffic.Name == name) return traffic.Value;
  }
  return std::nullopt;
}

std::string_view TrafficName(TrafficKind traffic) {
  return kTraffics.at(static_cast<std::size_t>(traffic)).Name;
}

std::optional<int> DepthNamed(std::string_view name) {
  if (name == "single") return 1;
  if (name == "none") return 0;
  int depth = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), depth);
  // from_chars stops at the first character it cannot use and still reports success, so "4x" is
  // caught only by comparing the end. A number too large for int sets the error, and "-1" is read
  // but fails the range. "0" and "1" mean the same as none and single.
  if (name.empty() || error != std::errc() || end != name.data() + name.size() || depth < 0 ||
      depth > kMaxDepth) {
    return std::nullopt;
  }
  return depth;
}

std::string DepthName(int depth) {
  // The words DepthNamed reads, so a depth written here reads back as the same number.
  if (depth == 0) return "none";
  if (depth == 1) return "single";
  return std::to_string(depth);
}

std::optional<int> RadixNamed(std::string_view name) {
  for (const int radix : kRadices) {
    // Compared as text, not as a number: "4" is taken, while "04" and "+4" are not.
    if (name == std::to_string(radix)) return radix;
  }
  return std::nullopt;
}

std::string FabricNames(std::string_view last, std::size_t count) {
  // The count is held to the table's size, as Listed needs.
  return Listed(kFabrics, last, std::min(count, kFabrics.size()));
}

std::string WiringNames(std::string_view last) {
  return Listed(kWirings, last, kWirings.size());
}

std::optional<Traffic> ParseTraffic(const std::string& text, std::string& error) {
  // A bare name is enough only for a kind without a parameter. "hotspot" alone is a known name but
  // goes on, matches no prefix with a colon and ends at the general error.
  if (const auto kind = TrafficNamed(text);
      kind && kTraffics[static_cast<std::size_t>(*kind)].Parameter == TrafficParameter::None) {
    return Traffic{*kind, 0.0};
  }
  // bursty:L and unbalanced:W, their number after the colon.
  const auto numbered = [&](TrafficKind kind) -> std::optional<std::optional<double>> {
    // Two levels of optional tell two cases apart: the outer is empty when the text is of another
    // form, which is then tried next; the inner is empty when the prefix matched but no number
    // could be read, which is an error.
    const std::string prefix = std::string(TrafficName(kind)) + ":";
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    return ReadFiniteDecimal(std::string_view(text).substr(prefix.size()));
  };
  if (const auto burst = numbered(TrafficKind::Bursty)) {
    // The inner optional is tested before its value is used. The message spells out the bound of
    // kMaxBurstLength, so the two have to change together.
    if (!*burst || **burst < 1 || **burst > kMaxBurstLength) {
      error = "--traffic: the mean burst of bursty:L must be a number from 1 to 10000, got '" +
              Shown(text) + "'";
      return std::nullopt;
    }
    Traffic traffic{TrafficKind::Bursty};
    // A burst's length has its own field; the share of unbalanced and the fraction of hotspot go
    // in the member after the kind.
    traffic.BurstLength = **burst;
    return traffic;
  }
  if (const auto share = numbered(TrafficKind::Unbalanced)) {
    if (!*share || **share < 0 || **share > 1) {
      error = "--traffic: the own output's share of unbalanced:W must be a number in 0..1, got '" +
              Shown(text) + "'";
      return std::nullopt;
    }
    return Traffic{TrafficKind::Unbalanced, **share};
  }
  const std::string prefix = std::string(TrafficName(TrafficKind::Hotspot)) + ":";
  if (text.rfind(prefix, 0) == 0) {
    // hotspot:F, or hotspot:F@K for a hot output other than 0.
    std::string_view rest = std::string_view(text).substr(prefix.size());
    std::uint32_t output = 0;
    // The output is read and cut off first, leaving only the fraction: "hotspot:0.3@5" gives
    // output 5 and the rest "0.3". Without an @ the output stays 0.
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
      const auto whole = ReadWhole(rest.substr(at + 1));
      // The fabric's size is not known here, so the bound is the largest port count of any fabric
      // rather than that of the one to be run.
      if (!whole || *whole >= (std::uint64_t{1} << kMaxPortBits)) {
        error = "--traffic: the hot output must be a whole number from 0 up, got '" +
                Shown(rest.substr(at + 1)) + "'";
        return std::nullopt;
      }
      output = static_cast<std::uint32_t>(*whole);
      rest = rest.substr(0, at);
    }
    const auto fraction = ReadFiniteDecimal(rest);
    if (!fraction || *fraction < 0 || *fraction > 1) {
      error = "--traffic: the hotspot fraction must be a number in 0..1, got '" +
              Shown(std::string(rest)) + "'";
      return std::nullopt;
    }
    return Traffic{TrafficKind::Hotspot, *fraction, output};
  }
  error = "--traffic: expected " + TrafficSyntaxes() + ", got '" + Shown(text) + "'";
  return std::nullopt;
}

int DepthFor(FabricKind fabric, int depth) {
  const FabricRules& rules = RulesOf(fabric);
  // Asked for depth 0, crossbar-input runs with 1 and banyan with 0; asked for 8, the plain
  // crossbar still runs with its own 0.
  return rules.Buffered ? std::max(depth, rules.LeastDepth) : rules.OwnDepth;
}

}  // namespace banyan::load
