/*
 * Holds the one table of options and derives from it the usage text, the "expected ... got"
 * messages and the refusals, in English and Russian, of options that do not go together. RowOf
 * reaches a row by its position, while OptionFlagged and OptionKeyed search for one by its text.
 * Refuse asks Takes, which reads a row's TakenBy column, whether the fabric has a use for each
 * named option, then checks buffer depths and scheduler limits; ClosShapeOf settles a Clos
 * network's shape on its own. ChoicesOf lists the names for both the messages and the usage.
 * Nothing is kept between calls.
 */
#include "core/fabrics/options.h"

#include <algorithm>
#include <bit>

namespace banyan::load {
namespace {

// Faces is a set of bits that UsageOf tests against a face's mask, so an option with this value is
// listed for all four.
constexpr unsigned kEveryFace = kLoadFace | kLabFace | kScenarioFace | kFormFace;

}  // namespace

// A row's position must equal its Id's enum value, because RowOf indexes without searching. A null
// TakenBy means that every fabric takes the option; otherwise it points to the FabricRules member
// that says so. An empty Key keeps the option out of OptionKeyed. The mark "{choices}" is filled
// in by Expected in the Expects text and by TakesInRussian in the Russian text, so names added to
// a table such as kFabrics reach the messages without an edit here.
constexpr std::array<OptionRow, kOptionCount> kOptions = {{
    {.Id = Option::Fabric,
     .Flag = "--fabric",
     .Key = "fabric",
     .Values = "NAME",
     .Default = "banyan",
     .Expects = "{choices}",
     .Help = {},
     .Russian = "тип сети",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Stages,
     .Flag = "--stages",
     .Key = "stages",
     .Values = "N",
     .Default = "3",
     .Expects = {},
     .Help = "stages N: a k^N x k^N network of k x k elements, up to 2^20 ports; several, as "
             "3,6,10, share the charts",
     .Russian = "ступеней: целые от 1 до 20 через запятую, и вместе с элементами не больше 2^20 "
                "входов; у сети Клоза n r входов, заданных --clos",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Radix,
     .Flag = "--radix",
     .Key = "radix",
     .Values = "2|4|8",
     .Default = "2",
     .Expects = "{choices} (the elements are k x k)",
     .Help = "k: the elements are k x k, k = 2, 4 or 8",
     .Russian = "элементы: 2, 4 или 8 (элементы k×k)",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::PortsByRadix},
    {.Id = Option::Wiring,
     .Flag = "--wiring",
     .Key = "wiring",
     .Values = "NAME",
     .Default = "banyan",
     .Expects = "{choices}",
     .Help = "how the stages are wired",
     .Russian = "соединения",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::Wired},
    {.Id = Option::Clos,
     .Flag = "--clos",
     .Key = "clos",
     .Values = "m,n,r",
     .Default = "3,2,4",
     .Expects = {},
     .Help = "the Clos network's m,n,r: r input switches of n x m, m middle switches of r x r, r "
             "output switches of m x n; n and r powers of two, m >= n (strictly non-blocking from "
             "m = 2n - 1)",
     .Russian = "сеть Клоза m,n,r: r входных коммутаторов n×m, m средних r×r, r выходных m×n; n и "
                "r — степени двойки, m не меньше n (при m ≥ 2n − 1 сеть не блокируется)",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::ClosShaped},
    {.Id = Option::Buffer,
     .Flag = "--buffer",
     .Key = "buffer",
     .Values = "single|none|B",
     .Default = "single",
     .Expects = {},
     .Help = "single (1): the loser of a conflict waits a cycle; none (0): it is dropped; B up to "
             "64: a FIFO of B packets at every input; several, as single,none, share the charts",
     .Russian =
         "буфер: single (на один пакет), none (нет) или очередь от 2 до 64 пакетов, через запятую",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::Buffered},
    {.Id = Option::Priority,
     .Flag = "--priority",
     .Key = "priority",
     .Values = "alternate|random",
     .Default = "alternate",
     .Expects = "{choices}",
     .Help = "alternate: each element's priority alternates (rotates, for k x k elements); random: "
             "drawn among the contenders",
     .Russian = "приоритет: alternate (чередуется) или random (случайный)",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::BreaksTies},
    {.Id = Option::Traffic,
     .Flag = "--traffic",
     .Key = "traffic",
     .Values = "NAME",
     .Default = "uniform",
     .Expects = "{choices}",
     .Help = {},
     .Russian = "адреса: {choices} (F — доля пакетов на горячий выход K, от 0 до 1; L — средняя "
                "длина пачки, от 1 до 10 000; W — доля пакетов на свой выход, от 0 до 1)",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Scheduler,
     .Flag = "--scheduler",
     .Key = "scheduler",
     .Values = "NAME",
     .Default = "islip",
     .Expects = "{choices}",
     .Help = "crossbar-voq's matching",
     .Russian = "планировщик: {choices} (mwm — до 32 входов)",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::Scheduled},
    {.Id = Option::Iterations,
     .Flag = "--iterations",
     .Key = "iterations",
     .Values = "K",
     .Default = "1",
     .Expects = {},
     .Help = "iterations of crossbar-voq's matching: 1 to 64, or log for log2 N",
     .Russian = "итераций планировщика: целое от 1 до 64 или log",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::Scheduled},
    {.Id = Option::Speedup,
     .Flag = "--speedup",
     .Key = "speedup",
     .Values = "S",
     .Default = "1",
     .Expects = "a whole number from 1 to 8",
     .Help = "matchings a cycle of crossbar-voq, 1 to 8; beyond 1 the outputs queue what comes "
             "faster than they send it",
     .Russian = "ускорение: целое от 1 до 8",
     .Faces = kEveryFace,
     .TakenBy = &FabricRules::Scheduled},
    {.Id = Option::Load,
     .Flag = "--load",
     .Key = "load",
     .Values = "P",
     .Default = {},
     .Expects = "a number in 0..1",
     .Help = "one offered load P in 0..1 (packets per input per cycle)",
     .Russian = "нагрузка: число от 0 до 1",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Sweep,
     .Flag = "--sweep",
     .Key = {},
     .Values = "FROM:TO:STEP",
     .Default = "0.05:1:0.05",
     .Expects = {},
     .Help = "offered loads FROM:TO:STEP",
     .Russian = "нагрузки: ОТ:ДО:ШАГ, числа от 0 до 1, ОТ не больше ДО, ШАГ больше нуля, не больше "
                "10 001 точки",
     .Faces = kLoadFace | kFormFace,
     .TakenBy = nullptr},
    {.Id = Option::Engine,
     .Flag = "--engine",
     .Key = {},
     .Values = "fast|reference",
     .Default = "fast",
     .Expects = "{choices}",
     .Help = "fast: the bit-sliced simulator, for uniform traffic (its own random stream); "
             "reference: the clear one, for any traffic",
     .Russian =
         "движок: fast (быстрый, для равномерного трафика в сети из элементов) или reference",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Cycles,
     .Flag = "--cycles",
     .Key = "cycle",
     .Values = "C",
     .Default = "100000",
     .Expects = {},
     .Help = "measured cycles per load point; banyan-lab: the cycles run as the window opens",
     .Russian = "циклов на точку: целое от 1 до 1 000 000 000, и в каждой из партий точки больше "
                "циклов, чем пакету нужно на путь через сеть",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Warmup,
     .Flag = "--warmup",
     .Key = {},
     .Values = "auto|C",
     .Default = "auto",
     .Expects = {},
     .Help = "warm-up cycles before each of the batches; auto: 1000, longer until the network "
             "settles, up to 256000",
     .Russian = "разогрев: auto или целое число циклов от 0 до 1 000 000 000",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Seed,
     .Flag = "--seed",
     .Key = "seed",
     .Values = "S",
     .Default = "1",
     .Expects = "a whole number from 0 to 18446744073709551615",
     .Help = "seed of the random traffic, 0..2^64-1",
     .Russian = "зерно: целое от 0 до 18446744073709551615",
     .Faces = kEveryFace,
     .TakenBy = nullptr},
    {.Id = Option::Threads,
     .Flag = "--threads",
     .Key = {},
     .Values = "T",
     .Default = {},
     .Expects = {},
     .Help = "threads (default: all cores)",
     .Russian = "потоков: целое от 1 до 4096",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Csv,
     .Flag = "--csv",
     .Key = {},
     .Values = "FILE",
     .Default = {},
     .Expects = {},
     .Help = "write one row per load to FILE",
     .Russian = "таблицу страница сохраняет сама: кнопкой «Сохранить CSV»",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Plot,
     .Flag = "--plot",
     .Key = {},
     .Values = "FILE",
     .Default = {},
     .Expects = {},
     .Help = "draw the charts into FILE.svg or FILE.png",
     .Russian = "графики страница рисует сама",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Lang,
     .Flag = "--lang",
     .Key = {},
     .Values = "ru|en",
     .Default = "ru",
     .Expects = "{choices}",
     .Help = "language of the charts: ru or en",
     .Russian = "язык графиков: ru или en",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::Quiet,
     .Flag = "--quiet",
     .Key = {},
     .Values = {},
     .Default = {},
     .Expects = {},
     .Help = "no progress bar",
     .Russian = "без полосы хода",
     .Faces = kLoadFace,
     .TakenBy = nullptr},
    {.Id = Option::SavePicture,
     .Flag = "--save-picture",
     .Key = {},
     .Values = "FILE.png|FILE.svg",
     .Default = {},
     .Expects = {},
     .Help = "write the network's picture after the cycles and exit, with no window",
     .Russian = {},
     .Faces = kLabFace,
     .TakenBy = nullptr},
}};

namespace {

// Every option has its row, in the order of the enum, with a flag.
static_assert([] {
  // This runs during compilation, so a misplaced row stops the build instead of making RowOf
  // return another option's row.
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // A row left out in the middle shifts the Ids after it; one left out at the end leaves an
    // element with an empty flag. Either way the check fails.
    if (static_cast<std::size_t>(kOptions[i].Id) != i || kOptions[i].Flag.empty()) return false;
  }
  return true;
}());

// "a, b or c", or with another separator "a|b|c".
std::string Listed(const std::vector<std::string>& items, std::string_view last,
                   std::string_view between = {}) {
  // A non-empty `between` goes into every gap and `last` is then ignored. An empty list gives an
  // empty string, and a single item stands without any separator.
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !between.empty()) {
      text += between;
    } else if (i > 0) {
      // Only the gap before the final item gets the word: three items give "a, b or c", two give
      // "a or b" with no comma.
      text += i + 1 == items.size() ? " " + std::string(last) + " " : ", ";
    }
    text += items[i];
  }
  return text;
}

