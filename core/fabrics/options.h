#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fabrics/fabric_table.h"

namespace banyan::load {

// The options of the fabrics, as every face names them: banyan-load's and
// banyan-lab's command lines and --help, the scenarios' and links' keys,
// the study form's fields and the page's refusals. A row says what the
// option is called on each face, what it takes, and which fabrics take it
// (a column of the fabric's row); the rules between options are decided
// once, by Refuse, in one wording for every face.
enum class Option {
  Fabric,
  Stages,
  Radix,
  Wiring,
  Clos,
  Buffer,
  Priority,
  Traffic,
  Scheduler,
  Iterations,
  Speedup,
  Load,
  Sweep,
  Engine,
  Cycles,
  Warmup,
  Seed,
  Threads,
  Csv,
  Plot,
  Lang,
  Quiet,
  SavePicture,
};
inline constexpr std::size_t kOptionCount = static_cast<std::size_t>(Option::SavePicture) + 1;
using OptionSet = std::bitset<kOptionCount>;

// Which faces take an option: banyan-load (and the study form that writes
// its arguments), banyan-lab's command line, the lab's scenarios and links,
// and the study form's fields.
enum Face : unsigned { kLoadFace = 1, kLabFace = 2, kScenarioFace = 4, kFormFace = 8 };

struct OptionRow {
  Option Id;
  std::string_view Flag;     // on the command lines
  std::string_view Key;      // in scenarios and links, where it has one
  std::string_view Values;   // what it takes, for the usage line
  std::string_view Default;  // banyan-load's, as typed; empty: none
  // What a wrong value is told it takes, the same on every face ("{choices}"
  // the table's list); empty where each face has a range of its own.
  std::string_view Expects;
  std::string_view Help;     // banyan-load's help line
  std::string_view Russian;  // what it takes, as the page says it
  unsigned Faces;
  // The fabric's column that says it takes the option; none: every fabric.
  bool FabricRules::*TakenBy;
};

// In the order of Option, as --help lists them.
extern const std::array<OptionRow, kOptionCount> kOptions;

const OptionRow& RowOf(Option option);
// The option a face's flag or key names.
const OptionRow* OptionFlagged(std::string_view flag);
const OptionRow* OptionKeyed(std::string_view key);
// Whether the fabric takes the option, by its column.
bool Takes(FabricKind fabric, Option option);
// The fabrics that take it, as "--fabric a, --fabric b or --fabric c".
std::string FabricsTaking(Option option, std::string_view last = "or");

// What an option takes, in Russian: its row's words, its choices and the
// fabrics that take it.
std::string TakesInRussian(Option option);

// A refusal, in the command lines' English and in the windows' and the
// page's Russian: the same rule, said once each way.
struct Refusal {
  Option At = Option::Fabric;
  std::string English;  // "--scheduler: ..."
  std::string Russian;  // a sentence of its own, as the scenarios' refusals
  explicit operator bool() const { return !English.empty(); }
};

// What a face was asked: the fabric, the options named at all (an option
// that does not apply is refused whatever its value, so that nothing is
// silently dropped), and the values the rules between options read.
struct Asked {
  FabricKind Fabric = FabricKind::Banyan;
  OptionSet Named;
  std::vector<int> Depths = {1};  // the buffer depths asked (or the default)
  int MostPortBits = 3;           // log2 of the largest network asked
  Scheduler Schedule = Scheduler::Islip;
};

// The first rule the request breaks, or nothing: an option the fabric does
// not take; a buffer below the fabric's least; iterations of a scheduler
// that does not iterate; more ports than the fabric or its scheduler runs.
Refusal Refuse(const Asked& asked);

// The Clos network's shape from what was named: --clos m,n,r as given; or,
// from --stages alone, the default shape's m and n with r = 2^stages / n;
// both, when their ports agree. Nothing, and why, otherwise.
struct ClosAsked {
  bool ShapeNamed = false;
  ClosShape Shape;
  bool StagesNamed = false;
  int PortBits = 0;  // from --stages, when named
};
std::optional<ClosShape> ClosShapeOf(const ClosAsked& asked, Refusal& why);

// What a list option takes, from its table, as "a|b|c"; the face's traffic
// where they differ.
std::string ValuesOf(Option option, unsigned face);
// The same as a message lists them: "a, b or c".
std::string ChoicesOf(Option option, unsigned face, std::string_view last = "or",
                      std::string_view between = {});
// A value as a message quotes it, on every face: cut after 40 characters
// (between characters, "…" after), control characters written as their
// codes (%0D, %1B), so that a value from a file or a link cannot break the
// message's line or steer the terminal.
std::string Shown(std::string_view text);

// Why a value is not one the option takes, in the command lines' words:
// "--priority: expected alternate or random, got 'first'".
std::string Expected(Option option, std::string_view got, unsigned face = kLoadFace);

// The usage line's options for a face: "[--stages N] [--radix 2|4|8] ...".
std::string UsageOf(unsigned face, std::size_t width, std::size_t indent);

}  // namespace banyan::load
