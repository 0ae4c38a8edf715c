#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fabrics/cell.h"
#include "core/fabrics/study_settings.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

// The names of the load study's fabrics, wirings, traffics, priorities and
// buffer depths, with the rules of which fabric takes which option: the one
// table every command line, the scenarios and both surfaces' controls are
// made from.

// Which board for routing by hand a fabric has: none, its 2x2 elements
// set straight or crossed, or a Clos network's calls.
enum class Board { None, Elements, Calls };

// A fabric's row: its name on the command line and in scenarios, and what
// it is, as the columns every face reads: whether it has stages to wire, a
// buffer depth at its inputs (at least LeastDepth; OwnDepth is the depth it
// runs with when it takes none, WhyNoBuffer why a depth given is refused),
// k x k elements that a radix sizes, ports counted as k^n by --radix and
// --stages, a scheduler, a shape m,n,r, ties to break between contenders
// (WhyNoPriority when not), phases of a matching to show one at a time, and
// which queues hold its packets, and its board. An option or an action applies where its column is
// true; no face names a fabric to decide it.
struct FabricRules {
  FabricKind Kind;
  std::string_view Name;
  bool Wired;
  bool Buffered;
  int LeastDepth;
  int OwnDepth;
  std::string_view WhyNoBuffer;
  bool Elements;
  bool PortsByRadix;
  std::string_view WhyNoRadix;
  bool Scheduled;
  bool ClosShaped;
  bool BreaksTies;
  std::string_view WhyNoPriority;
  bool Phased;
  // Its packets wait in queues at its outputs rather than at its inputs.
  bool OutputQueued;
  Board HandBoard;
  // What it is, for --help; what the reports and the charts call it,
  // before its size.
  std::string_view Help;
  std::string_view English;
  std::string_view ChartRussian;
  std::string_view ChartEnglish;
};

// Whether the fabric is made of k x k elements, whose size the radix is:
// the banyan, and the Batcher-banyan behind its sorter. A crossbar has
// none; its radix counts only its ports.
constexpr bool HasElements(FabricKind fabric);