std::string Flag(Option option) {
  return std::string(RowOf(option).Flag);
}

// Why the fabric does not take an option its column denies it.
Refusal NotTaken(Option option, FabricKind fabric) {
  // Refuse calls this only after Takes has said no, so the option has a TakenBy column and the
  // fabric's entry in it is false.
  const FabricRules& rules = RulesOf(fabric);
  const std::string name(rules.Name);
  const std::string flag = Flag(option);
  std::string why;
  switch (option) {
    case Option::Wiring:
      why =
          "only a banyan network of elements is wired; --fabric " + name + " has no stages to wire";
      break;
    case Option::Buffer:
      // Fabrics lack a buffer, a radix or a priority for different reasons, so these three texts
      // come from the fabric's own row, which has to fill them in wherever it denies the option.
      why = std::string(rules.WhyNoBuffer);
      break;
    case Option::Radix:
      why = std::string(rules.WhyNoRadix);
      break;
    case Option::Priority:
      why = std::string(rules.WhyNoPriority);
      break;
    case Option::Clos:
      why = "only " + FabricsTaking(option) + " takes m,n,r; got --fabric " + name;
      break;
    default:
      // Scheduler, Iterations and Speedup end up here, the three options whose column is
      // Scheduled. A new option with a different TakenBy column needs a case of its own, or its
      // refusal would talk about a scheduler.
      why = "only " + FabricsTaking(option) + " has a scheduler; got --fabric " + name;
      break;
  }
  const OptionRow& row = RowOf(option);
  // The Russian text names the option by its key, not its flag, so a row with a TakenBy column
  // needs a key too.
  std::string russian = "ключ «" + std::string(row.Key) + "» не подходит сети «" + name +
                        "»: " + TakesInRussian(option) + ".";
  return {option, flag + ": " + why, std::move(russian)};
}

}  // namespace

