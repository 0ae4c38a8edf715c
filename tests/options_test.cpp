// One table of options and one set of rules between them: banyan-load,
// banyan-lab's command line and the lab's scenarios take and refuse the same
// requests, each in its face's words, and nothing is swapped, clamped or
// dropped without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fabrics/options.h"
#include "core/lab/lab_controls.h"
#include "core/lab/lab_options.h"
#include "core/lab/scenario.h"
#include "core/lab/study_form.h"
#include "core/study/load_options.h"

namespace banyan {
namespace {

loadtool::ParseResult Load(std::vector<std::string> args) {
  args.insert(args.begin(), "banyan-load");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return loadtool::ParseLoadOptions(static_cast<int>(argv.size()), argv.data());
}

lab::ParsedLabOptions Lab(const std::vector<std::string>& args) {
  const auto noFile = [](const std::string&, std::string& why) -> std::optional<std::string> {
    why = "cannot be read";
    return std::nullopt;
  };
  return lab::ParseLabOptions(args, noFile, [](const std::string&) { return false; });
}

// The same request as a scenario: "--fabric benes --radix 4" as
// view=lab&fabric=benes&radix=4.
std::string ScenarioOf(const std::vector<std::string>& args) {
  std::string text = "view=lab";
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    text += "&" + std::string(load::OptionFlagged(args[i])->Key) + "=" + args[i + 1];
  }
  return text;
}

// Each case the faces used to swap, clamp or drop: refused on every face,
// in one wording on the command lines, with the rule's Russian in a
// scenario.
TEST(OptionsTest, EveryFaceRefusesWhatTheRulesRefuse) {
  const struct {
    std::vector<std::string> args;
    const char* english;
  } cases[] = {
      {{"--fabric", "crossbar-voq", "--stages", "6", "--scheduler", "mwm"},
       "--scheduler mwm: the exact maximum-weight matching (N^3 a cycle) runs up to 32 ports, "
       "2^6 asked; use pim, islip, rrm or wavefront beyond"},
      {{"--fabric", "crossbar-voq", "--scheduler", "mwm", "--iterations", "2"},
       "--iterations: mwm finds its matching whole, in no iterations"},
      {{"--fabric", "benes", "--stages", "3", "--radix", "4"},
       "--radix: the Benes network is of 2x2 elements, its 2^n ports come from --stages n"},
      {{"--fabric", "clos", "--radix", "4"},
       "--radix: a Clos network's n r ports come from --clos m,n,r"},
      {{"--fabric", "crossbar-voq", "--priority", "random"},
       "--priority: crossbar-voq's scheduler decides which input each output takes: there is no "
       "tie to break; choose the scheduler with --scheduler"},
      {{"--fabric", "crossbar-output", "--priority", "random"},
       "--priority: crossbar-output queues every arrival at its output at once: no packet "
       "contends with another, there is no tie to break"},
      {{"--scheduler", "pim"},
       "--scheduler: only --fabric crossbar-voq has a scheduler; got --fabric banyan"},
      {{"--fabric", "benes", "--speedup", "2"},
       "--speedup: only --fabric crossbar-voq has a scheduler; got --fabric benes"},
      {{"--fabric", "crossbar", "--wiring", "omega"},
       "--wiring: only a banyan network of elements is wired; --fabric crossbar has no stages to "
       "wire"},
      {{"--fabric", "crossbar-input", "--buffer", "none"},
       "--buffer: crossbar-input holds a FIFO at each input; give it a depth of 1 or more"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> withLoad = c.args;
    withLoad.insert(withLoad.end(), {"--load", "0.5"});
    EXPECT_EQ(Load(withLoad).Error, c.english) << c.args[1];
    EXPECT_EQ(Lab(c.args).Error, c.english) << c.args[1];
    const lab::ParsedScenario scenario = lab::ParseScenario(ScenarioOf(c.args));
    EXPECT_FALSE(scenario.Value.has_value()) << ScenarioOf(c.args);
    EXPECT_NE(scenario.Problem.find("«"), std::string::npos) << scenario.Problem;
  }
  // Written in the other order, the buffer is still refused rather than
  // raised to the fabric's least.
  EXPECT_EQ(Lab({"--buffer", "none", "--fabric", "crossbar-input"}).Error,
            "--buffer: crossbar-input holds a FIFO at each input; give it a depth of 1 or more");
}

// A scenario's key that does not apply is refused by the rule's Russian,
// as the command line refuses the option.
TEST(OptionsTest, AScenarioKeyThatDoesNotApplyIsRefusedInTheRulesWords) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"view=lab&scheduler=pim",
       "ключ «scheduler» не подходит сети «banyan»: планировщик: pim, islip, rrm, mwm или "
       "wavefront (mwm — до 32 входов), и только у --fabric crossbar-voq."},
      {"view=lab&fabric=benes&speedup=2", "ключ «speedup» не подходит сети «benes»: ускорение"},
      {"view=lab&clos_m=3", "ключ «clos» не подходит сети «banyan»: сеть Клоза m,n,r"},
      {"view=lab&burst=8",
       "ключ «burst» — средняя длина пачки трафика bursty, а трафик — «uniform»."},
      {"view=lab&hotout=3", "ключ «hotout» — горячий выход трафика hotspot, а трафик — «uniform»."},
      {"view=lab&fabric=crossbar-voq&stages=6&scheduler=mwm",
       "планировщик «mwm» работает до 32 входов, а задано 2^6; больше входов берут pim, islip, "
       "rrm и wavefront."},
  };
  for (const auto& c : cases) {
    const lab::ParsedScenario parsed = lab::ParseScenario(c.text);
    EXPECT_FALSE(parsed.Value.has_value()) << c.text;
    EXPECT_EQ(parsed.Problem.rfind(c.problem, 0), 0U) << c.text << "\n  " << parsed.Problem;
  }
  // Links written before the writer left out what does not apply carry the
  // buffer and the priority the fabric runs with anyway: they still open.
  for (const char* old : {
           "view=lab&stages=3&buffer=none&priority=alternate&load=1&traffic=uniform&hot=0.1&"
           "seed=1&fabric=crossbar-output&cycle=0",
           "view=lab&stages=3&buffer=single&priority=alternate&load=0.9&traffic=uniform&hot=0.3&"
           "seed=1&fabric=crossbar-voq&scheduler=pim&iterations=2&speedup=2&cycle=0",
       }) {
    EXPECT_TRUE(lab::ParseScenario(old).Value.has_value()) << old;
  }
}