// In the order of FabricKind, as the controls list them.
inline constexpr std::array<FabricRules, 8> kFabrics = {{
    {.Kind = FabricKind::Banyan,
     .Name = "banyan",
     .Wired = true,
     .Buffered = true,
     .LeastDepth = 0,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = true,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::Elements,
     .Help = "a network of k x k elements",
     .English = "banyan network",
     .ChartRussian = "Баньян-сеть",
     .ChartEnglish = "Banyan network"},
    {.Kind = FabricKind::Crossbar,
     .Name = "crossbar",
     .Wired = false,
     .Buffered = false,
     .LeastDepth = 0,
     .OwnDepth = 0,
     .WhyNoBuffer = "the crossbar has no buffers, its losers are dropped; use --fabric "
                    "crossbar-input for a FIFO at each input",
     .Elements = false,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::None,
     .Help = "unbuffered",
     .English = "crossbar",
     .ChartRussian = "Кроссбар без буферов",
     .ChartEnglish = "Crossbar without buffers"},
    {.Kind = FabricKind::CrossbarInput,
     .Name = "crossbar-input",
     .Wired = false,
     .Buffered = true,
     .LeastDepth = 1,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = false,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::None,
     .Help = "a FIFO at each input",
     .English = "input-queued crossbar",
     .ChartRussian = "Кроссбар с очередями на входах",
     .ChartEnglish = "Input-queued crossbar"},
    {.Kind = FabricKind::CrossbarOutput,
     .Name = "crossbar-output",
     .Wired = false,
     .Buffered = false,
     .LeastDepth = 0,
     .OwnDepth = 0,
     .WhyNoBuffer = "crossbar-output queues every arrival at its output at once, up to 4096 "
                    "packets; it takes no --buffer",
     .Elements = false,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = false,
     .WhyNoPriority = "crossbar-output queues every arrival at its output at once: no packet "
                      "contends with another, there is no tie to break",
     .Phased = false,
     .OutputQueued = true,
     .HandBoard = Board::None,
     .Help = "a queue at each output",
     .English = "output-queued crossbar",
     .ChartRussian = "Кроссбар с очередями на выходах",
     .ChartEnglish = "Output-queued crossbar"},
    {.Kind = FabricKind::BatcherBanyan,
     .Name = "batcher-banyan",
     .Wired = false,
     .Buffered = true,
     .LeastDepth = 0,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = true,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::None,
     .Help = "a sorting network ahead of a banyan",
     .English = "Batcher-banyan network",
     .ChartRussian = "Сеть Бэтчера — баньян",
     .ChartEnglish = "Batcher–banyan network"},
    {.Kind = FabricKind::CrossbarVoq,
     .Name = "crossbar-voq",
     .Wired = false,
     .Buffered = true,
     .LeastDepth = 1,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = false,
     .PortsByRadix = true,
     .WhyNoRadix = {},
     .Scheduled = true,
     .ClosShaped = false,
     .BreaksTies = false,
     .WhyNoPriority = "crossbar-voq's scheduler decides which input each output takes: there "
                      "is no tie to break; choose the scheduler with --scheduler",
     .Phased = true,
     .OutputQueued = false,
     .HandBoard = Board::None,
     .Help = "a queue per output at each input and a scheduler",
     .English = "crossbar with virtual output queues",
     .ChartRussian = "Кроссбар с очередями по выходам на входах",
     .ChartEnglish = "Crossbar with virtual output queues"},
    {.Kind = FabricKind::Benes,
     .Name = "benes",
     .Wired = false,
     .Buffered = true,
     .LeastDepth = 0,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = false,
     .PortsByRadix = false,
     .WhyNoRadix = "the Benes network is of 2x2 elements, its 2^n ports come from --stages n",
     .Scheduled = false,
     .ClosShaped = false,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::Elements,
     .Help = "the rearrangeable Benes network, set by the looping algorithm",
     .English = "Benes network, looping algorithm",
     .ChartRussian = "Сеть Бенеша",
     .ChartEnglish = "Beneš network"},
    {.Kind = FabricKind::Clos,
     .Name = "clos",
     .Wired = false,
     .Buffered = true,
     .LeastDepth = 0,
     .OwnDepth = 1,
     .WhyNoBuffer = {},
     .Elements = false,
     .PortsByRadix = false,
     .WhyNoRadix = "a Clos network's n r ports come from --clos m,n,r",
     .Scheduled = false,
     .ClosShaped = true,
     .BreaksTies = true,
     .WhyNoPriority = {},
     .Phased = false,
     .OutputQueued = false,
     .HandBoard = Board::Calls,
     .Help = "a three-stage Clos network (--clos), routed by edge colouring",
     .English = "Clos network",
     .ChartRussian = "Сеть Клоза",
     .ChartEnglish = "Clos network"},
}};
// Every fabric has its row, in the order of the enum.
static_assert([] {
  for (std::size_t i = 0; i < kFabrics.size(); ++i) {
    if (static_cast<std::size_t>(kFabrics[i].Kind) != i || kFabrics[i].Name.empty() ||
        kFabrics[i].English.empty() || kFabrics[i].Help.empty() ||
        kFabrics[i].ChartRussian.empty() || kFabrics[i].ChartEnglish.empty() ||
        (!kFabrics[i].Buffered && kFabrics[i].WhyNoBuffer.empty()) ||
        (!kFabrics[i].BreaksTies && kFabrics[i].WhyNoPriority.empty()) ||
        (!kFabrics[i].PortsByRadix && kFabrics[i].WhyNoRadix.empty())) {
      return false;
    }
  }
  return static_cast<std::size_t>(FabricKind::Clos) + 1 == kFabrics.size();
}());

constexpr bool HasElements(FabricKind fabric) {
  return kFabrics[static_cast<std::size_t>(fabric)].Elements;
}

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
// A traffic's row: its name, what follows it on the command line (its
// parameter: a hot spot's F[@K], a burst's L, an own output's share W), and
// whether it is random, so that the lab runs it (a fixed permutation the lab
// places by hand instead); its help line.
enum class TrafficParameter { None, HotSpot, Burst, OwnShare };
struct TrafficRow {
  TrafficKind Value;
  std::string_view Name;
  TrafficParameter Parameter;
  bool Random;
  std::string_view Help;
};
inline constexpr std::array<TrafficRow, 9> kTraffics = {{
    {TrafficKind::Uniform, "uniform", TrafficParameter::None, true, "every output alike"},
    {TrafficKind::Permutation, "permutation", TrafficParameter::None, true,
     "a random permutation each cycle"},
    {TrafficKind::Hotspot, "hotspot", TrafficParameter::HotSpot, true,
     "a share F of the packets to output K (0 unless given), the rest uniform"},
    {TrafficKind::Identity, "identity", TrafficParameter::None, false,
     "each input to its own output"},
    {TrafficKind::Reversal, "reversal", TrafficParameter::None, false,
     "to the input's digits reversed"},
    {TrafficKind::Shuffle, "shuffle", TrafficParameter::None, false,
     "to the input's digits rotated left, the perfect shuffle"},
    {TrafficKind::Bursty, "bursty", TrafficParameter::Burst, true,
     "bursts of mean length L for one destination each"},
    {TrafficKind::Diagonal, "diagonal", TrafficParameter::None, true,
     "2/3 to the input's own output, 1/3 to the next"},
    {TrafficKind::Unbalanced, "unbalanced", TrafficParameter::OwnShare, true,
     "a share W to the input's own output, the rest uniform"},
}};
static_assert([] {
  for (std::size_t i = 0; i < kTraffics.size(); ++i) {
    if (static_cast<std::size_t>(kTraffics[i].Value) != i) return false;
  }
  return true;
}());
// The longest mean burst bursty:L takes.
inline constexpr double kMaxBurstLength = 10'000;
// A traffic as the command line writes it: its name and its parameter's
// form, as hotspot:F[@K].
std::string TrafficSyntax(const TrafficRow& traffic);
// Every traffic's syntax, "a, b or c"; only the random ones where asked.
std::string TrafficSyntaxes(std::string_view last = "or", bool randomOnly = false);

