/*
 * Shows the arguments of banyan-load as a form's fields and writes one changed field back into
 * them. The text is the whole state: ReadStudyForm and WriteStudyForm each split it anew into
 * arguments, and the writer also reads the form as it was, because the traffic and the loads each
 * spread one option over several fields. After a change the writer drops options that the chosen
 * fabric or scheduler does not take. RussianRefusal turns a refusal by banyan-load into a Russian
 * sentence about the argument at fault.
 */
#include "core/lab/study_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/options.h"
#include "core/fabrics/study_settings.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_texts.h"
#include "model/numbers.h"

namespace banyan::lab {
namespace {

// An argument as the command line has it: an option and its value, or a
// word of its own (a flag, or a stray word).
struct Argument {
  // With its dashes, as in "--stages".
  std::string Name;
  // None for a word that stands alone; an empty string for "--name=" with nothing after the sign.
  std::optional<std::string> Value;
};

// The options that take a value; every other word stands alone.
bool TakesValue(std::string_view name) {
  // A word that is not in the table gives null and so takes no value; Quiet is excepted, so the
  // word after it remains an argument of its own.
  const load::OptionRow* row = load::OptionFlagged(name);
  return row != nullptr && (row->Faces & load::kLoadFace) != 0 && row->Id != load::Option::Quiet;
}

// Words are parted by white space, and quotes have no special meaning. Both "--load=0.5" and
// "--load 0.5" give the name "--load" with the value "0.5".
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
      // The increment consumes the next word as the value, even one that begins with dashes.
      arguments.push_back({word, words[++i]});
    } else {
      arguments.push_back({word, std::nullopt});
    }
  }
  return arguments;
}

// Writes a value after a space, so text that came in with "=" or with several spaces leaves in one
// plain form.
std::string Join(const std::vector<Argument>& arguments) {
  std::string text;
  for (const Argument& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument.Name;
    if (argument.Value) text += ' ' + *argument.Value;
  }
  return text;
}

// Points into `arguments`, so it must not be used after Set has changed the vector. Null when the
// name is absent.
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
  // Later repeats go, so that Find, which takes the last, sees the new value: setting the seed to
  // 3 in "--seed 1 --load 0.5 --seed 2" leaves "--seed 3 --load 0.5".
  arguments.erase(std::remove_if(std::next(at), arguments.end(), same), arguments.end());
}

// banyan-load's defaults, which the form writes by leaving them out.
std::string DefaultOf(std::string_view option) {
  const load::OptionRow* row = load::OptionFlagged(option);
  return row == nullptr ? std::string() : std::string(row->Default);
}

// The value as typed, or the default when the option is missing or stands without a value. For
// "--sweep" a missing option gives an empty string, by which ReadLoads knows to look up the
// default itself.
std::string Given(const std::vector<Argument>& arguments, std::string_view option) {
  if (const Argument* found = Find(arguments, option); found != nullptr && found->Value) {
    return *found->Value;
  }
  // The sweep's default the form shows by its loads.
  return option == "--sweep" ? std::string() : DefaultOf(option);
}

