#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fabrics/cell.h"
#include "core/fabrics/wiring.h"
#include "core/study/study_settings.h"

namespace banyan::load {

// The names of the load study's fabrics, wirings, traffics, priorities and
// buffer depths, with the rules of which fabric takes which option: the one
// table every command line, the scenarios and both surfaces' controls are
// made from.

// A fabric's name on the command line and in scenarios, and the options it
// takes: a wiring where it has stages to wire, a buffer depth where it holds
// packets at its inputs, at least LeastDepth of them. OwnDepth is the depth
// it runs with when it takes none (or is given none); WhyNoBuffer says why a
// depth given to one that takes none is refused.
struct FabricRules {
  FabricKind Kind;
  std::string_view Name;
  bool Wired;
  bool Buffered;
  int LeastDepth;
  int OwnDepth;
  std::string_view WhyNoBuffer;
};

// Whether the fabric is made of k x k elements, whose size the radix is:
// the banyan, and the Batcher-banyan behind its sorter. A crossbar has
// none; its radix counts only its ports.
inline constexpr bool HasElements(FabricKind fabric) {
  return fabric == FabricKind::Banyan || fabric == FabricKind::BatcherBanyan;
}

// In the order of FabricKind, as the controls list them.
inline constexpr std::array<FabricRules, 8> kFabrics = {{
    {FabricKind::Banyan, "banyan", true, true, 0, 1, {}},
    {FabricKind::Crossbar, "crossbar", false, false, 0, 0,
     "the crossbar has no buffers, its losers are dropped; use --fabric crossbar-input for a "
     "FIFO at each input"},
    {FabricKind::CrossbarInput, "crossbar-input", false, true, 1, 1, {}},
    {FabricKind::CrossbarOutput, "crossbar-output", false, false, 0, 0,
     "crossbar-output queues every arrival at its output at once, up to 4096 packets; it takes "
     "no --buffer"},
    {FabricKind::BatcherBanyan, "batcher-banyan", false, true, 0, 1, {}},
    {FabricKind::CrossbarVoq, "crossbar-voq", false, true, 1, 1, {}},
    {FabricKind::Benes, "benes", false, true, 0, 1, {}},
    {FabricKind::Clos, "clos", false, true, 0, 1, {}},
}};

template <typename Kind>
struct Named {
  Kind Value;
  std::string_view Name;
};

// In the order of each enum, as the controls list them.
inline constexpr std::array<Named<Wiring>, 4> kWirings = {{
    {Wiring::Banyan, "banyan"},
    {Wiring::Omega, "omega"},
    {Wiring::Baseline, "baseline"},
    {Wiring::Butterfly, "butterfly"},
}};
inline constexpr std::array<Named<Contention>, 2> kPriorities = {{
    {Contention::Alternate, "alternate"},
    {Contention::Random, "random"},
}};
// The traffics by kind; a hot spot's fraction and output follow its name on
// the command line (hotspot:F@K) and stand in keys of their own in scenarios.
inline constexpr std::array<Named<TrafficKind>, 9> kTraffics = {{
    {TrafficKind::Uniform, "uniform"},
    {TrafficKind::Permutation, "permutation"},
    {TrafficKind::Hotspot, "hotspot"},
    {TrafficKind::Identity, "identity"},
    {TrafficKind::Reversal, "reversal"},
    {TrafficKind::Shuffle, "shuffle"},
    {TrafficKind::Bursty, "bursty"},
    {TrafficKind::Diagonal, "diagonal"},
    {TrafficKind::Unbalanced, "unbalanced"},
}};
// The longest mean burst bursty:L takes.
inline constexpr double kMaxBurstLength = 10'000;
// The schedulers of crossbar-voq, in the order of Scheduler.
inline constexpr std::array<Named<Scheduler>, 4> kSchedulers = {{
    {Scheduler::Pim, "pim"},
    {Scheduler::Islip, "islip"},
    {Scheduler::Rrm, "rrm"},
    {Scheduler::Mwm, "mwm"},
}};
// The most iterations and speed-up crossbar-voq takes.
inline constexpr int kMaxIterations = 64;
inline constexpr int kMaxSpeedup = 8;
// Its most ports: N^2 queues.
inline constexpr int kMaxVoqPortBits = 10;
inline constexpr std::array<int, 3> kRadices = {2, 4, 8};
// The depths a control offers, in its order: single, none, then FIFOs.
inline constexpr std::array<int, 7> kOfferedDepths = {1, 0, 2, 4, 8, 16, 64};

const FabricRules& RulesOf(FabricKind fabric);
std::optional<FabricKind> FabricNamed(std::string_view name);
std::string_view FabricName(FabricKind fabric);
std::optional<Wiring> WiringNamed(std::string_view name);
std::string_view WiringName(Wiring wiring);
std::optional<Contention> PriorityNamed(std::string_view name);
std::string_view PriorityName(Contention priority);
std::optional<TrafficKind> TrafficNamed(std::string_view name);
std::string_view TrafficName(TrafficKind traffic);
// single (1), none (0), or a depth from 0 to kMaxDepth.
std::optional<int> DepthNamed(std::string_view name);
std::string DepthName(int depth);
std::optional<int> RadixNamed(std::string_view name);
std::optional<Scheduler> SchedulerNamed(std::string_view name);
// Why a scheduler's option (--scheduler, --iterations, --speedup) is
// refused for a fabric, or nothing: only crossbar-voq has a scheduler.
std::string SchedulerRefusal(FabricKind fabric, std::string_view option);
std::string_view SchedulerName(Scheduler scheduler);
// Why a Clos network's shape (--clos m,n,r) is refused, or nothing: only
// --fabric clos takes one; its n and r are powers of two, N = n r being
// 2^k ports as every fabric's, and m >= n, so that every permutation can be
// routed.
std::string ClosRefusal(FabricKind fabric, bool shapeNamed, const ClosShape& shape);

// Every name of a table, in its order.
template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const auto& entry : table) names.emplace_back(entry.Name);
  return names;
}
// Every name of a table, as "a, b or c", for a message that lists them.
// The first `count` fabrics' names, all by default.
std::string FabricNames(std::string_view last = "or", std::size_t count = kFabrics.size());
std::string WiringNames(std::string_view last = "or");

// Why a fabric does not take the options given, in the command line's words
// ("--wiring: ..."), or nothing. An option that does not apply is refused
// whatever its value, so that no setting is silently ignored; `depths` are
// the buffer depths asked for (the default one when none was named).
std::string FabricRefusal(FabricKind fabric, bool wiringNamed, bool bufferNamed,
                          const std::vector<int>& depths);

// A traffic as the command line names it: a kind's name, or hotspot:F and
// hotspot:F@K for a fraction F sent to output K (0 unless given); or why
// not, in the command line's words ("--traffic: ...").
std::optional<Traffic> ParseTraffic(const std::string& text, std::string& error);

// The depth a fabric runs with when `depth` is asked of it: its own where it
// takes none, at least its least.
int DepthFor(FabricKind fabric, int depth);

}  // namespace banyan::load