// A scheduler's row: its name, as the papers write it, whether it iterates
// (an exact matching, or a wavefront's, is found whole), whether it keeps
// round-robin pointers to show, the most ports it runs (its cost grows too
// fast beyond), why, and its help line. Its algorithm is VoqScheduler's.
struct SchedulerRow {
  Scheduler Value;
  std::string_view Name;
  std::string_view PaperName;
  bool Iterates;
  bool Pointers;
  std::uint32_t MostPorts;
  std::string_view WhyMostPorts;
  std::string_view Help;
};
// Its most ports: N^2 queues.
inline constexpr int kMaxVoqPortBits = 10;
inline constexpr std::array<SchedulerRow, 5> kSchedulers = {{
    {.Value = Scheduler::Pim,
     .Name = "pim",
     .PaperName = "PIM",
     .Iterates = true,
     .Pointers = false,
     .MostPorts = 1U << kMaxVoqPortBits,
     .WhyMostPorts = {},
     .Help = "random grants and accepts"},
    {.Value = Scheduler::Islip,
     .Name = "islip",
     .PaperName = "iSLIP",
     .Iterates = true,
     .Pointers = true,
     .MostPorts = 1U << kMaxVoqPortBits,
     .WhyMostPorts = {},
     .Help = "round-robin pointers moved by accepted first-iteration grants"},
    {.Value = Scheduler::Rrm,
     .Name = "rrm",
     .PaperName = "RRM",
     .Iterates = true,
     .Pointers = true,
     .MostPorts = 1U << kMaxVoqPortBits,
     .WhyMostPorts = {},
     .Help = "pointers moved by every grant"},
    {.Value = Scheduler::Mwm,
     .Name = "mwm",
     .PaperName = "MWM",
     .Iterates = false,
     .Pointers = false,
     .MostPorts = 32,
     .WhyMostPorts = "the exact maximum-weight matching (N^3 a cycle)",
     .Help = "maximum-weight matching by queue length, up to 32 ports"},
    {.Value = Scheduler::Wavefront,
     .Name = "wavefront",
     .PaperName = "WFA",
     .Iterates = false,
     .Pointers = false,
     .MostPorts = 1U << kMaxVoqPortBits,
     .WhyMostPorts = {},
     .Help = "the wrapped wavefront arbiter, the request matrix's diagonals in turn from one "
             "that moves on each cycle"},
}};
static_assert([] {
  for (std::size_t i = 0; i < kSchedulers.size(); ++i) {
    if (static_cast<std::size_t>(kSchedulers[i].Value) != i || kSchedulers[i].PaperName.empty() ||
        kSchedulers[i].Help.empty()) {
      return false;
    }
  }
  return true;
}());
const SchedulerRow& SchedulerRowOf(Scheduler scheduler);
// The most iterations and speed-up crossbar-voq takes.
inline constexpr int kMaxIterations = 64;
inline constexpr int kMaxSpeedup = 8;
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
std::string_view SchedulerName(Scheduler scheduler);
// Why a Clos network's shape is refused, or nothing: its n and r are powers
// of two, N = n r being 2^k ports as every fabric's, and m >= n, so that
// every permutation can be routed.
std::string ClosShapeRefusal(const ClosShape& shape);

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

// A traffic as the command line names it: a kind's name, or hotspot:F and
// hotspot:F@K for a fraction F sent to output K (0 unless given); or why
// not, in the command line's words ("--traffic: ...").
std::optional<Traffic> ParseTraffic(const std::string& text, std::string& error);

// The depth a fabric runs with when `depth` is asked of it: its own where it
// takes none, at least its least.
int DepthFor(FabricKind fabric, int depth);

}  // namespace banyan::load
