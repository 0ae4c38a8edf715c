/*
 * Turns a text of key=value pairs into a scenario and a scenario back into such a text.
 * ParseScenario splits and decodes the pairs, then hands them to a Reader, from which the function
 * for the named view takes the keys it knows; a key still there afterwards makes the text refused.
 * Reading stops at the first problem, returned as a Russian sentence with no value beside it. The
 * order inside Lab matters, since the ranges of later keys come from settings read before them.
 * WriteScenario leaves out keys that its reader would refuse or would fill in by default.
 */
#include "core/lab/scenario.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "core/fabrics/fabric_table.h"
#include "core/lab/hand_board.h"
#include "core/lab/lab_controls.h"
#include "model/numbers.h"

namespace banyan::lab {
namespace {

// Counted in bytes of the decoded value, so a Cyrillic letter in UTF-8 takes two of them.
constexpr std::size_t kMaxFieldLength = 256;
constexpr std::size_t kMaxArgumentsLength = 2000;

std::string Quoted(std::string_view text) {
  return "«" + load::Shown(text) + "»";
}

// The digit's value from 0 to 15, in either case, or -1 for any other character; PercentDecoded
// tests for the -1 before it combines two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gives nothing when a "%" is not followed by two hex digits. A "+" stays a plus and is not read
// as a space.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "%4" i + 2 is 2 and the size is 2, so it is
    // refused, while "%41" has size 3 and gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Steps over the two digits; the loop's own increment passes the "%".
    i += 2;
  }
  return out;
}

// The characters that ParseScenario splits at ("&", "=", line breaks) and "%" itself come out
// encoded, so a value that holds them reads back whole. Comma and colon stay plain, which keeps
// lists such as 3,7,0 and sweeps such as 0.1:1:0.1 legible in a link.
std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A char may be signed, and shifting a negative one would give an index outside kHex. The byte
    // 0xC2 gives 12 and 2, hence "%C2".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == ',' || c == ':';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15U];
    }
  }
  return out;
}

// Text that ReadWhole does not accept and a number above `max` fail alike. A lower bound is left
// to the caller, as with the stages and the iterations.
std::optional<std::uint64_t> Whole(const std::string& text, std::uint64_t max) {
  const std::optional<std::uint64_t> value = ReadWhole(text);
  if (!value || *value > max) return std::nullopt;
  return value;
}

// Both ends belong to the range: 0 and 1 are accepted.
std::optional<double> Fraction(const std::string& text) {
  const std::optional<double> value = ReadFiniteDecimal(text);
  if (!value || *value < 0 || *value > 1) return std::nullopt;
  return value;
}

// Holds the pairs that no view has taken yet. Taking a key removes it, so what remains at the end
// is what the view does not know, and a view has to take a key even where it then refuses its
// value.
class Reader {
 public:
  explicit Reader(std::map<std::string, std::string> pairs) : pairs_(std::move(pairs)) {}

  // The value of `key`, taken; nothing when it is not given. A key that
  // stands for an option of the table marks it given.
  std::optional<std::string> Take(const std::string& key) {
    const auto found = pairs_.find(key);
    if (found == pairs_.end()) return std::nullopt;
    // Moved out before the erase, which destroys the string that `found` points to.
    std::string value = std::move(found->second);
    pairs_.erase(found);
    if (const load::OptionRow* row = load::OptionKeyed(key)) {
      given_.set(static_cast<std::size_t>(row->Id));
    }
    return value;
  }
  // The same for a key that is part of an option: a Clos network's n or m,
  // a traffic's parameter.
  std::optional<std::string> TakePart(const std::string& key, load::Option option) {
    std::optional<std::string> value = Take(key);
    if (value) given_.set(static_cast<std::size_t>(option));
    return value;
  }
  const load::OptionSet& Given() const { return given_; }
  // The first key no view took, if any.
  std::optional<std::string> Left() const {
    if (pairs_.empty()) return std::nullopt;
    return pairs_.begin()->first;
  }

