#include "core/lab/study_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/options.h"
#include "core/lab/lab_texts.h"
#include "core/study/study_settings.h"
#include "model/numbers.h"

namespace banyan::loadtool {
namespace {

namespace texts = lab::texts;

// An argument as the command line has it: an option and its value, or a
// word of its own (a flag, or a stray word).
struct Argument {
  std::string Name;
  std::optional<std::string> Value;
};

// The options that take a value; every other word stands alone.
bool TakesValue(std::string_view name) {
  const load::OptionRow* row = load::OptionFlagged(name);
  return row != nullptr && (row->Faces & load::kLoadFace) != 0 && row->Id != load::Option::Quiet;
}

std::vector<Argument> Split(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<Argument> arguments;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (const std::size_t equals = word.find('=');
        word.starts_with("--") && equals != std::string::npos) {
      arguments.push_back({word.substr(0, equals), word.substr(equals + 1)});
    } else if (TakesValue(word) && i + 1 < words.size()) {
      arguments.push_back({word, words[++i]});
    } else {
      arguments.push_back({word, std::nullopt});
    }
  }
  return arguments;
}

std::string Join(const std::vector<Argument>& arguments) {
  std::string text;
  for (const Argument& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument.Name;
    if (argument.Value) text += ' ' + *argument.Value;
  }
  return text;
}

const Argument* Find(const std::vector<Argument>& arguments, std::string_view name) {
  // The last one named, as the command line takes it.
  const auto it = std::find_if(arguments.rbegin(), arguments.rend(),
                               [&](const Argument& a) { return a.Name == name; });
  return it == arguments.rend() ? nullptr : &*it;
}

// The option set to `value`, where it stood or at the end; dropped for
// nothing (the default, or a field that does not apply).
void Set(std::vector<Argument>& arguments, std::string_view name,
         const std::optional<std::string>& value) {
  const auto same = [&](const Argument& a) { return a.Name == name; };
  const auto at = std::find_if(arguments.begin(), arguments.end(), same);
  if (!value) {
    arguments.erase(std::remove_if(arguments.begin(), arguments.end(), same), arguments.end());
    return;
  }
  if (at == arguments.end()) {
    arguments.push_back({std::string(name), *value});
    return;
  }
  at->Value = *value;
  arguments.erase(std::remove_if(std::next(at), arguments.end(), same), arguments.end());
}

// banyan-load's defaults, which the form writes by leaving them out.
constexpr std::string_view kDefaultSweep = "0.05:1:0.05";
struct Default {
  std::string_view Option;
  std::string_view Value;
};
constexpr std::array<Default, 7> kDefaults = {{{"--fabric", "banyan"},
                                               {"--radix", "2"},
                                               {"--wiring", "banyan"},
                                               {"--stages", "3"},
                                               {"--buffer", "single"},
                                               {"--priority", "alternate"},
                                               {"--traffic", "uniform"}}};

std::string Given(const std::vector<Argument>& arguments, std::string_view option) {
  if (const Argument* found = Find(arguments, option); found != nullptr && found->Value) {
    return *found->Value;
  }
  for (const Default& d : kDefaults) {
    if (d.Option == option) return std::string(d.Value);
  }
  return {};
}

// A control's label of the lab's without its mnemonic and colon.
std::string Plain(std::string_view label) {
  std::string plain;
  for (const char c : label) {
    if (c != '&') plain += c;
  }
  if (!plain.empty() && plain.back() == ':') plain.pop_back();
  return plain;
}

std::string RadixLabel(int radix) {
  const std::string k = std::to_string(radix);
  return k + "×" + k;
}

std::string DepthLabel(int depth) {
  if (depth == 1) return std::string(texts::kBufferSingle);
  if (depth == 0) return std::string(texts::kBufferNone);
  std::string queue(texts::kBufferQueue);
  queue.replace(queue.find("%1"), 2, std::to_string(depth));
  return queue;
}

// What the traffic's text holds: its kind's name, the hot share and output.
struct Traffic {
  std::string Kind = "uniform";
  std::string Share = "0.1";
  std::string Output = "0";
  std::string Burst = "8";
  std::string Own = "0.5";
};
Traffic ReadTraffic(const std::string& text) {
  Traffic traffic;
  const std::size_t colon = text.find(':');
  traffic.Kind = text.substr(0, colon);
  if (colon == std::string::npos) return traffic;
  const std::string rest = text.substr(colon + 1);
  if (traffic.Kind == "bursty") {
    traffic.Burst = rest;
    return traffic;
  }
  if (traffic.Kind == "unbalanced") {
    traffic.Own = rest;
    return traffic;
  }
  const std::size_t at = rest.find('@');
  traffic.Share = rest.substr(0, at);
  if (at != std::string::npos) traffic.Output = rest.substr(at + 1);
  return traffic;
}

struct Loads {
  std::string From = "0.05", To = "1", Step = "0.05";
};
Loads ReadLoads(const std::vector<Argument>& arguments) {
  Loads loads;
  if (const Argument* single = Find(arguments, "--load"); single != nullptr && single->Value) {
    loads.From = loads.To = *single->Value;
    return loads;
  }
  const std::string sweep = Given(arguments, "--sweep").empty() ? std::string(kDefaultSweep)
                                                                : Given(arguments, "--sweep");
  const std::size_t first = sweep.find(':');
  const std::size_t second = first == std::string::npos ? first : sweep.find(':', first + 1);
  if (second == std::string::npos) return loads;
  loads.From = sweep.substr(0, first);
  loads.To = sweep.substr(first + 1, second - first - 1);
  loads.Step = sweep.substr(second + 1);
  return loads;
}

// The options the form shows; any other makes it less than whole.
constexpr std::array<std::string_view, 15> kShown = {
    "--fabric",   "--radix",     "--wiring",     "--stages",  "--buffer",
    "--priority", "--traffic",   "--load",       "--sweep",   "--cycles",
    "--seed",     "--scheduler", "--iterations", "--speedup", "--clos"};

}  // namespace