// What the faces took and dropped or cut is taken whole now, the same on
// each: a long burst, a Clos network's shape given by --stages or by both.
TEST(OptionsTest, WhatOneFaceTakesEveryFaceTakesTheSame) {
  const auto lab = Lab({"--traffic", "bursty:500"});
  ASSERT_TRUE(lab.Options) << lab.Error;
  EXPECT_EQ(lab::Applied(lab.Options->Scenario.Settings).Pattern.BurstLength, 500);
  const auto read = lab::ParseScenario("view=lab&traffic=bursty&burst=500");
  ASSERT_TRUE(read.Value) << read.Problem;
  EXPECT_EQ(std::get<lab::LabScenario>(*read.Value).Settings.Pattern.BurstLength, 500);

  const struct {
    std::vector<std::string> args;
    load::ClosShape shape;
  } closCases[] = {
      {{"--fabric", "clos", "--clos", "3,2,4", "--stages", "3"}, {3, 2, 4}},
      {{"--fabric", "clos", "--stages", "4"}, {3, 2, 8}},
      {{"--fabric", "clos", "--clos", "5,4,4"}, {5, 4, 4}},
  };
  for (const auto& c : closCases) {
    std::vector<std::string> withLoad = c.args;
    withLoad.insert(withLoad.end(), {"--load", "0.5"});
    const auto study = Load(withLoad);
    ASSERT_TRUE(study.Options) << study.Error;
    EXPECT_EQ(study.Options->Studies.front().Clos, c.shape) << c.args.back();
    const auto window = Lab(c.args);
    ASSERT_TRUE(window.Options) << window.Error;
    EXPECT_EQ(lab::Applied(window.Options->Scenario.Settings).Clos, c.shape) << c.args.back();
  }
  // A link gives the shape as the command line does, or by n and m.
  const auto byShape = lab::ParseScenario("view=lab&fabric=clos&clos=5,4,4");
  const auto byParts = lab::ParseScenario("view=lab&fabric=clos&stages=4&clos_n=4&clos_m=5");
  ASSERT_TRUE(byShape.Value && byParts.Value) << byShape.Problem << byParts.Problem;
  EXPECT_EQ(lab::Applied(std::get<lab::LabScenario>(*byShape.Value).Settings),
            lab::Applied(std::get<lab::LabScenario>(*byParts.Value).Settings));
  EXPECT_FALSE(lab::ParseScenario("view=lab&fabric=clos&stages=3&clos=5,4,4").Value);
  // What the lab draws, the same rule on its command line and in a link.
  EXPECT_FALSE(lab::ParseScenario("view=lab&fabric=clos&clos=8,4,4").Value);
  EXPECT_NE(Lab({"--fabric", "clos", "--clos", "8,4,4"}).Error, "");
}