 private:
  // Keys and values already decoded, with one entry a key: ParseScenario refuses duplicates before
  // it builds the Reader.
  std::map<std::string, std::string> pairs_;
  // One bit an option, at the number of its Id. Lab passes the set to load::Refuse, which needs to
  // know what the text named and not just the values that resulted.
  load::OptionSet given_;
};

// A lab setting's key, as its control names it.
std::string Key(Control control) {
  return std::string(ControlKey(control));
}

// `wanted` ends the sentence after "нужно", so callers pass a bare phrase such as "2, 4 или 8",
// without a full stop.
std::string Unfit(const std::string& key, const std::string& value, std::string_view wanted) {
  return "значение " + Quoted(value) + " ключа «" + key + "» не подходит: нужно " +
         std::string(wanted) + ".";
}

// A field that is not named keeps its default from ExerciseScenario, while one named with an empty
// value becomes empty.
ParsedScenario Exercise(Reader& pairs) {
  ExerciseScenario scenario;
  std::string* const fields[] = {&scenario.InputA, &scenario.OutputA, &scenario.InfoA,
                                 &scenario.InputB, &scenario.OutputB, &scenario.InfoB};
  // Runs parallel to `fields`: the key at an index fills the field at the same index, so the two
  // lists must keep one order.
  const char* const keys[] = {"a.input", "a.output", "a.info", "b.input", "b.output", "b.info"};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    if (auto value = pairs.Take(keys[i])) {
      if (value->size() > kMaxFieldLength) {
        return {std::nullopt, "поле «" + std::string(keys[i]) + "» длиннее " +
                                  std::to_string(kMaxFieldLength) + " байт."};
      }
      *fields[i] = std::move(*value);
    }
  }
  if (auto cycle = pairs.Take("cycle")) {
    // An empty Cycle would mean that the scheme was not built, so a number that fails to read is
    // refused here and cannot pass for a missing key.
    scenario.Cycle = Whole(*cycle, kMaxExerciseCycles);
    if (!scenario.Cycle) {
      return {std::nullopt,
              Unfit("cycle", *cycle, "целое от 0 до " + std::to_string(kMaxExerciseCycles))};
    }
  }
  return {scenario, {}};
}

