#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/fabrics/options.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"
#include "model/run.h"

namespace banyan::lab {

// A state to reproduce, as a teacher hands it to a class: in a link's
// fragment or in a file, the same text. Pairs key=value, apart by "&" or by
// line breaks, each value percent-encoded; "view" says which part of the
// program the state is of.
//
//   view=exercise&a.input=1&a.output=1&a.info=11&b.input=2&b.output=5&b.info=8&cycle=3
//   view=lab&stages=3&buffer=single&priority=alternate&load=0.5&traffic=uniform&hot=0.1
//       &seed=1&permutation=3,7,0,1,2,4,5,6&placed.at=0&colour=digit&cycle=100
//   view=study&args=--stages%203%20--sweep%200.1:1:0.1

// The designed exercise: the six fields as typed, and, when the scheme was
// built, the packet cycles run after the build.
struct ExerciseScenario {
  std::string InputA = "1";
  std::string OutputA = "1";
  std::string InfoA = "11";
  std::string InputB = "2";
  std::string OutputB = "5";
  std::string InfoB = "8";
  std::optional<std::uint64_t> Cycle;  // none: not built
};

// The lab: its settings, a permutation placed at a cycle of the count (0:
// on the empty network), and the cycle the count reached.
// The board for routing by hand, as it was left: the permutation drawn and
// the elements' setting (see HandBoard::SettingText).
struct BoardScenario {
  Permutation Drawn;
  std::string Setting;
  friend bool operator==(const BoardScenario&, const BoardScenario&) = default;
};

struct LabScenario {
  LabSettings Settings;
  std::optional<BoardScenario> Board;
  std::optional<Permutation> Placed;
  std::uint64_t PlacedAt = 0;
  std::uint64_t Cycle = 0;
  // The picture's packets coloured by the digit their element routes them
  // by, rather than by destination: what the view shows travels too.
  bool ColourByDigit = false;
  // The options the text named, for the rules between them and those named
  // beside it; not a setting of its own.
  load::OptionSet Given;
};

// The session's state as a scenario that opens it again: its settings, the
// permutation placed on its empty network, and the cycles counted since.
LabScenario ScenarioOf(const LabSession& session, bool colourByDigit = false);

// A load study: banyan-load's own arguments.
struct StudyScenario {
  std::string Arguments = "--stages 3 --sweep 0.1:1:0.1";
};

using Scenario = std::variant<ExerciseScenario, LabScenario, StudyScenario>;

// The most cycles a lab's scenario runs; those beyond what opens at once
// are run a slice at a time (LabState::CatchUp).
inline constexpr std::uint64_t kMaxScenarioCycles = 1'000'000;
// The exercise's: see banyan::kMaxExerciseCycles.
using banyan::kMaxExerciseCycles;

struct ParsedScenario {
  std::optional<Scenario> Value;
  std::string Problem;  // why the text is not a scenario, in the window's words
};
ParsedScenario ParseScenario(std::string_view text);
// The scenario as a text ParseScenario reads back the same.
std::string WriteScenario(const Scenario& scenario);

}  // namespace banyan::lab