// A control's label of the lab's without its mnemonic and colon.
std::string Plain(std::string_view label) {
  std::string plain;
  // Going byte by byte is sound in UTF-8, where "&" cannot occur inside a longer character.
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

// Depths 1 and 0 have words of their own; another, say 4, is put in place of "%1" in the queue's
// text. That text must contain "%1": without it find gives npos and replace throws.
std::string DepthLabel(int depth) {
  if (depth == 1) return std::string(texts::kBufferSingle);
  if (depth == 0) return std::string(texts::kBufferNone);
  std::string queue(texts::kBufferQueue);
  queue.replace(queue.find("%1"), 2, std::to_string(depth));
  return queue;
}

// What the traffic's text holds: its kind's name, the hot share and output.
struct Traffic {
  // These values stand for what the text does not say. They are kept as strings, so what the user
  // typed appears in the form unchanged, even when it is not a number.
  std::string Kind = "uniform";
  std::string Share = "0.1";
  std::string Output = "0";
  std::string Burst = "8";
  std::string Own = "0.5";
};
// An unknown kind counts as one without a parameter, so its text can still be shown while it is
// being typed.
load::TrafficParameter ParameterOf(const std::string& kind) {
  const auto named = load::TrafficNamed(kind);
  return named ? load::kTraffics[static_cast<std::size_t>(*named)].Parameter
               : load::TrafficParameter::None;
}

// "hotspot:0.2@5" gives the share 0.2 and the output 5, and "bursty:16" the burst 16. The fields
// that do not belong to the kind keep their defaults.
Traffic ReadTraffic(const std::string& text) {
  Traffic traffic;
  const std::size_t colon = text.find(':');
  // With no colon the position is npos and substr takes the whole text, so the kind is right
  // before the test below returns.
  traffic.Kind = text.substr(0, colon);
  if (colon == std::string::npos) return traffic;
  const std::string rest = text.substr(colon + 1);
  const load::TrafficParameter parameter = ParameterOf(traffic.Kind);
  if (parameter == load::TrafficParameter::Burst) {
    traffic.Burst = rest;
    return traffic;
  }
  if (parameter == load::TrafficParameter::OwnShare) {
    traffic.Own = rest;
    return traffic;
  }
  const std::size_t at = rest.find('@');
  traffic.Share = rest.substr(0, at);
  if (at != std::string::npos) traffic.Output = rest.substr(at + 1);
  return traffic;
}

struct Loads {
  // Used as they stand when the sweep does not have two colons.
  std::string From = "0.05", To = "1", Step = "0.05";
};
Loads ReadLoads(const std::vector<Argument>& arguments) {
  Loads loads;
  // A single load takes precedence over a sweep in the same text. It fills both ends, and their
  // equality is how the form and the writer recognise it.
  if (const Argument* single = Find(arguments, "--load"); single != nullptr && single->Value) {
    loads.From = loads.To = *single->Value;
    return loads;
  }
  const std::string sweep =
      Given(arguments, "--sweep").empty() ? DefaultOf("--sweep") : Given(arguments, "--sweep");
  const std::size_t first = sweep.find(':');
  // A missing first colon is carried on as npos, so one test below covers both. In "0.1:1:0.1" the
  // colons stand at 3 and 5, which gives from 0.1, to 1 and step 0.1.
  const std::size_t second = first == std::string::npos ? first : sweep.find(':', first + 1);
  if (second == std::string::npos) return loads;
  loads.From = sweep.substr(0, first);
  loads.To = sweep.substr(first + 1, second - first - 1);
  loads.Step = sweep.substr(second + 1);
  return loads;
}

// Whether the form shows the option; any other makes it less than whole.
bool Shown(std::string_view name) {
  const load::OptionRow* row = load::OptionFlagged(name);
  return row != nullptr && (row->Faces & load::kFormFace) != 0;
}

}  // namespace