Form ReadStudyForm(std::string_view text) {
  const std::vector<Argument> arguments = Split(text);
  Form form;
  for (const Argument& argument : arguments) {
    if (std::find(kShown.begin(), kShown.end(), argument.Name) == kShown.end() || !argument.Value) {
      form.Whole = false;
    }
  }
  const std::string fabricName = Given(arguments, "--fabric");
  const load::FabricKind fabric = load::FabricNamed(fabricName).value_or(load::FabricKind::Banyan);
  const load::FabricRules& rules = load::RulesOf(fabric);
  const Traffic traffic = ReadTraffic(Given(arguments, "--traffic"));
  const bool hot = traffic.Kind == "hotspot";
  const Loads loads = ReadLoads(arguments);

  FormField fabrics{"fabric", "--fabric", Plain(texts::kFabricLabel), {}, fabricName, true};
  static_assert(std::size(texts::kFabricLabels) == load::kFabrics.size());
  for (std::size_t i = 0; i < load::kFabrics.size(); ++i) {
    fabrics.Items.push_back(
        {std::string(load::kFabrics[i].Name), std::string(texts::kFabricLabels[i])});
  }
  form.Fields.push_back(fabrics);

  FormField radix{"radix",
                  "--radix",
                  Plain(texts::kRadixLabel),
                  {},
                  Given(arguments, "--radix"),
                  load::HasElements(fabric)};
  for (const int k : {2, 4, 8}) radix.Items.push_back({std::to_string(k), RadixLabel(k)});
  form.Fields.push_back(radix);

  FormField wiring{
      "wiring",   "--wiring", Plain(texts::kWiringLabel), {}, Given(arguments, "--wiring"),
      rules.Wired};
  const std::string_view wiringLabels[] = {texts::kWiringBanyan, texts::kWiringOmega,
                                           texts::kWiringBaseline, texts::kWiringButterfly};
  for (std::size_t i = 0; i < load::kWirings.size(); ++i) {
    wiring.Items.push_back({std::string(load::kWirings[i].Name), std::string(wiringLabels[i])});
  }
  form.Fields.push_back(wiring);

  const bool clos = fabric == load::FabricKind::Clos;
  form.Fields.push_back(
      {"stages", "--stages", "Ступеней (3 или 3,4,5)", {}, Given(arguments, "--stages"), !clos});
  const std::string shape = Given(arguments, "--clos");
  form.Fields.push_back({"clos",
                         "--clos",
                         Plain(texts::kClosLabel),
                         {},
                         shape.empty() ? load::ClosShapeText(load::ClosShape{}) : shape,
                         clos});

  FormField buffer{
      "buffer",      "--buffer", Plain(texts::kBufferLabel), {}, Given(arguments, "--buffer"),
      rules.Buffered};
  buffer.Items.push_back({"single", DepthLabel(1)});
  buffer.Items.push_back({"none", DepthLabel(0)});
  for (int depth = 2; depth <= load::kMaxDepth; depth *= 2) {
    buffer.Items.push_back({std::to_string(depth), DepthLabel(depth)});
  }
  // A depth or a list typed in the text stands in the list as it is.
  if (std::none_of(buffer.Items.begin(), buffer.Items.end(),
                   [&](const FormItem& item) { return item.Value == buffer.Value; })) {
    buffer.Items.push_back({buffer.Value, buffer.Value});
  }
  form.Fields.push_back(buffer);

  FormField priority{
      "priority", "--priority", Plain(texts::kPriorityLabel), {}, Given(arguments, "--priority"),
      true};
  priority.Items = {{"alternate", std::string(texts::kPriorityAlternate)},
                    {"random", std::string(texts::kPriorityRandom)}};
  form.Fields.push_back(priority);

  FormField pattern{"traffic", "--traffic", Plain(texts::kPatternLabel), {}, traffic.Kind, true};
  pattern.Items = {{"uniform", std::string(texts::kPatternUniform)},
                   {"permutation", std::string(texts::kPatternPermutation)},
                   {"hotspot", std::string(texts::kPatternHotspot)},
                   {"identity", "одна перестановка: " + std::string(texts::kIdentity)},
                   {"reversal", "одна перестановка: " + std::string(texts::kBitReversal)},
                   {"shuffle", "одна перестановка: " + std::string(texts::kPerfectShuffle)},
                   {"bursty", std::string(texts::kPatternBursty)},
                   {"diagonal", std::string(texts::kPatternDiagonal)},
                   {"unbalanced", std::string(texts::kPatternUnbalanced)}};
  form.Fields.push_back(pattern);
  form.Fields.push_back(
      {"hot", "--traffic", Plain(texts::kHotFractionLabel), {}, traffic.Share, hot});
  form.Fields.push_back(
      {"hotout", "--traffic", Plain(texts::kHotOutputLabel), {}, traffic.Output, hot});
  form.Fields.push_back({"burst",
                         "--traffic",
                         Plain(texts::kBurstLabel),
                         {},
                         traffic.Burst,
                         traffic.Kind == "bursty"});
  form.Fields.push_back({"own",
                         "--traffic",
                         Plain(texts::kOwnShareLabel),
                         {},
                         traffic.Own,
                         traffic.Kind == "unbalanced"});
  // The crossbar with virtual output queues: its scheduler.
  const bool voq = fabric == load::FabricKind::CrossbarVoq;
  const std::string scheduler = Given(arguments, "--scheduler");
  FormField schedule{"scheduler",
                     "--scheduler",
                     Plain(texts::kSchedulerLabel),
                     {},
                     scheduler.empty() ? "islip" : scheduler,
                     voq};
  schedule.Items = {{"pim", std::string(texts::kSchedulerPim)},
                    {"islip", std::string(texts::kSchedulerIslip)},
                    {"rrm", std::string(texts::kSchedulerRrm)},
                    {"mwm", std::string(texts::kSchedulerMwm)}};
  form.Fields.push_back(schedule);
  const std::string iterations = Given(arguments, "--iterations");
  form.Fields.push_back({"iterations",
                         "--iterations",
                         Plain(texts::kIterationsLabel),
                         {},
                         iterations.empty() ? "1" : iterations,
                         voq && schedule.Value != "mwm"});
  const std::string speedup = Given(arguments, "--speedup");
  form.Fields.push_back({"speedup",
                         "--speedup",
                         Plain(texts::kSpeedupLabel),
                         {},
                         speedup.empty() ? "1" : speedup,
                         voq});
  form.Fields.push_back({"from", "--sweep", "Нагрузка от", {}, loads.From, true});
  form.Fields.push_back({"to", "--sweep", "до", {}, loads.To, true});
  form.Fields.push_back({"step", "--sweep", "с шагом", {}, loads.Step, loads.From != loads.To});
  const std::string cycles = Given(arguments, "--cycles");
  form.Fields.push_back({"cycles",
                         "--cycles",
                         "Циклов на точку",
                         {},
                         cycles.empty() ? std::to_string(load::StudySettings{}.Cycles) : cycles,
                         true});
  const std::string seed = Given(arguments, "--seed");
  form.Fields.push_back(
      {"seed", "--seed", Plain(texts::kSeedLabel), {}, seed.empty() ? "1" : seed, true});
  return form;
}