std::string TakesInRussian(Option option) {
  const OptionRow& row = RowOf(option);
  std::string text(row.Russian);
  // The load face is asked for whatever the caller, since it gets the fullest list of traffics,
  // the fixed permutations included.
  const std::string choices = ChoicesOf(option, kLoadFace, "или");
  constexpr std::string_view kChoices = "{choices}";
  if (const std::size_t at = text.find(kChoices); at != std::string::npos) {
    // The list goes where the text marks its place, which lets the wording go on after it, as the
    // traffic's explanation of F, L and W does.
    text.replace(at, kChoices.size(), choices);
  } else if (choices != row.Values) {
    // ChoicesOf hands back Values unchanged for an option without a list of names, so equality
    // means there is nothing to add: for Stages both are "N". For Fabric they differ, and the
    // names follow "тип сети" after a colon.
    text += ": " + choices;
  }
  // Without a TakenBy column every fabric takes the option, and naming them all would say nothing.
  if (row.TakenBy != nullptr) text += ", и только у " + FabricsTaking(option, "и");
  return text;
}

const OptionRow& RowOf(Option option) {
  // No search and no range check: the assertion above guarantees that the row at this index is the
  // option's own.
  return kOptions[static_cast<std::size_t>(option)];
}

const OptionRow* OptionFlagged(std::string_view flag) {
  for (const OptionRow& row : kOptions) {
    // The match is exact and includes the leading dashes. The pointer leads into the constant
    // table, so it stays valid and is not the caller's to free; an unknown flag gives null.
    if (row.Flag == flag) return &row;
  }
  return nullptr;
}