// Builds the fields in the order they are shown. A field that does not apply is still made, with
// Enabled false and its value filled in, so the list of keys does not change with the text.
Form ReadStudyForm(std::string_view text) {
  const std::vector<Argument> arguments = Split(text);
  Form form;
  for (const Argument& argument : arguments) {
    // A stray word, a flag or an option with its value missing has no field to hold it. The form
    // is still built, but marked as not showing the whole text.
    if (!Shown(argument.Name) || !argument.Value) {
      form.Whole = false;
    }
  }
  const std::string fabricName = Given(arguments, "--fabric");
  // An unknown name is treated as Banyan when deciding which fields apply, while the fabric's own
  // field below keeps the name as typed.
  const load::FabricKind fabric = load::FabricNamed(fabricName).value_or(load::FabricKind::Banyan);
  const auto takes = [fabric](load::Option option) { return load::Takes(fabric, option); };
  // The field of an option, named as its flag, enabled where the fabric
  // takes it.
  const auto field = [&](load::Option option, std::string_view label) {
    // Dropping the two dashes makes the field's key: "--stages" becomes "stages". WriteStudyForm
    // puts them back to find the option.
    const std::string_view flag = load::RowOf(option).Flag;
    return FormField{std::string(flag.substr(2)), std::string(flag), Plain(label), {},
                     Given(arguments, flag),      takes(option)};
  };
  const Traffic traffic = ReadTraffic(Given(arguments, "--traffic"));
  const load::TrafficParameter parameter = ParameterOf(traffic.Kind);
  const bool hot = parameter == load::TrafficParameter::HotSpot;
  const Loads loads = ReadLoads(arguments);

  FormField fabrics{"fabric", "--fabric", Plain(texts::kFabricLabel), {}, fabricName, true};
  for (const load::FabricRules& row : load::kFabrics) {
    fabrics.Items.push_back({std::string(row.Name), std::string(FabricLabel(row.Kind))});
  }
  form.Fields.push_back(fabrics);

  // The elements' size, where there are elements, as the lab's control;
  // a crossbar's --radix, which counts its ports as k^n, is kept as typed.
  FormField radix = field(load::Option::Radix, texts::kRadixLabel);
  // Replaces the answer that `field` took from the options table.
  radix.Enabled = load::HasElements(fabric);
  for (const int k : load::kRadices) radix.Items.push_back({std::to_string(k), RadixLabel(k)});
  form.Fields.push_back(radix);

  FormField wiring = field(load::Option::Wiring, texts::kWiringLabel);
  for (const auto& row : load::kWirings) {
    wiring.Items.push_back({std::string(row.Name), std::string(WiringLabel(row.Value))});
  }
  form.Fields.push_back(wiring);

  // A Clos network's ports come from its shape: the form writes the shape.
  const bool clos = takes(load::Option::Clos);
  FormField stages = field(load::Option::Stages, "Ступеней (3 или 3,4,5)");
  stages.Enabled = !clos;
  form.Fields.push_back(stages);
  form.Fields.push_back(field(load::Option::Clos, texts::kClosLabel));

  FormField buffer = field(load::Option::Buffer, texts::kBufferLabel);
  for (const int depth : load::kOfferedDepths) {
    buffer.Items.push_back({load::DepthName(depth), DepthLabel(depth)});
  }
  // A depth or a list typed in the text stands in the list as it is.
  if (std::none_of(buffer.Items.begin(), buffer.Items.end(),
                   [&](const FormItem& item) { return item.Value == buffer.Value; })) {
    buffer.Items.push_back({buffer.Value, buffer.Value});
  }
  form.Fields.push_back(buffer);

  FormField priority = field(load::Option::Priority, texts::kPriorityLabel);
  for (const auto& row : load::kPriorities) {
    priority.Items.push_back({std::string(row.Name), std::string(PriorityLabel(row.Value))});
  }
  form.Fields.push_back(priority);

  // The traffic is one option shown as five fields. They share the flag "--traffic" and differ by
  // key, and the kind's parameter decides which of the last four are enabled.
  FormField pattern{"traffic", "--traffic", Plain(texts::kPatternLabel), {}, traffic.Kind, true};
  for (const load::TrafficRow& row : load::kTraffics) {
    // The lab places a fixed permutation by hand; the study runs it.
    const std::string label(TrafficLabel(row.Value));
    pattern.Items.push_back(
        {std::string(row.Name), row.Random ? label : "одна перестановка: " + label});
  }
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
                         parameter == load::TrafficParameter::Burst});
  form.Fields.push_back({"own",
                         "--traffic",
                         Plain(texts::kOwnShareLabel),
                         {},
                         traffic.Own,
                         parameter == load::TrafficParameter::OwnShare});
  FormField schedule = field(load::Option::Scheduler, texts::kSchedulerLabel);
  for (const load::SchedulerRow& row : load::kSchedulers) {
    schedule.Items.push_back({std::string(row.Name), std::string(SchedulerLabel(row.Value))});
  }
  form.Fields.push_back(schedule);
  const auto named = load::SchedulerNamed(schedule.Value);
  FormField iterations = field(load::Option::Iterations, texts::kIterationsLabel);
  // A scheduler with an unknown name does not disable the field; a known one that does not iterate
  // does.
  iterations.Enabled = iterations.Enabled && (!named || load::SchedulerRowOf(*named).Iterates);
  form.Fields.push_back(iterations);
  form.Fields.push_back(field(load::Option::Speedup, texts::kSpeedupLabel));
  form.Fields.push_back({"from", "--sweep", "Нагрузка от", {}, loads.From, true});
  form.Fields.push_back({"to", "--sweep", "до", {}, loads.To, true});
  // The ends are compared as text, so 1 and 1.0 count as different and leave the step enabled.
  form.Fields.push_back({"step", "--sweep", "с шагом", {}, loads.Step, loads.From != loads.To});
  form.Fields.push_back(field(load::Option::Cycles, "Циклов на точку"));
  form.Fields.push_back(field(load::Option::Seed, texts::kSeedLabel));
  return form;
}