std::string WriteStudyForm(std::string_view text, std::string_view key, std::string_view value) {
  std::vector<Argument> arguments = Split(text);
  const std::string given(value);
  const auto option = [&](std::string_view name, const std::string& written) {
    std::optional<std::string> kept = written;
    for (const Default& d : kDefaults) {
      if (d.Option == name && d.Value == written) kept.reset();
    }
    Set(arguments, name, kept);
  };
  const Form before = ReadStudyForm(text);
  const auto was = [&](std::string_view field) {
    for (const FormField& f : before.Fields) {
      if (f.Key == field) return f.Value;
    }
    return std::string();
  };
  if (key == "fabric" || key == "radix" || key == "wiring" || key == "stages" || key == "buffer" ||
      key == "priority") {
    option("--" + std::string(key), given);
  } else if (key == "traffic" || key == "hot" || key == "hotout" || key == "burst" ||
             key == "own") {
    const std::string kind = key == "traffic" ? given : was("traffic");
    const auto field = [&](std::string_view name) { return key == name ? given : was(name); };
    std::string written = kind;
    if (kind == "hotspot") {
      written += ":" + field("hot") + (field("hotout") == "0" ? "" : "@" + field("hotout"));
    } else if (kind == "bursty") {
      written += ":" + field("burst");
    } else if (kind == "unbalanced") {
      written += ":" + field("own");
    }
    option("--traffic", written);
  } else if (key == "scheduler") {
    Set(arguments, "--scheduler",
        given == "islip" ? std::nullopt : std::optional<std::string>(given));
    // mwm finds its matching whole, in no iterations.
    if (given == "mwm") Set(arguments, "--iterations", std::nullopt);
  } else if (key == "clos") {
    Set(arguments, "--clos",
        given == load::ClosShapeText(load::ClosShape{}) ? std::nullopt
                                                        : std::optional<std::string>(given));
  } else if (key == "iterations" || key == "speedup") {
    Set(arguments, "--" + std::string(key),
        given == "1" ? std::nullopt : std::optional<std::string>(given));
  } else if (key == "from" || key == "to" || key == "step") {
    const std::string from = key == "from" ? given : was("from");
    const std::string to = key == "to" ? given : was("to");
    const std::string step = key == "step" ? given : was("step");
    if (from == to) {
      Set(arguments, "--sweep", std::nullopt);
      Set(arguments, "--load", from);
    } else {
      Set(arguments, "--load", std::nullopt);
      const std::string sweep = from + ":" + to + ":" + step;
      Set(arguments, "--sweep",
          sweep == kDefaultSweep ? std::nullopt : std::optional<std::string>(sweep));
    }
  } else if (key == "cycles") {
    Set(arguments, "--cycles",
        given == std::to_string(load::StudySettings{}.Cycles) ? std::nullopt
                                                              : std::optional<std::string>(given));
  } else if (key == "seed") {
    Set(arguments, "--seed", given == "1" ? std::nullopt : std::optional<std::string>(given));
  }
  // What the fabric does not take, it refuses when named: the form names it
  // no more.
  const load::FabricKind fabric =
      load::FabricNamed(Given(arguments, "--fabric")).value_or(load::FabricKind::Banyan);
  if (!load::RulesOf(fabric).Wired) Set(arguments, "--wiring", std::nullopt);
  if (!load::RulesOf(fabric).Buffered) Set(arguments, "--buffer", std::nullopt);
  if (!load::HasElements(fabric)) Set(arguments, "--radix", std::nullopt);
  if (fabric != load::FabricKind::CrossbarVoq) {
    for (const std::string_view name : {"--scheduler", "--iterations", "--speedup"}) {
      Set(arguments, name, std::nullopt);
    }
  }
  // A Clos network's ports are its shape's; no other fabric has one.
  if (fabric == load::FabricKind::Clos) {
    Set(arguments, "--stages", std::nullopt);
  } else {
    Set(arguments, "--clos", std::nullopt);
  }
  return Join(arguments);
}