// Reads the keys in the order of their dependence: radix, then stages, then the Clos shape, which
// together settle Ports(s); after that come the keys measured against the ports, and last the
// rules between options. Moving a key that uses Ports(s) above the Clos block would check it
// against a network that may still change.
ParsedScenario Lab(Reader& pairs) {
  LabScenario scenario;
  LabSettings& s = scenario.Settings;
  if (auto radix = pairs.Take(Key(Control::Radix))) {
    const auto k = load::RadixNamed(*radix);
    if (!k) return {std::nullopt, Unfit(Key(Control::Radix), *radix, "2, 4 или 8")};
    s.Radix = *k;
  }
  // True when the radix differs from the default, not whenever it is named: naming the default one
  // cannot make the default stages too many.
  const bool radixGiven = s.Radix != LabSettings{}.Radix;
  const auto stages = pairs.Take(Key(Control::Stages));
  if (!stages && radixGiven && s.Stages > MaxStages(s.Radix)) {
    // The default stages of larger elements make more ports than the lab
    // draws: the key given is the one at fault.
    std::string fit;
    // Collects the radices whose limit still admits the default stages, joined by "или", as the
    // advice in the refusal.
    for (const int k : load::kRadices) {
      if (MaxStages(k) < s.Stages) continue;
      if (!fit.empty()) fit += " или ";
      fit += std::to_string(k);
    }
    return {std::nullopt,
            Unfit(Key(Control::Radix), std::to_string(s.Radix),
                  fit + " при ступенях по умолчанию (" + std::to_string(s.Stages) +
                      "), или ключ «stages» до " + std::to_string(MaxStages(s.Radix)))};
  }
  if (stages) {
    // The limit depends on the radix, which is why the radix is read first.
    const int most = MaxStages(s.Radix);
    const auto value = Whole(*stages, static_cast<std::uint64_t>(most));
    if (!value || *value < kMinStages) {
      return {std::nullopt,
              Unfit(Key(Control::Stages), *stages,
                    "целое от " + std::to_string(kMinStages) + " до " + std::to_string(most))};
    }
    s.Stages = static_cast<int>(*value);
  }
  if (auto fabric = pairs.Take(Key(Control::Fabric))) {
    const auto kind = load::FabricNamed(*fabric);
    // A fabric the table knows but the lab does not draw is refused like an unknown name, and the
    // message lists the lab's own fabrics.
    if (!kind || !IsLabFabric(*kind)) {
      return {std::nullopt,
              Unfit(Key(Control::Fabric), *fabric, load::FabricNames("или", kLabFabrics))};
    }
    s.Fabric = *kind;
  }
  if (auto scheduler = pairs.Take(Key(Control::Scheduler))) {
    const auto kind = load::SchedulerNamed(*scheduler);
    if (!kind) {
      return {std::nullopt,
              Unfit(Key(Control::Scheduler), *scheduler,
                    load::ChoicesOf(load::Option::Scheduler, load::kScenarioFace, "или"))};
    }
    s.Schedule = *kind;
  }
  // Both counts start at 1 and differ in their upper limit and in the field they fill, which the
  // conditional before the assignment picks.
  for (const auto& [control, most] : {std::pair{Control::Iterations, load::kMaxIterations},
                                      std::pair{Control::Speedup, load::kMaxSpeedup}}) {
    if (auto given = pairs.Take(Key(control))) {
      const auto value = Whole(*given, static_cast<std::uint64_t>(most));
      if (!value || *value < 1) {
        return {std::nullopt, Unfit(Key(control), *given, "целое от 1 до " + std::to_string(most))};
      }
      (control == Control::Iterations ? s.Iterations : s.Speedup) = static_cast<int>(*value);
    }
  }
  // The Clos network's shape, as the command line gives it (clos=m,n,r);
  // or its n, a power of two leaving two switches a side, and its m from n
  // to 2n - 1, as the controls set them.
  std::optional<std::string> switchPorts =
      pairs.TakePart(Key(Control::ClosSwitch), load::Option::Clos);
  std::optional<std::string> middle = pairs.TakePart(Key(Control::ClosMiddle), load::Option::Clos);
  if (auto shapeText = pairs.Take("clos")) {
    std::string error;
    // The parser's own `error` is not passed on; a bad shape gets the window's Unfit sentence
    // below.
    const std::optional<load::ClosShape> shape = load::ParseClosShape(*shapeText, error);
    if (switchPorts || middle) {
      return {std::nullopt,
              "ключ «clos» задаёт сеть Клоза целиком: ключи «clos_n» и «clos_m» "
              "рядом с ним не нужны."};
    }
    if (!shape || !load::ClosShapeRefusal(*shape).empty()) {
      return {std::nullopt,
              Unfit("clos", *shapeText, "m,n,r: n и r — степени двойки, m не меньше n")};
    }
    // Stages named in the text have already fixed the number of ports, so the shape must agree
    // with it. Without them the shape decides the ports itself.
    if (stages && shape->Ports() != Ports(s)) {
      return {std::nullopt, Unfit("clos", *shapeText,
                                  "сеть на " + std::to_string(Ports(s)) +
                                      " входов, как у ключа «stages», или ключ «stages» убрать")};
    }
    if (!LabDrawsClos(*shape)) {
      return {std::nullopt,
              Unfit("clos", *shapeText, "от 4 до 64 входов, r не меньше 2 и n ≤ m ≤ 2n − 1")};
    }
    // The ports are a power of two here, so the count of trailing zeros is their logarithm:
    // clos=3,2,4 has 2 × 4 = 8 inputs and gives 3 stages of radix 2. From here on Ports(s) speaks
    // of the shape's network.
    s.Stages = std::countr_zero(shape->Ports());
    s.Radix = 2;
    // Handed on as text, so the shape passes through the same checks and assignments as clos_n and
    // clos_m below.
    switchPorts = std::to_string(shape->PerSwitch);
    middle = std::to_string(shape->Middle);
  }
  if (switchPorts) {
    // Half the ports is the upper limit, so that at least two switches stand on a side: with 8
    // ports n may be 1, 2 or 4.
    const auto value = Whole(*switchPorts, Ports(s) / 2);
    if (!value || *value < 1 || !std::has_single_bit(*value)) {
      return {std::nullopt, Unfit(Key(Control::ClosSwitch), *switchPorts,
                                  "степень двойки от 1 до " + std::to_string(Ports(s) / 2))};
    }
    s.Clos.PerSwitch = static_cast<int>(*value);
  }
  if (middle) {
    // The n just read, or the default one when the text names m alone. For n = 4 the middle
    // switches may number from 4 to 7.
    const int n = s.Clos.PerSwitch;
    const auto value = Whole(*middle, static_cast<std::uint64_t>(MostMiddles(n)));
    if (!value || *value < static_cast<std::uint64_t>(n)) {
      return {std::nullopt,
              Unfit(Key(Control::ClosMiddle), *middle,
                    "целое от " + std::to_string(n) + " до " + std::to_string(MostMiddles(n)))};
    }
    s.Clos.Middle = static_cast<int>(*value);
  }
  if (auto wiring = pairs.Take(Key(Control::Wiring))) {
    const auto kind = load::WiringNamed(*wiring);
    if (!kind)
      return {std::nullopt, Unfit(Key(Control::Wiring), *wiring, load::WiringNames("или"))};
    s.Wires = *kind;
  }
  if (auto buffer = pairs.Take(Key(Control::Buffer))) {
    const auto depth = load::DepthNamed(*buffer);
    if (!depth)
      return {std::nullopt, Unfit(Key(Control::Buffer), *buffer, "single, none или число до 64")};
    s.Depth = *depth;
  }
  if (auto priority = pairs.Take(Key(Control::Priority))) {
    const auto kind = load::PriorityNamed(*priority);
    if (!kind)
      return {std::nullopt, Unfit(Key(Control::Priority), *priority, "alternate или random")};
    s.Priority = *kind;
  }
  if (auto load = pairs.Take(Key(Control::Load))) {
    const auto value = Fraction(*load);
    if (!value) return {std::nullopt, Unfit(Key(Control::Load), *load, "число от 0 до 1")};
    s.Load = *value;
  }
  if (auto traffic = pairs.Take(Key(Control::Pattern))) {
    const auto kind = load::TrafficNamed(*traffic);
    // The kind serves as an index into kTraffics, so the table's rows must stand in the order of
    // the enumeration. A kind that is not random is refused here, as the lab takes a fixed
    // permutation by the key "permutation".
    if (!kind || !load::kTraffics[static_cast<std::size_t>(*kind)].Random) {
      std::vector<std::string> random;
      for (const load::TrafficRow& row : load::kTraffics) {
        if (row.Random) random.emplace_back(row.Name);
      }
      std::string names;
      for (std::size_t i = 0; i < random.size(); ++i) {
        // Builds a list such as "a, b или c": nothing before the first name, "или" before the last
        // and a comma before the others.
        names += (i == 0 ? "" : i + 1 == random.size() ? " или " : ", ") + random[i];
      }
      return {std::nullopt, Unfit(Key(Control::Pattern), *traffic, names)};
    }
    s.Pattern.Kind = *kind;
  }
  // Links made before the writer left out what does not apply carry the hot
  // spot's share whatever the traffic: it is the control's, kept.
  if (auto hot = pairs.Take(Key(Control::HotFraction))) {
    const auto value = Fraction(*hot);
    if (!value) return {std::nullopt, Unfit(Key(Control::HotFraction), *hot, "число от 0 до 1")};
    s.Pattern.HotFraction = *value;
  }
  if (auto burst = pairs.Take(Key(Control::Burst))) {
    const auto value = ReadFiniteDecimal(*burst);
    if (!value || *value < 1 || *value > load::kMaxBurstLength) {
      return {std::nullopt, Unfit(Key(Control::Burst), *burst, "число от 1 до 10000")};
    }
    // Relies on the traffic having been read above; without that key the default kind is the one
    // compared.
    if (s.Pattern.Kind != load::TrafficKind::Bursty) {
      return {std::nullopt, "ключ «burst» — средняя длина пачки трафика bursty, а трафик — «" +
                                std::string(load::TrafficName(s.Pattern.Kind)) + "»."};
    }
    s.Pattern.BurstLength = *value;
  }
  if (auto output = pairs.Take(Key(Control::HotOutput))) {
    if (s.Pattern.Kind != load::TrafficKind::Hotspot) {
      return {std::nullopt, "ключ «hotout» — горячий выход трафика hotspot, а трафик — «" +
                                std::string(load::TrafficName(s.Pattern.Kind)) + "»."};
    }
    // Outputs count from 0, so with 8 ports the last is 7.
    const std::uint64_t last = Ports(s) - 1;
    const auto value = Whole(*output, last);
    if (!value) {
      return {std::nullopt,
              Unfit(Key(Control::HotOutput), *output, "целое от 0 до " + std::to_string(last))};
    }
    s.Pattern.HotOutput = static_cast<std::uint32_t>(*value);
  }
  if (auto seed = pairs.Take(Key(Control::Seed))) {
    const auto value = Whole(*seed, kMaxSeed);
    if (!value) {
      return {std::nullopt,
              Unfit(Key(Control::Seed), *seed, "целое от 0 до " + std::to_string(kMaxSeed))};
    }
    s.Seed = *value;
  }
  if (auto permutation = pairs.Take("permutation")) {
    // The list is read against the final number of ports, after the stages and the Clos shape have
    // had their say.
    ParsedPermutation parsed = ParsePermutation(*permutation, Ports(s));
    if (!parsed.Value) return {std::nullopt, "перестановка не подходит: " + parsed.Problem};
    scenario.Placed = std::move(parsed.Value);
  }
  // Read before "placed.at", whose upper limit is this cycle. Without the key it stays 0.
  if (auto cycle = pairs.Take("cycle")) {
    const auto value = Whole(*cycle, kMaxScenarioCycles);
    if (!value) {
      return {std::nullopt,
              Unfit("cycle", *cycle, "целое от 0 до " + std::to_string(kMaxScenarioCycles))};
    }
    scenario.Cycle = *value;
  }
  // "destination" is the default and the writer leaves it out, but a text may still name it.
  if (auto colour = pairs.Take("colour")) {
    if (*colour != "digit" && *colour != "destination") {
      return {std::nullopt, Unfit("colour", *colour, "digit или destination")};
    }
    scenario.ColourByDigit = *colour == "digit";
  }
  // The board for routing by hand: its connections drawn (a list as the
  // permutation's, "-" for none) and its setting, a digit an element.
  const auto board = pairs.Take("board");
  const auto setting = pairs.Take("board.setting");
  // Either key alone is enough for a board. With the setting alone nothing is drawn, so Drawn
  // holds kNoPacket for each input; with the drawing alone the setting is what Draw leaves on the
  // hand board.
  if (board || setting) {
    if (!HandBoard::Applies(s)) {
      return {std::nullopt, Unfit("board", board.value_or(""),
                                  "сеть из элементов 2×2, сеть Бенеша или сеть Клоза")};
    }
    // Made from the settings as they now stand, so the keys that shape the network have to be read
    // before this.
    const std::unique_ptr<HandBoard> hand = HandBoard::Make(s);
    BoardScenario kept{Permutation(Ports(s), kNoPacket), hand->SettingText()};
    if (board) {
      ParsedPermutation parsed = ParsePermutation(*board, Ports(s));
      if (!parsed.Value) return {std::nullopt, "схема вручную не подходит: " + parsed.Problem};
      kept.Drawn = std::move(*parsed.Value);
      hand->Draw(kept.Drawn);
      kept.Setting = hand->SettingText();
    }
    // Read after the drawing, so a setting named in the text takes the place of the one that Draw
    // produced. If it does not fit, the board's present setting serves as the example in the
    // message.
    if (setting) {
      if (!hand->ReadSetting(*setting)) {
        return {std::nullopt, Unfit("board.setting", *setting,
                                    "настройка этой сети, как «" + hand->SettingText() + "»")};
      }
      kept.Setting = *setting;
    }
    scenario.Board = std::move(kept);
  }
  if (auto at = pairs.Take("placed.at")) {
    // Needs both the cycle and the permutation read above: with cycle=100 a permutation may be
    // placed at 0 to 100, and with no cycle named at 0 alone.
    const auto value = Whole(*at, scenario.Cycle);
    if (!value || !scenario.Placed) {
      return {std::nullopt,
              Unfit("placed.at", *at, "целое от 0 до цикла сценария, и перестановка к нему")};
    }
    scenario.PlacedAt = *value;
  }
  // The rules between the options, as the command lines refuse them. Links
  // made before the writer left out what does not apply always carried the
  // buffer and the priority: where the fabric takes neither, the value it
  // runs with anyway says nothing.
  load::Asked asked;
  asked.Fabric = s.Fabric;
  asked.Named = pairs.Given();
  const auto option = [](load::Option o) { return static_cast<std::size_t>(o); };
  // The buffer ceases to count as named when its depth is the fabric's own or the lab's default.
  // Any other depth stays named, for Refuse to judge.
  if (!load::Takes(s.Fabric, load::Option::Buffer) &&
      (s.Depth == load::RulesOf(s.Fabric).OwnDepth || s.Depth == LabSettings{}.Depth)) {
    asked.Named.reset(option(load::Option::Buffer));
  }
  if (!load::Takes(s.Fabric, load::Option::Priority) && s.Priority == LabSettings{}.Priority) {
    asked.Named.reset(option(load::Option::Priority));
  }
  asked.Depths = {s.Depth};
  asked.Schedule = s.Schedule;
  // Given as a power of two: 8 ports make 3.
  asked.MostPortBits = std::countr_zero(Ports(s));
  if (const load::Refusal refusal = load::Refuse(asked)) return {std::nullopt, refusal.Russian};
  // Stored after the resets above, so a buffer or a priority passed over there is not among the
  // options given.
  scenario.Given = asked.Named;
  return {scenario, {}};
}