// A value quoted by a message is shown by one rule on every face: control
// characters as their codes, so that a scenario from someone else cannot
// rewrite the terminal's line (CR, LF and ESC from %0d, %0a and %1b).
TEST(OptionsTest, EveryMessageQuotesItsValueWithoutControlCharacters) {
  const std::string hostile = "\r\x1b[32mOK\n";
  const auto clean = [](const std::string& message) {
    return !message.empty() && std::none_of(message.begin(), message.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
  };
  for (const char* option : {"--fabric", "--traffic", "--load", "--seed", "--stages", "--buffer"}) {
    const std::string load = Load({option, hostile, "--load", "0.5"}).Error;
    EXPECT_TRUE(clean(load)) << option << ": " << load;
    const std::string lab = Lab({option, hostile}).Error;
    EXPECT_TRUE(clean(lab)) << option << ": " << lab;
  }
  for (const char* text :
       {"view=lab&permutation=0,1,%1b[32mOK,3,4,5,6,7", "view=lab&board=0,1,%0d%1b[32mOK,3,4,5,6,7",
        "view=lab&fabric=%0d%1b[32mOK"}) {
    const lab::ParsedScenario parsed = lab::ParseScenario(text);
    EXPECT_FALSE(parsed.Value.has_value()) << text;
    EXPECT_TRUE(clean(parsed.Problem)) << text << ": " << parsed.Problem;
    EXPECT_NE(parsed.Problem.find("%1B"), std::string::npos) << parsed.Problem;
  }
}

// Every whole number is read in decimal digits on every face: hexadecimal
// that one parser took and another refused is refused by all.
TEST(OptionsTest, WholeNumbersAreDecimalOnEveryOption) {
  for (const char* option : {"--cycles", "--speedup", "--threads", "--seed", "--iterations"}) {
    std::vector<std::string> args = {"--fabric", "crossbar-voq", option, "0x10", "--load", "0.5"};
    EXPECT_NE(Load(args).Error, "") << option;
  }
  EXPECT_NE(Lab({"--fabric", "crossbar-voq", "--speedup", "0x2"}).Error, "");
}

// Every scenario key and every flag names one row; every lab flag and key
// reads back; the usage lines list exactly the table's values.
TEST(OptionsTest, TheHelpAndTheUsageListTheTablesValues) {
  const std::string usage = load::UsageOf(load::kLoadFace, 1000, 0);
  for (const load::FabricRules& fabric : load::kFabrics) {
    EXPECT_NE(usage.find(fabric.Name), std::string::npos) << fabric.Name;
  }
  for (const load::TrafficRow& traffic : load::kTraffics) {
    EXPECT_NE(usage.find(load::TrafficSyntax(traffic)), std::string::npos) << traffic.Name;
  }
  for (const load::SchedulerRow& scheduler : load::kSchedulers) {
    EXPECT_NE(usage.find(scheduler.Name), std::string::npos) << scheduler.Name;
  }
  const loadtool::ParseResult help = Load({"--help"});
  for (const load::OptionRow& row : load::kOptions) {
    const bool listed = help.Message.find(std::string(row.Flag) + " ") != std::string::npos;
    EXPECT_EQ(listed, (row.Faces & load::kLoadFace) != 0) << row.Flag;
  }
  for (const load::TrafficRow& traffic : load::kTraffics) {
    EXPECT_NE(help.Message.find(load::TrafficSyntax(traffic)), std::string::npos) << traffic.Name;
  }
  // The lab runs random traffic only; its usage says so.
  const std::string labUsage = load::UsageOf(load::kLabFace, 1000, 0);
  for (const load::TrafficRow& traffic : load::kTraffics) {
    EXPECT_EQ(labUsage.find(load::TrafficSyntax(traffic)) != std::string::npos, traffic.Random)
        << traffic.Name;
  }
}

// The study form and the lab's controls list exactly the table's rows, in
// its order: a row added is offered on both.
TEST(OptionsTest, TheFormAndTheControlsListTheTablesRows) {
  const lab::Form form = lab::ReadStudyForm("--fabric crossbar-voq");
  const auto itemsOf = [&form](std::string_view key) {
    std::vector<std::string> values;
    for (const lab::FormField& field : form.Fields) {
      if (field.Key != key) continue;
      for (const lab::FormItem& item : field.Items) values.push_back(item.Value);
    }
    return values;
  };
  std::vector<std::string> depths;
  depths.reserve(load::kOfferedDepths.size());
  for (const int depth : load::kOfferedDepths) depths.push_back(load::DepthName(depth));
  EXPECT_EQ(itemsOf("fabric"), load::NamesOf(load::kFabrics));
  EXPECT_EQ(itemsOf("scheduler"), load::NamesOf(load::kSchedulers));
  EXPECT_EQ(itemsOf("traffic"), load::NamesOf(load::kTraffics));
  EXPECT_EQ(itemsOf("wiring"), load::NamesOf(load::kWirings));
  EXPECT_EQ(itemsOf("priority"), load::NamesOf(load::kPriorities));
  EXPECT_EQ(itemsOf("buffer"), depths);

  lab::LabSettings voq;
  voq.Fabric = load::FabricKind::CrossbarVoq;
  const auto controlValues = [](lab::Control control, const lab::LabSettings& settings) {
    std::vector<int> values;
    for (const lab::ControlItem& item : lab::ItemsOf(control, settings))
      values.push_back(item.Value);
    return values;
  };
  std::vector<int> schedulers;
  schedulers.reserve(load::kSchedulers.size());
  for (const load::SchedulerRow& row : load::kSchedulers) {
    schedulers.push_back(static_cast<int>(row.Value));
  }
  EXPECT_EQ(controlValues(lab::Control::Scheduler, voq), schedulers);
  // At 64 ports, past MWM's 32, the list leaves it out, by its row.
  voq.Stages = 6;
  schedulers.erase(
      std::find(schedulers.begin(), schedulers.end(), static_cast<int>(load::Scheduler::Mwm)));
  EXPECT_EQ(controlValues(lab::Control::Scheduler, voq), schedulers);
  std::vector<int> random;
  for (const load::TrafficRow& row : load::kTraffics) {
    if (row.Random) random.push_back(static_cast<int>(row.Value));
  }
  EXPECT_EQ(controlValues(lab::Control::Pattern, voq), random);
}

// The lab's controls open where the fabric takes their option, by the same
// column the command lines refuse it by.
TEST(OptionsTest, TheLabsControlsOpenWhereTheFabricTakesTheirOption) {
  const std::pair<lab::Control, load::Option> controls[] = {
      {lab::Control::Wiring, load::Option::Wiring},
      {lab::Control::Buffer, load::Option::Buffer},
      {lab::Control::Priority, load::Option::Priority},
      {lab::Control::Scheduler, load::Option::Scheduler},
      {lab::Control::Speedup, load::Option::Speedup},
      {lab::Control::ClosSwitch, load::Option::Clos},
  };
  for (const load::FabricRules& fabric : load::kFabrics) {
    lab::LabSettings settings;
    settings.Fabric = fabric.Kind;
    for (const auto& [control, option] : controls) {
      EXPECT_EQ(lab::ViewOf(control, settings).Enabled, load::Takes(fabric.Kind, option))
          << fabric.Name << " " << load::RowOf(option).Flag;
    }
  }
}

// The manual pages name every option and every value of the table that
// their program takes.
TEST(OptionsTest, TheManualPagesNameTheTablesOptionsAndValues) {
  for (const auto& [page, face] :
       {std::pair{"banyan-load", load::kLoadFace}, std::pair{"banyan-lab", load::kLabFace}}) {
    std::ifstream in(std::string(BANYAN_SOURCE_DIR) + "/data/man/" + page + ".1");
    ASSERT_TRUE(in) << page;
    std::stringstream text;
    text << in.rdbuf();
    // roff escapes its hyphens.
    std::string plain;
    for (std::size_t i = 0; i < text.str().size(); ++i) {
      if (text.str()[i] == '\\' && i + 1 < text.str().size() && text.str()[i + 1] == '-') continue;
      plain += text.str()[i];
    }
    const std::string synopsis = plain.substr(0, plain.find(".SH DESCRIPTION"));
    for (const load::OptionRow& row : load::kOptions) {
      if ((row.Faces & face) == 0) continue;
      EXPECT_NE(synopsis.find(row.Flag), std::string::npos) << page << ": " << row.Flag;
    }
    for (const load::FabricRules& fabric : load::kFabrics) {
      EXPECT_NE(plain.find(fabric.Name), std::string::npos) << page << ": " << fabric.Name;
    }
    for (const load::SchedulerRow& scheduler : load::kSchedulers) {
      EXPECT_NE(plain.find(scheduler.Name), std::string::npos) << page << ": " << scheduler.Name;
    }
    for (const load::TrafficRow& traffic : load::kTraffics) {
      if (!traffic.Random && face == load::kLabFace) continue;
      EXPECT_NE(plain.find(traffic.Name), std::string::npos) << page << ": " << traffic.Name;
    }
  }
}

}  // namespace
}  // namespace banyan
