#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/lab/lab_session.h"

namespace banyan::lab {

// The lab's settings as its controls show them, the same on every surface:
// what each control lists, and, from what the user chose, which controls
// apply to the fabric and what each shows. A surface only sets its widgets
// from a ControlView and hands a widget's new value to Choose.
enum class Control {
  Fabric,
  Radix,
  Wiring,
  Stages,
  Buffer,
  Priority,
  Load,
  Pattern,
  HotFraction,
  HotOutput,
  Seed,
  Scheduler,
  Iterations,
  Speedup,
  Burst,
  ClosSwitch,
  ClosMiddle,
};
inline constexpr Control kControls[] = {
    Control::Fabric,      Control::Radix,     Control::Wiring, Control::Stages,
    Control::Buffer,      Control::Priority,  Control::Load,   Control::Pattern,
    Control::HotFraction, Control::HotOutput, Control::Seed,   Control::Scheduler,
    Control::Iterations,  Control::Speedup,   Control::Burst,  Control::ClosSwitch,
    Control::ClosMiddle};

// The label of each row of the tables, in the controls' words.
std::string_view FabricLabel(load::FabricKind fabric);
std::string_view SchedulerLabel(load::Scheduler scheduler);
std::string_view WiringLabel(load::Wiring wiring);
std::string_view PriorityLabel(load::Contention priority);
std::string_view TrafficLabel(load::TrafficKind traffic);

// The control's name in scenarios' keys and in the page's data.
std::string_view ControlKey(Control control);

// What a control is called: its label with its mnemonic, the name and
// description a screen reader hears, and, for a number, its step and the
// decimals it shows.
struct ControlShape {
  std::string_view Label;
  std::string_view Name;
  std::string_view Description;
  double Step = 1;
  int Decimals = 0;
  // Typed as text: a whole number wider than a double holds exactly, shown
  // and chosen as ControlView::Text, with no arrows to step it.
  bool Typed = false;
};
ControlShape ShapeOf(Control control);

// The fabrics the lab draws: the table's first ones, every one of them now.
inline constexpr std::size_t kLabFabrics = 8;
inline bool IsLabFabric(load::FabricKind fabric) {
  return static_cast<std::size_t>(fabric) < kLabFabrics;
}

// The seed a control takes, and the scenario and the command line too:
// any of banyan-load's.
inline constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();

// An item of a list: the value it stands for and its label.
struct ControlItem {
  int Value = 0;
  std::string Label;
};
// The items of a list control in their order (none for a number); the
// buffer lists the depth chosen too, when it is not among those offered.
std::vector<ControlItem> ItemsOf(Control control, const LabSettings& chosen);
bool IsList(Control control);

struct ControlView {
  // A control that does not apply to the fabric is disabled and shows
  // kNotApplicable in place of a value it would not run with.
  bool Enabled = true;
  bool Applies = true;
  double Value = 0;  // the item's value, or the number
  double Minimum = 0;
  double Maximum = 0;
  // The decimals a number shows: the control's own, or as many more as the
  // value needs to be shown as it runs (up to kMaxDecimals), so that a
  // scenario's 0.123 is not shown as 0.12.
  int Decimals = 0;
  // A typed control's value as it is shown, whole to the last digit.
  std::string Text = {};
};
inline constexpr int kMaxDecimals = 6;
ControlView ViewOf(Control control, const LabSettings& chosen);

// The user's choice in a control, into the settings chosen so far: numbers
// rounded as the control steps and kept within what any fabric takes (a
// NaN keeps the value as it was), so that what the fabric cannot hold now
// comes back with a fabric that can. Applied(chosen) is what runs.
LabSettings Choose(LabSettings chosen, Control control, double value);
// The same from the text typed into a number control: a typed control takes
// a whole number in its range and nothing else (no sign, no exponent), any
// other reads the text as a number; what is not one keeps the settings.
LabSettings Choose(LabSettings chosen, Control control, std::string_view typed);

// Why the settings make more ports than the lab draws, in banyan-lab's
// words ("--radix: ..."), or nothing; too many ports are the radix's fault
// unless the stages were named.
std::string SizeProblem(const LabSettings& settings, bool stagesNamed);

}  // namespace banyan::lab