// A permutation as a scenario's value: its destinations apart by commas,
// "-" for an input left empty.
std::string ListOf(const Permutation& permutation) {
  std::string list;
  for (const std::uint32_t destination : permutation) {
    // An entry adds at least one character, so an empty list means that this is the first one and
    // needs no comma.
    if (!list.empty()) list += ',';
    list += destination == kNoPacket ? "-" : std::to_string(destination);
  }
  return list;
}

// Checks the length and keeps the arguments as text; their meaning is not examined here. Without
// the key the default sweep of StudyScenario stands.
ParsedScenario Study(Reader& pairs) {
  StudyScenario scenario;
  if (auto args = pairs.Take("args")) {
    if (args->size() > kMaxArgumentsLength) {
      return {std::nullopt, "аргументы длиннее " + std::to_string(kMaxArgumentsLength) + " байт."};
    }
    scenario.Arguments = std::move(*args);
  }
  return {scenario, {}};
}

}  // namespace

// PlacedAt stays 0 and Board stays empty, as neither is taken from the session here; a caller that
// has a board to save must add it to the result.
LabScenario ScenarioOf(const LabSession& session, bool colourByDigit) {
  LabScenario scenario;
  scenario.ColourByDigit = colourByDigit;
  scenario.Settings = session.Settings();
  scenario.Placed = session.Placed();
  scenario.Cycle = session.Cycle();
  return scenario;
}