// `key` is the key of a FormField and `value` its new content. A key with no field or option
// behind it changes no value, but the clean-up at the end still runs.
std::string WriteStudyForm(std::string_view text, std::string_view key, std::string_view value) {
  std::vector<Argument> arguments = Split(text);
  const std::string given(value);
  // An option written, or left out where it would say banyan-load's default.
  const auto option = [&](std::string_view name, const std::string& written) {
    Set(arguments, name,
        written == DefaultOf(name) ? std::nullopt : std::optional<std::string>(written));
  };
  // The form before the change supplies the neighbours of the changed field, which have to be
  // written again together with it.
  const Form before = ReadStudyForm(text);
  const auto was = [&](std::string_view field) {
    for (const FormField& f : before.Fields) {
      if (f.Key == field) return f.Value;
    }
    return std::string();
  };
  const load::OptionRow* row = load::OptionFlagged("--" + std::string(key));
  // Comes before the general branch, because "traffic" is also an option's name and would
  // otherwise be written without its parameter.
  if (key == "traffic" || key == "hot" || key == "hotout" || key == "burst" || key == "own") {
    const std::string kind = key == "traffic" ? given : was("traffic");
    // The new content for the field being changed and the old one for the others.
    const auto field = [&](std::string_view name) { return key == name ? given : was(name); };
    std::string written = kind;
    // Just the parameter of the new kind is written. Setting the share to 0.3 gives "hotspot:0.3"
    // with output 0 and "hotspot:0.3@5" with output 5. Passing to uniform and back loses the
    // share, which then reads as its default 0.1.
    switch (ParameterOf(kind)) {
      case load::TrafficParameter::HotSpot:
        written += ":" + field("hot") + (field("hotout") == "0" ? "" : "@" + field("hotout"));
        break;
      case load::TrafficParameter::Burst:
        written += ":" + field("burst");
        break;
      case load::TrafficParameter::OwnShare:
        written += ":" + field("own");
        break;
      case load::TrafficParameter::None:
        break;
    }
    option("--traffic", written);
  } else if (key == "from" || key == "to" || key == "step") {
    const std::string from = key == "from" ? given : was("from");
    const std::string to = key == "to" ? given : was("to");
    const std::string step = key == "step" ? given : was("step");
    // Equal ends mean a single load, so "--load" takes the place of "--sweep"; the two are not
    // left side by side, as ReadLoads would then ignore the sweep.
    if (from == to) {
      Set(arguments, "--sweep", std::nullopt);
      // Written by Set and not by `option`: if the load were left out, the text would mean the
      // default sweep.
      Set(arguments, "--load", from);
    } else {
      Set(arguments, "--load", std::nullopt);
      option("--sweep", from + ":" + to + ":" + step);
    }
  } else if (row != nullptr && (row->Faces & load::kFormFace) != 0) {
    option(row->Flag, given);
  }
  // What the fabric does not take, it refuses when named: the form names it
  // no more; nor the iterations of a scheduler that has none.
  const load::FabricKind fabric =
      load::FabricNamed(Given(arguments, "--fabric")).value_or(load::FabricKind::Banyan);
  for (const load::OptionRow& each : load::kOptions) {
    // Removes the value for good: going back to the earlier fabric shows the default.
    if (!load::Takes(fabric, each.Id)) Set(arguments, each.Flag, std::nullopt);
  }
  if (const auto scheduler = load::SchedulerNamed(Given(arguments, "--scheduler"));
      scheduler && !load::SchedulerRowOf(*scheduler).Iterates) {
    Set(arguments, "--iterations", std::nullopt);
  }
  // A Clos network's ports are its shape's: the form writes the shape.
  if (load::Takes(fabric, load::Option::Clos)) Set(arguments, "--stages", std::nullopt);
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
    // A name outside the table is returned too, so that it can be reported as unknown; bare dashes
    // with no name after them are passed over.
    if (name.size() > 2) return name;
  }
  return {};
}

}  // namespace

// Takes from `refusal` just the option's name; the rest of the sentence is composed here, from the
// arguments in `text` and the table's description of what the option accepts.
std::string RussianRefusal(std::string_view text, std::string_view refusal) {
  const std::string option = OptionNamed(refusal);
  const load::OptionRow* taken = load::OptionFlagged(option);
  // Covers a name outside the table, an option that banyan-load does not have, and a refusal that
  // names no option, which gets the general sentence.
  if (taken == nullptr || (taken->Faces & load::kLoadFace) == 0) {
    if (!option.empty()) return "banyan-load не знает аргумента «" + option + "».";
    return "banyan-load не принимает эти аргументы.";
  }
  std::string said = "Аргумент «" + option;
  const std::vector<Argument> arguments = Split(text);
  // The last value given is the one quoted, as in «--load 2»; an option that stands without a
  // value is named alone.
  if (const Argument* given = Find(arguments, option); given != nullptr && given->Value) {
    said += " " + *given->Value;
  }
  return said + "» не подходит: " + load::TakesInRussian(taken->Id) + ".";
}

}  // namespace banyan::lab