namespace {

// The first option named in banyan-load's line: where its refusals begin.
std::string OptionNamed(std::string_view refusal) {
  for (std::size_t at = refusal.find("--"); at != std::string_view::npos;
       at = refusal.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < refusal.size() &&
           (std::isalnum(static_cast<unsigned char>(refusal[end])) != 0 || refusal[end] == '-')) {
      ++end;
    }
    std::string name(refusal.substr(at, end - at));
    if (load::OptionFlagged(name) != nullptr) return name;
    if (name.size() > 2) return name;
  }
  return {};
}

}  // namespace

std::string RussianRefusal(std::string_view text, std::string_view refusal) {
  const std::string option = OptionNamed(refusal);
  const load::OptionRow* taken = load::OptionFlagged(option);
  if (taken == nullptr || (taken->Faces & load::kLoadFace) == 0) {
    if (!option.empty()) return "banyan-load не знает аргумента «" + option + "».";
    return "banyan-load не принимает эти аргументы.";
  }
  std::string said = "Аргумент «" + option;
  const std::vector<Argument> arguments = Split(text);
  if (const Argument* given = Find(arguments, option); given != nullptr && given->Value) {
    said += " " + *given->Value;
  }
  return said + "» не подходит: " + load::TakesInRussian(taken->Id) + ".";
}

}  // namespace banyan::loadtool