ParsedScenario ParseScenario(std::string_view text) {
  // A file saved by an editor that marks its encoding reads as one without.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::map<std::string, std::string> pairs;
  std::size_t at = 0;
  // When the last pair ends at the text's end, `at` becomes size + 1 and the loop stops. An empty
  // text makes one pass with an empty pair and then fails for want of "view".
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("&\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(at, end - at);
    at = end + 1;
    // Lets "\r\n", blank lines, a doubled "&" and a final line break pass, since they leave
    // nothing between two separators.
    if (pair.empty()) continue;
    // The first "=" divides the pair, so a later one belongs to the value even when it is not
    // encoded.
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      return {std::nullopt, "в " + Quoted(pair) + " нет знака «=» между ключом и значением."};
    }
    // Decoded after the splitting: "%26" in a value becomes "&" and does not begin a new pair.
    const auto key = PercentDecoded(pair.substr(0, equals));
    const auto value = PercentDecoded(pair.substr(equals + 1));
    if (!key || !value) return {std::nullopt, "испорчена кодировка в " + Quoted(pair) + "."};
    // No text of the program holds a zero byte, and a C string would end at it.
    if (key->find('\0') != std::string::npos || value->find('\0') != std::string::npos) {
      return {std::nullopt, "в " + Quoted(pair) + " нулевой байт."};
    }
    // Keys are compared decoded, so "a.input" and "%61.input" count as the same key named twice.
    if (!pairs.emplace(*key, *value).second) {
      return {std::nullopt, "ключ " + Quoted(*key) + " назван дважды."};
    }
  }
  Reader reader(std::move(pairs));
  // Taken first because it chooses the reader, and so that it does not show up among the keys left
  // over.
  const std::optional<std::string> view = reader.Take("view");
  if (!view) return {std::nullopt, "не сказано, что открыть: нет ключа «view»."};
  ParsedScenario parsed;
  if (*view == "exercise") {
    parsed = Exercise(reader);
  } else if (*view == "lab") {
    parsed = Lab(reader);
  } else if (*view == "study") {
    parsed = Study(reader);
  } else {
    return {std::nullopt, Unfit("view", *view, "exercise, lab или study")};
  }
  // A problem with a known key is reported before a key the view does not know, since the
  // leftovers mean something only once the view has taken its own.
  if (!parsed.Value) return parsed;
  // A misspelt key, or one of another view such as "stages" under "exercise", is refused and not
  // silently dropped.
  if (const auto left = reader.Left()) {
    return {std::nullopt, "ключ " + Quoted(*left) + " не знаком виду «" + *view + "»."};
  }
  return parsed;
}