const OptionRow* OptionKeyed(std::string_view key) {
  for (const OptionRow& row : kOptions) {
    // Several rows have no key. Without the first test an empty `key` would match the first of
    // them, Sweep, instead of finding nothing.
    if (!row.Key.empty() && row.Key == key) return &row;
  }
  return nullptr;
}

bool Takes(FabricKind fabric, Option option) {
  const auto column = RowOf(option).TakenBy;
  // `column` is a pointer to a member of FabricRules, applied here to this fabric's row. The null
  // test has to come first, since a null member pointer cannot be applied.
  return column == nullptr || RulesOf(fabric).*column;
}

std::string FabricsTaking(Option option, std::string_view last) {
  std::vector<std::string> names;
  for (const FabricRules& fabric : kFabrics) {
    // Each name carries its flag, so the list can be typed as it reads in a refusal.
    if (Takes(fabric.Kind, option)) names.push_back("--fabric " + std::string(fabric.Name));
  }
  return Listed(names, last);
}

// Returns the first refusal found, or an empty one when the request stands. The order matters: a
// fabric's lack of an option is told before any complaint about that option's value, and the
// scheduler checks run only for fabrics that have one.
Refusal Refuse(const Asked& asked) {
  const FabricRules& rules = RulesOf(asked.Fabric);
  const std::string name(rules.Name);
  // An option the fabric does not take, whatever its value, in the order
  // the table lists them.
  for (const OptionRow& row : kOptions) {
    // Only options the user named count; the defaults of the others may well not suit the fabric
    // and are no reason to refuse.
    if (asked.Named[static_cast<std::size_t>(row.Id)] && !Takes(asked.Fabric, row.Id)) {
      return NotTaken(row.Id, asked.Fabric);
    }
  }
  // One depth below the least refuses the whole request, even when the other depths listed would
  // do. A fabric without buffers skips this, as its depths mean nothing.
  if (rules.Buffered && std::any_of(asked.Depths.begin(), asked.Depths.end(),
                                    [&](int depth) { return depth < rules.LeastDepth; })) {
    const std::string least = std::to_string(rules.LeastDepth);
    return {Option::Buffer,
            "--buffer: " + name + " holds a FIFO at each input; give it a depth of " + least +
                " or more",
            "у сети «" + name + "» на каждом входе очередь: буфер от " + least + " пакетов."};
  }
  if (!rules.Scheduled) return {};
  const SchedulerRow& scheduler = SchedulerRowOf(asked.Schedule);
  const std::string scheduled(scheduler.Name);
  // As with the fabric's options, an iteration count that was not named is let through, though the
  // scheduler has no use for it.
  if (asked.Named[static_cast<std::size_t>(Option::Iterations)] && !scheduler.Iterates) {
    return {Option::Iterations,
            "--iterations: " + scheduled + " finds its matching whole, in no iterations",
            "планировщик «" + scheduled +
                "» находит паросочетание сразу, без итераций: ключ «iterations» ему не нужен."};
  }
  // Sizes are compared by their exponent and shown as a power, so the text needs no shift, however
  // large the request.
  const std::string asks = "2^" + std::to_string(asked.MostPortBits);
  // This comes before the scheduler's own limit because it holds for every scheduler, so advising
  // another one would not help. It also bounds the exponent for the shifts below.
  if (asked.MostPortBits > kMaxVoqPortBits) {
    const std::string most = std::to_string(1U << kMaxVoqPortBits);
    return {Option::Stages,
            "--stages: " + name + " holds a queue for every input and output, N^2 of them: up to " +
                most + " ports, " + asks + " asked",
            "у сети «" + name + "» очередь на каждую пару входа и выхода, N² очередей: не больше " +
                most + " входов, а задано " + asks + "."};
  }
  // The limit itself is allowed: with a limit of 32 ports, 2^5 passes and 2^6 = 64 is refused.
  if ((std::uint64_t{1} << asked.MostPortBits) > scheduler.MostPorts) {
    // The schedulers that run at that size, for the advice.
    std::vector<std::string> others;
    for (const SchedulerRow& other : kSchedulers) {
      // This is the opposite of the test that led here, so the refused scheduler cannot turn up in
      // its own advice.
      if ((std::uint64_t{1} << asked.MostPortBits) <= other.MostPorts) {
        others.emplace_back(other.Name);
      }
    }
    const std::string most = std::to_string(scheduler.MostPorts);
    return {Option::Scheduler,
            "--scheduler " + scheduled + ": " + std::string(scheduler.WhyMostPorts) +
                " runs up to " + most + " ports, " + asks + " asked; use " + Listed(others, "or") +
                " beyond",
            "планировщик «" + scheduled + "» работает до " + most + " входов, а задано " + asks +
                "; больше входов берут " + Listed(others, "и") + "."};
  }
  return {};
}

