/*
 * Describes the lab's controls as data and turns a user's input into new settings. ShapeOf gives a
 * control's fixed texts and number format, ItemsOf the entries of a list, and ViewOf its present
 * value and range. The views read the settings after Applied, while Choose edits a copy of the
 * chosen ones and returns it, so the two can differ. Typed text goes through the second Choose,
 * which parses it and, except for the seed, hands a number to the first. Input that can't be used
 * leaves the settings as they were, while most numbers out of range are clamped.
 */
#include "core/lab/lab_controls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/voq_scheduler.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "model/numbers.h"

namespace banyan::lab {
namespace {

// A label for every row of the tables, by its kind's number: a row added
// without its label fails to compile here.
using texts::kFabricLabels;
// The other tables take their length from the rows; this one is defined with the texts, so its
// length has to be compared here.
static_assert(std::size(kFabricLabels) == load::kFabrics.size());
constexpr std::array<std::string_view, load::kSchedulers.size()> kSchedulerLabels = {
    texts::kSchedulerPim, texts::kSchedulerIslip, texts::kSchedulerRrm, texts::kSchedulerMwm,
    texts::kSchedulerWavefront};
constexpr std::array<std::string_view, load::kWirings.size()> kWiringLabels = {
    texts::kWiringBanyan, texts::kWiringOmega, texts::kWiringBaseline, texts::kWiringButterfly};
constexpr std::array<std::string_view, load::kPriorities.size()> kPriorityLabels = {
    texts::kPriorityAlternate, texts::kPriorityRandom};
constexpr std::array<std::string_view, load::kTraffics.size()> kTrafficLabels = {
    texts::kPatternUniform, texts::kPatternPermutation, texts::kPatternHotspot,
    texts::kIdentity,       texts::kBitReversal,        texts::kPerfectShuffle,
    texts::kPatternBursty,  texts::kPatternDiagonal,    texts::kPatternUnbalanced};
// A std::array given too few initialisers still compiles and leaves the rest as empty views.
// Looking for an empty label is what turns a forgotten one into a compile error.
template <std::size_t N>
constexpr bool EveryRowLabelled(const std::array<std::string_view, N>& labels) {
  for (const std::string_view label : labels) {
    if (label.empty()) return false;
  }
  return true;
}
static_assert(EveryRowLabelled(kSchedulerLabels) && EveryRowLabelled(kWiringLabels) &&
              EveryRowLabelled(kPriorityLabels) && EveryRowLabelled(kTrafficLabels));

std::string DepthLabel(int depth) {
  if (depth == 1) return std::string(texts::kBufferSingle);
  if (depth == 0) return std::string(texts::kBufferNone);
  return Fill(texts::kBufferQueue, {std::to_string(depth)});
}

template <typename Kind>
int Number(Kind kind) {
  return static_cast<int>(kind);
}

// A whole number within [least, most], or `old` for a NaN.
template <typename T>
T Whole(double value, T least, T most, T old) {
  // NaN has to be caught first: std::clamp would pass it through, and casting it to a whole number
  // is undefined. Clamping is done in double, before the cast, so a huge or infinite value lands
  // on a bound instead of overflowing T. With bounds 1 and 4, 2.5 rounds to 3 and 1e300 gives 4.
  if (std::isnan(value)) return old;
  const double clamped =
      std::clamp(std::round(value), static_cast<double>(least), static_cast<double>(most));
  return static_cast<T>(clamped);
}

// Looks the kind up by its number, so the rows of kTraffics must stand in the order of the
// enumerators. The range is tested before the table is indexed.
bool IsLabTraffic(int kind) {
  return kind >= 0 && static_cast<std::size_t>(kind) < load::kTraffics.size() &&
         load::kTraffics[static_cast<std::size_t>(kind)].Random;
}

}  // namespace

// The fabric must have a row in the table: this index is not checked, while the .at() in the
// functions below throws for a number out of range.
std::string_view FabricLabel(load::FabricKind fabric) {
  return kFabricLabels[static_cast<std::size_t>(fabric)];
}
std::string_view SchedulerLabel(load::Scheduler scheduler) {
  return kSchedulerLabels.at(static_cast<std::size_t>(scheduler));
}
std::string_view WiringLabel(load::Wiring wiring) {
  return kWiringLabels.at(static_cast<std::size_t>(wiring));
}
std::string_view PriorityLabel(load::Contention priority) {
  return kPriorityLabels.at(static_cast<std::size_t>(priority));
}
std::string_view TrafficLabel(load::TrafficKind traffic) {
  return kTrafficLabels.at(static_cast<std::size_t>(traffic));
}

std::string_view ControlKey(Control control) {
  switch (control) {
    case Control::Fabric:
      return "fabric";
    case Control::Radix:
      return "radix";
    case Control::Wiring:
      return "wiring";
    case Control::Stages:
      return "stages";
    case Control::Buffer:
      return "buffer";
    case Control::Priority:
      return "priority";
    case Control::Load:
      return "load";
    case Control::Pattern:
      return "traffic";
    case Control::HotFraction:
      return "hot";
    case Control::HotOutput:
      return "hotout";
    case Control::Seed:
      return "seed";
    case Control::Scheduler:
      return "scheduler";
    case Control::Iterations:
      return "iterations";
    case Control::Speedup:
      return "speedup";
    case Control::Burst:
      return "burst";
    case Control::ClosSwitch:
      return "clos_n";
    case Control::ClosMiddle:
      return "clos_m";
  }
  return "fabric";
}

ControlShape ShapeOf(Control control) {
  switch (control) {
    case Control::Fabric:
      return {texts::kFabricLabel, texts::kFabricName, {}};
    case Control::Radix:
      return {texts::kRadixLabel, texts::kRadixName, {}};
    case Control::Wiring:
      return {texts::kWiringLabel, texts::kWiringName, {}};
    case Control::Stages:
      return {texts::kStagesLabel, texts::kStagesName, texts::kStagesDescription};
    case Control::Buffer:
      return {texts::kBufferLabel, texts::kBufferName, {}};
    case Control::Priority:
      return {texts::kPriorityLabel, texts::kPriorityName, {}};
    case Control::Load:
      // Two decimals are the fewest shown; for a value such as 0.125 Shown raises the count, up to
      // kMaxDecimals.
      return {texts::kLoadLabel, texts::kLoadName, texts::kLoadDescription, 0.05, 2};
    case Control::Pattern:
      return {texts::kPatternLabel, texts::kPatternName, {}};
    case Control::HotFraction:
      return {texts::kHotFractionLabel, texts::kHotFractionName, {}, 0.05, 2};
    case Control::HotOutput:
      return {texts::kHotOutputLabel, texts::kHotOutputName, {}};
    case Control::Seed:
      return {texts::kSeedLabel, texts::kSeedName, {}, 1, 0, true};
    case Control::Scheduler:
      return {texts::kSchedulerLabel, texts::kSchedulerName, {}};
    case Control::Iterations:
      return {texts::kIterationsLabel, texts::kIterationsName, {}};
    case Control::Speedup:
      return {texts::kSpeedupLabel, texts::kSpeedupName, {}};
    case Control::Burst:
      return {texts::kBurstLabel, texts::kBurstName, {}, 1, 1};
    case Control::ClosSwitch:
      return {texts::kClosSwitchLabel, texts::kClosSwitchName, {}};
    case Control::ClosMiddle:
      return {texts::kClosMiddleLabel, texts::kClosMiddleName, {}};
  }
  return {};
}

// These are the controls for which ItemsOf has a case. One added here without a case there would
// have an empty list, and the listed check in Choose would then refuse every new value.
bool IsList(Control control) {
  return control == Control::Fabric || control == Control::Radix || control == Control::Wiring ||
         control == Control::Buffer || control == Control::Priority ||
         control == Control::Pattern || control == Control::Scheduler ||
         control == Control::ClosSwitch;
}

std::vector<ControlItem> ItemsOf(Control control, const LabSettings& chosen) {
  std::vector<ControlItem> items;
  switch (control) {
    case Control::Fabric:
      // Only the first kLabFabrics rows are offered, so a fabric meant for the lab has to stand
      // before that point in the table.
      for (std::size_t i = 0; i < kLabFabrics; ++i) {
        const load::FabricRules& fabric = load::kFabrics[i];
        items.push_back({Number(fabric.Kind), std::string(FabricLabel(fabric.Kind))});
      }
      break;
    case Control::Radix:
      for (const int k : load::kRadices) {
        items.push_back({k, Fill(texts::kRadixItem, {std::to_string(k)})});
      }
      break;
    case Control::Wiring:
      for (const auto& wiring : load::kWirings) {
        items.push_back({Number(wiring.Value), std::string(WiringLabel(wiring.Value))});
      }
      break;
    case Control::Buffer:
      for (const int depth : load::kOfferedDepths) items.push_back({depth, DepthLabel(depth)});
      // Choose accepts any depth in range, not just the offered ones. Such a depth is added at the
      // end, so that the list has an item for the present value.
      if (std::find(load::kOfferedDepths.begin(), load::kOfferedDepths.end(), chosen.Depth) ==
          load::kOfferedDepths.end()) {
        items.push_back({chosen.Depth, DepthLabel(chosen.Depth)});
      }
      break;
    case Control::Priority:
      for (const auto& priority : load::kPriorities) {
        items.push_back({Number(priority.Value), std::string(PriorityLabel(priority.Value))});
      }
      break;
    case Control::Pattern:
      // Random traffic only; a fixed permutation is placed by hand.
      for (const load::TrafficRow& traffic : load::kTraffics) {
        if (traffic.Random)
          items.push_back({Number(traffic.Value), std::string(TrafficLabel(traffic.Value))});
      }
      break;
    case Control::Scheduler:
      for (const auto& scheduler : load::kSchedulers) {
        // A scheduler up to its most ports.
        if (Ports(Applied(chosen)) > scheduler.MostPorts) continue;
        items.push_back({Number(scheduler.Value), std::string(SchedulerLabel(scheduler.Value))});
      }
      break;
    case Control::ClosSwitch:
      // Powers of two that leave at least two switches a side.
      for (int n = 1; 2 * static_cast<std::uint32_t>(n) <= Ports(Applied(chosen)); n *= 2) {
        items.push_back({n, std::to_string(n)});
      }
      break;
    default:
      break;
  }
  return items;
}

namespace {

ControlView RawViewOf(Control control, const LabSettings& chosen);

// The decimals that show `value` as it is, at least `least`, at most
// kMaxDecimals.
int DecimalsFor(double value, int least) {
  // Tries one more decimal at a time until rounding gives the value back. From a least of 2, 0.125
  // rounds to 0.13 and fails, then matches at 3 decimals. The small tolerance allows for decimals
  // that binary fractions can't hold exactly; a value that matches nowhere gets kMaxDecimals.
  for (int decimals = least; decimals < kMaxDecimals; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    if (std::abs(std::round(value * scale) / scale - value) <= 1e-12) return decimals;
  }
  return kMaxDecimals;
}

ControlView Shown(Control control, ControlView view) {
  view.Decimals =
      ShapeOf(control).Decimals > 0 ? DecimalsFor(view.Value, ShapeOf(control).Decimals) : 0;
  return view;
}

}  // namespace

ControlView ViewOf(Control control, const LabSettings& chosen) {
  return Shown(control, RawViewOf(control, chosen));
}

namespace {

// Values come from applied, so a control shows what is in force even where chosen holds something
// else. List controls give 0 and 0 as their range, since their choices come from ItemsOf.
ControlView RawViewOf(Control control, const LabSettings& chosen) {
  const LabSettings applied = Applied(chosen);
  const load::FabricRules& rules = load::RulesOf(applied.Fabric);
  const bool hot = applied.Pattern.Kind == load::TrafficKind::Hotspot;
  const bool voq = rules.Scheduled;
  switch (control) {
    case Control::Fabric:
      return {true, true, static_cast<double>(Number(applied.Fabric)), 0, 0};
    case Control::Radix: {
      const bool elements = load::HasElements(applied.Fabric);
      return {elements, elements, static_cast<double>(applied.Radix), 0, 0};
    }
    case Control::Wiring:
      return {rules.Wired, rules.Wired, static_cast<double>(Number(applied.Wires)), 0, 0};
    case Control::Stages:
      return {true, true, static_cast<double>(applied.Stages), static_cast<double>(kMinStages),
              static_cast<double>(MaxStages(applied.Radix))};
    case Control::Buffer:
      return {rules.Buffered, rules.Buffered, static_cast<double>(applied.Depth), 0, 0};
    case Control::Priority:
      return {rules.BreaksTies, rules.BreaksTies, static_cast<double>(Number(applied.Priority)), 0,
              0};
    case Control::Load:
      return {true, true, applied.Load, 0, 1};
    case Control::Pattern:
      return {true, true, static_cast<double>(Number(applied.Pattern.Kind)), 0, 0};
    case Control::HotFraction:
      // The hot spot's share, or the share unbalanced traffic keeps for
      // each input's own output.
      return {hot || applied.Pattern.Kind == load::TrafficKind::Unbalanced, true,
              applied.Pattern.HotFraction, 0, 1};
    case Control::HotOutput:
      return {hot, true, static_cast<double>(applied.Pattern.HotOutput), 0,
              static_cast<double>(Ports(applied) - 1)};
    case Control::Seed:
      // The seed is also passed as text, because the double beside it loses digits above 2^53:
      // 9007199254740993 would read as 9007199254740992.
      return {true,
              true,
              static_cast<double>(applied.Seed),
              0,
              static_cast<double>(kMaxSeed),
              0,
              std::to_string(applied.Seed)};
    case Control::Scheduler:
      return {voq, voq, static_cast<double>(Number(applied.Schedule)), 0, 0};
    case Control::Iterations: {
      // The iteration count matters only if the fabric is scheduled and its scheduler works in
      // iterations, so both are asked.
      const bool iterates = voq && load::SchedulerRowOf(applied.Schedule).Iterates;
      return {iterates, iterates, static_cast<double>(applied.Iterations), 1,
              static_cast<double>(load::kMaxIterations)};
    }
    case Control::Speedup:
      return {voq, voq, static_cast<double>(applied.Speedup), 1,
              static_cast<double>(load::kMaxSpeedup)};
    case Control::Burst: {
      const bool bursty = applied.Pattern.Kind == load::TrafficKind::Bursty;
      return {bursty, true, applied.Pattern.BurstLength, 1, load::kMaxBurstLength};
    }
    case Control::ClosSwitch: {
      const bool clos = rules.ClosShaped;
      return {clos, clos, static_cast<double>(applied.Clos.PerSwitch), 0, 0};
    }
    case Control::ClosMiddle: {
      const bool clos = rules.ClosShaped;
      return {clos, true, static_cast<double>(applied.Clos.Middle),
              static_cast<double>(applied.Clos.PerSwitch),
              static_cast<double>(MostMiddles(applied.Clos.PerSwitch))};
    }
  }
  return {};
}

}  // namespace

LabSettings Choose(LabSettings chosen, Control control, double value) {
  const auto listed = [&](int old) {
    // The lower bound is -1, which no item has, so a negative value matches nothing and the old
    // one stays. A bound of 0 would turn -5 into 0 and pick the kind with that number.
    const int wanted = Whole(value, -1, 1 << 20, old);
    for (const ControlItem& item : ItemsOf(control, chosen)) {
      if (item.Value == wanted) return wanted;
    }
    return old;
  };
  switch (control) {
    case Control::Fabric:
      // Only the fabric changes. Settings that the new fabric does not use stay in chosen and are
      // there again when the user switches back.
      chosen.Fabric = static_cast<load::FabricKind>(listed(Number(chosen.Fabric)));
      break;
    case Control::Radix:
      chosen.Radix = listed(chosen.Radix);
      break;
    case Control::Wiring:
      chosen.Wires = static_cast<load::Wiring>(listed(Number(chosen.Wires)));
      break;
    case Control::Stages:
      // Without elements the stages shown count the ports as 2^n.
      if (!load::HasElements(chosen.Fabric)) {
        // The stages in force are read while the old radix is still in place, as Applied is given
        // both. They become the fallback if value is NaN. With the radix then set to 2, a value of
        // 4 means 16 ports.
        chosen.Stages = Applied(chosen).Stages;
        chosen.Radix = 2;
      }
      // The bound is the same for every radix, so chosen can hold more stages than MaxStages
      // allows for its radix; SizeProblem tests for that.
      chosen.Stages = Whole(value, kMinStages, kMaxStages, chosen.Stages);
      break;
    case Control::Buffer:
      chosen.Depth = Whole(value, 0, load::kMaxDepth, chosen.Depth);
      break;
    case Control::Priority:
      chosen.Priority = static_cast<load::Contention>(listed(Number(chosen.Priority)));
      break;
    case Control::Load:
      // std::clamp would let a NaN through into the settings, so it is turned away first.
      if (!std::isnan(value)) chosen.Load = std::clamp(value, 0.0, 1.0);
      break;
    case Control::Pattern:
      if (const int kind = listed(Number(chosen.Pattern.Kind)); IsLabTraffic(kind)) {
        chosen.Pattern.Kind = static_cast<load::TrafficKind>(kind);
      }
      break;
    case Control::HotFraction:
      if (!std::isnan(value)) chosen.Pattern.HotFraction = std::clamp(value, 0.0, 1.0);
      break;
    case Control::HotOutput:
      // The bound is the lab's largest network, not the present one, whose last output ends the
      // range in RawViewOf. The zero is spelled as std::uint32_t because Whole deduces a single T
      // from all its bounds.
      chosen.Pattern.HotOutput =
          Whole(value, std::uint32_t{0}, kMaxPorts - 1, chosen.Pattern.HotOutput);
      break;
    case Control::Seed:
      // A double holds no seed beyond 2^53 exactly: those are typed.
      if (!std::isnan(value) && value >= 0 && value <= 0x1p53) {
        chosen.Seed = static_cast<std::uint64_t>(std::round(value));
      }
      break;
    case Control::Scheduler:
      chosen.Schedule = static_cast<load::Scheduler>(listed(Number(chosen.Schedule)));
      break;
    case Control::Iterations:
      chosen.Iterations = Whole(value, 1, load::kMaxIterations, chosen.Iterations);
      break;
    case Control::Speedup:
      chosen.Speedup = Whole(value, 1, load::kMaxSpeedup, chosen.Speedup);
      break;
    case Control::Burst:
      if (!std::isnan(value)) {
        chosen.Pattern.BurstLength = std::clamp(value, 1.0, load::kMaxBurstLength);
      }
      break;
    case Control::ClosSwitch: {
      // A strictly non-blocking network stays one (m = 2n - 1); a blocking
      // one keeps its margin over n, still below 2n - 1 where there is room.
      const LabSettings applied = Applied(chosen);
      const int before = applied.Clos.PerSwitch;
      const int middle = applied.Clos.Middle;
      chosen.Clos.PerSwitch = listed(before);
      const int n = chosen.Clos.PerSwitch;
      // With n = 4 and m = 7, the most for 4, going to n = 8 gives the most for 8, which is 15.
      // With m = 5 the margin is 1, and n = 8 gives m = 9. Going from n = 8, m = 14 to n = 2 asks
      // for 8 and is cut to 2. The std::max is needed for n = 1, where MostMiddles(n) - 1 is 0:
      // std::clamp requires its upper bound not to be below its lower one.
      chosen.Clos.Middle =
          middle >= MostMiddles(before)
              ? MostMiddles(n)
              : std::clamp(n + (middle - before), n, std::max(n, MostMiddles(n) - 1));
      break;
    }
    case Control::ClosMiddle:
      // This range does not depend on the present switch size, unlike the one RawViewOf gives,
      // which runs from PerSwitch to MostMiddles(PerSwitch).
      chosen.Clos.Middle =
          Whole(value, 1, MostMiddles(static_cast<int>(kMaxPorts)), chosen.Clos.Middle);
      break;
  }
  return chosen;
}

LabSettings Choose(LabSettings chosen, Control control, std::string_view typed) {
  // A typed control is read as a whole number and never passes through a double, so large seeds
  // keep all their digits. Text that is not a whole number, or is above kMaxSeed, changes nothing.
  if (ShapeOf(control).Typed) {
    if (const std::optional<std::uint64_t> whole = ReadWhole(typed)) {
      if (control == Control::Seed && *whole <= kMaxSeed) chosen.Seed = *whole;
    }
    return chosen;
  }
  const std::optional<double> number = ReadFiniteDecimal(typed);
  return number ? Choose(chosen, control, *number) : chosen;
}

// Returns an empty string when the size fits. It tests the settings as given, without Applied, so
// that a size too large is reported. If the user did not name the stages, the message puts the
// radix first, as that is the option to which the excess can be traced; otherwise it speaks of
// --stages.
std::string SizeProblem(const LabSettings& settings, bool stagesNamed) {
  const std::string radix = std::to_string(settings.Radix);
  if (settings.Stages > MaxStages(settings.Radix) && !stagesNamed) {
    return "--radix: " + radix + "x" + radix + " elements make more than " +
           std::to_string(kMaxPorts) + " ports in " + std::to_string(settings.Stages) +
           " stages, the most the lab draws; give --stages " +
           std::to_string(MaxStages(settings.Radix)) + " or fewer";
  }
  if (settings.Stages > MaxStages(settings.Radix)) {
    return "--stages: " + std::to_string(settings.Stages) + " stages of " + radix + "x" + radix +
           " elements make more than " + std::to_string(kMaxPorts) +
           " ports, the most the lab draws; give at most " +
           std::to_string(MaxStages(settings.Radix));
  }
  return {};
}

}  // namespace banyan::lab