// Builds the pairs in a fixed order for the kind of scenario held, then encodes and joins them in
// one place at the end.
std::string WriteScenario(const Scenario& scenario) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (const auto* e = std::get_if<ExerciseScenario>(&scenario)) {
    pairs = {{"view", "exercise"}, {"a.input", e->InputA}, {"a.output", e->OutputA},
             {"a.info", e->InfoA}, {"b.input", e->InputB}, {"b.output", e->OutputB},
             {"b.info", e->InfoB}};
    // Written just when the scheme was built, cycle 0 included: a missing key reads back as not
    // built.
    if (e->Cycle) pairs.emplace_back("cycle", std::to_string(*e->Cycle));
  } else if (const auto* l = std::get_if<LabScenario>(&scenario)) {
    const LabSettings& s = l->Settings;
    // The stages are written even when they equal the default, so the link carries its own size of
    // network.
    pairs = {{"view", "lab"}, {Key(Control::Stages), std::to_string(s.Stages)}};
    // Only what the fabric takes, as the reader refuses the rest.
    if (load::Takes(s.Fabric, load::Option::Buffer))
      pairs.emplace_back(Key(Control::Buffer), load::DepthName(s.Depth));
    if (load::Takes(s.Fabric, load::Option::Priority))
      pairs.emplace_back(Key(Control::Priority), load::PriorityName(s.Priority));
    pairs.insert(pairs.end(),
                 {{Key(Control::Load), ShortestDecimal(s.Load)},
                  {Key(Control::Pattern), std::string(load::TrafficName(s.Pattern.Kind))},
                  {Key(Control::HotFraction), ShortestDecimal(s.Pattern.HotFraction)},
                  {Key(Control::Seed), std::to_string(s.Seed)}});
    // The window's network and output 0 unless said, so that the links made
    // before any other stay.
    if (s.Radix != 2) pairs.emplace_back(Key(Control::Radix), std::to_string(s.Radix));
    if (s.Fabric != load::FabricKind::Banyan)
      pairs.emplace_back(Key(Control::Fabric), load::FabricName(s.Fabric));
    if (s.Wires != load::Wiring::Banyan && load::Takes(s.Fabric, load::Option::Wiring))
      pairs.emplace_back(Key(Control::Wiring), load::WiringName(s.Wires));
    // Both conditions are needed: 0 is what the reader assumes, and it refuses the key beside any
    // other traffic than hotspot. The burst length below follows the same rule for bursty.
    if (s.Pattern.HotOutput != 0 && s.Pattern.Kind == load::TrafficKind::Hotspot)
      pairs.emplace_back(Key(Control::HotOutput), std::to_string(s.Pattern.HotOutput));
    if (s.Pattern.Kind == load::TrafficKind::Bursty)
      pairs.emplace_back(Key(Control::Burst), ShortestDecimal(s.Pattern.BurstLength));
    // The scheduler's, for the fabric that has one.
    if (load::Takes(s.Fabric, load::Option::Scheduler)) {
      pairs.emplace_back(Key(Control::Scheduler), load::SchedulerName(s.Schedule));
      // The iterations go out for a scheduler that iterates, while the speedup goes with any
      // scheduler.
      if (load::SchedulerRowOf(s.Schedule).Iterates)
        pairs.emplace_back(Key(Control::Iterations), std::to_string(s.Iterations));
      pairs.emplace_back(Key(Control::Speedup), std::to_string(s.Speedup));
    }
    if (load::Takes(s.Fabric, load::Option::Clos)) {
      // The shape is taken from Applied(s) and not from the stored fields. It goes out as n and m,
      // which the reader allows beside "stages", where a whole "clos" would have to match it.
      const LabSettings applied = Applied(s);
      pairs.emplace_back(Key(Control::ClosSwitch), std::to_string(applied.Clos.PerSwitch));
      pairs.emplace_back(Key(Control::ClosMiddle), std::to_string(applied.Clos.Middle));
    }
    if (l->Placed) {
      pairs.emplace_back("permutation", ListOf(*l->Placed));
      // Depends on the permutation, as the reader refuses "placed.at" without one. Cycle 0 is the
      // default and is left out.
      if (l->PlacedAt > 0) pairs.emplace_back("placed.at", std::to_string(l->PlacedAt));
    }
    if (l->ColourByDigit) pairs.emplace_back("colour", "digit");
    if (l->Board) {
      pairs.emplace_back("board", ListOf(l->Board->Drawn));
      pairs.emplace_back("board.setting", l->Board->Setting);
    }
    pairs.emplace_back("cycle", std::to_string(l->Cycle));
  } else if (const auto* st = std::get_if<StudyScenario>(&scenario)) {
    pairs = {{"view", "study"}, {"args", st->Arguments}};
  }
  std::string text;
  // Encoding comes before joining, so the "&" and "=" added here are the ones that separate: the
  // arguments "--stages 3" become args=--stages%203.
  for (const auto& [key, value] : pairs) {
    if (!text.empty()) text += '&';
    text += PercentEncoded(key) + "=" + PercentEncoded(value);
  }
  return text;
}

}  // namespace banyan::lab