// Settles the shape from what was named: --clos alone is taken as given, --stages alone sizes the
// default switches, both together must agree on the ports, and with neither asked.Shape stands.
// `why` is written only when nothing is returned.
std::optional<ClosShape> ClosShapeOf(const ClosAsked& asked, Refusal& why) {
  ClosShape shape = asked.Shape;
  if (!asked.ShapeNamed && asked.StagesNamed) {
    // The default switches, as many a side as the ports make.
    const std::uint32_t ports = std::uint32_t{1} << asked.PortBits;
    // Back to the defaults, so that whatever asked.Shape holds has no say when only the stages
    // were named.
    shape = ClosShape{};
    // With fewer ports than one switch has, the division below would give zero switches.
    if (ports < static_cast<std::uint32_t>(shape.PerSwitch)) {
      const std::string n = std::to_string(shape.PerSwitch);
      why = {Option::Stages,
             "--stages: " + std::to_string(asked.PortBits) + " stages make " +
                 std::to_string(ports) + " ports, fewer than a switch's " + n +
                 "; give --clos m,n,r",
             "ступеней " + std::to_string(asked.PortBits) + ": " + std::to_string(ports) +
                 " входов, меньше, чем у одного коммутатора (" + n + "); задайте --clos m,n,r."};
      return std::nullopt;
    }
    // Ports per switch stay as they are and the number of switches grows: at 2 a switch, 4 stages
    // make 16 ports and so 8 switches.
    shape.Switches = static_cast<int>(ports) / shape.PerSwitch;
  }
  // The exponent is tested first, so the shift runs only for values that fit; anything larger
  // counts as a mismatch. The shape 3,2,4 has 2 x 4 = 8 ports, which agrees with 3 stages and with
  // no other number.
  if (asked.ShapeNamed && asked.StagesNamed &&
      (asked.PortBits >= 31 || shape.Ports() != (std::uint32_t{1} << asked.PortBits))) {
    const std::string ports = std::to_string(shape.Ports());
    why = {Option::Stages,
           "--stages: a Clos network's n r ports come from --clos m,n,r: --clos " +
               ClosShapeText(shape) + " makes " + ports + " ports, --stages " +
               std::to_string(asked.PortBits) + " asks 2^" + std::to_string(asked.PortBits),
           "у сети Клоза n r входов из m,n,r: сеть " + ClosShapeText(shape) + " — это " + ports +
               " входов, а ступеней задано " + std::to_string(asked.PortBits) + "."};
    return std::nullopt;
  }
  return shape;
}

std::string ValuesOf(Option option, unsigned face) {
  // With "|" given as `between`, the word for the last gap plays no part.
  return ChoicesOf(option, face, "|", "|");
}

// Gives the names an option accepts, joined as Listed does it. An option without a case gets the
// table's Values as written, which `last` and `between` do not touch.
std::string ChoicesOf(Option option, unsigned face, std::string_view last,
                      std::string_view between) {
  std::vector<std::string> names;
  switch (option) {
    case Option::Fabric:
      names = NamesOf(kFabrics);
      break;
    case Option::Wiring:
      names = NamesOf(kWirings);
      break;
    case Option::Priority:
      names = NamesOf(kPriorities);
      break;
    case Option::Scheduler:
      names = NamesOf(kSchedulers);
      break;
    case Option::Radix:
      for (const int k : kRadices) names.push_back(std::to_string(k));
      break;
    case Option::Engine:
      // These names, like those of Lang below, are also spelled out in the table's Values, and the
      // two have to be kept in step.
      names = {"fast", "reference"};
      break;
    case Option::Lang:
      names = {"ru", "en"};
      break;
    case Option::Traffic:
      // A fixed permutation is listed only when `face` includes the load face; random traffic is
      // listed for any face.
      for (const TrafficRow& traffic : kTraffics) {
        // The lab runs random traffic; a fixed permutation it places by hand.
        if (traffic.Random || (face & kLoadFace) != 0) names.push_back(TrafficSyntax(traffic));
      }
      break;
    default:
      return std::string(RowOf(option).Values);
  }
  return Listed(names, last, between);
}

// Makes a user's text fit to quote in a message: at most 40 bytes of it, with control characters
// made visible. The limit counts bytes before escaping, so the result can be longer.
std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::size_t cut = std::min(text.size(), kShown);
  // In UTF-8 a byte of the form 10xxxxxx continues a character. While the first byte left out is
  // one, the cut falls inside a character and moves back to its start: if a two-byte letter begins
  // at byte 39, the cut moves from 40 to 39 and the letter is dropped whole.
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  std::string shown;
  for (const char c : text.substr(0, cut)) {
    // Plain char may be signed, and then the bytes of non-Latin letters would be negative and pass
    // for control characters in the test below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "%";
      // The high half of the byte comes first, so a newline, 0x0A, is shown as %0A.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15U];
    } else {
      shown += c;
    }
  }
  // A text of exactly 40 bytes is shown whole and gets no mark.
  if (cut < text.size()) shown += "…";
  return shown;
}

std::string Expected(Option option, std::string_view got, unsigned face) {
  const OptionRow& row = RowOf(option);
  // The sentence is built around Expects, so it reads whole only for rows that fill it: for Load
  // it is "--load: expected a number in 0..1, got '2'".
  std::string expects(row.Expects);
  constexpr std::string_view kChoices = "{choices}";
  if (const std::size_t at = expects.find(kChoices); at != std::string::npos) {
    expects.replace(at, kChoices.size(), ChoicesOf(option, face));
  }
  return std::string(row.Flag) + ": expected " + expects + ", got '" + Shown(got) + "'";
}

// Lays out the face's options as "[--flag values]" items, wrapped at `width`. The first line gets
// no indent of its own, as the caller is taken to have filled `indent` columns already, and no
// newline ends the text. `indent` has to be less than `width`.
std::string UsageOf(unsigned face, std::size_t width, std::size_t indent) {
  std::string text;
  std::size_t column = indent;
  const auto newLine = [&] {
    text += "\n" + std::string(indent, ' ');
    column = indent;
  };
  for (const OptionRow& row : kOptions) {
    if ((row.Faces & face) == 0) continue;
    const std::string values = ValuesOf(row.Id, face);
    const std::string item =
        "[" + std::string(row.Flag) + (values.empty() ? "" : " " + values) + "]";
    // At the start of a line there is nothing to separate from, so neither a space nor a new line
    // is added.
    if (column > indent) {
      // The 1 is the space before the item. An item that does not fit moves to a new line whole,
      // and is split only if it is too wide even there.
      if (column + 1 + item.size() > width) {
        newLine();
      } else {
        text += ' ';
        ++column;
      }
    }
    // An item wider than a line breaks after one of its choices' bars.
    std::size_t from = 0;
    // The subtraction cannot wrap: `column` is here either `indent` or small enough for the whole
    // item to fit, even after an earlier item overran its line.
    while (item.size() - from > width - column) {
      // Finds the last bar that still fits, itself included: with 36 columns left and `from` at 0,
      // the search starts at index 35.
      std::size_t bar = item.rfind('|', from + (width - column) - 1);
      // A bar before `from` was already written with the previous piece. With none left to break
      // at, the rest goes out whole and may pass the width.
      if (bar == std::string::npos || bar < from) break;
      text += item.substr(from, bar + 1 - from);
      from = bar + 1;
      newLine();
    }
    text += item.substr(from);
    // Only the final piece stands on the current line, so only its length counts.
    column += item.size() - from;
  }
  return text;
}

}  // namespace banyan::load
