// The study's form: the arguments it writes are banyan-load's, it reads back
// what it wrote, and a refusal is said in Russian, naming what was given.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/lab/study_form.h"
#include "core/study/load_options.h"

namespace banyan::lab {
namespace {

using loadtool::ParseLoadOptions;
using loadtool::ParseResult;

// Turns a line such as "--stages 3,4 --buffer 4" into the argv a main function would get, with the
// program's name in the first place. Words are split at white space alone: there is no quoting, so
// no value in these tests may hold a space.
ParseResult Parse(const std::string& text) {
  std::vector<std::string> words{"banyan-load"};
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  // The pointers borrow the strings in words, so this array is filled only once words is complete:
  // a later push_back there could move the strings and leave the pointers dangling. They are good
  // until this function returns.
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) argv.push_back(word.c_str());
  // Unlike the argv of main, the array has no closing null pointer, so the count alone bounds it.
  // An empty text still gives a count of 1.
  return ParseLoadOptions(static_cast<int>(argv.size()), argv.data());
}

// Takes the first field with the key. A key the form lacks marks the test as failed but does not
// stop it: the caller gets an empty string and goes on to its next check.
std::string ValueOf(const Form& form, const std::string& key) {
  for (const FormField& field : form.Fields) {
    if (field.Key == key) return field.Value;
  }
  ADD_FAILURE() << "no field " << key;
  return {};
}

// The same search for a field's open or closed state. The fallback is false, which is also what a
// closed field gives, so the recorded failure is what tells a missing field from a closed one.
bool EnabledOf(const Form& form, const std::string& key) {
  for (const FormField& field : form.Fields) {
    if (field.Key == key) return field.Enabled;
  }
  ADD_FAILURE() << "no field " << key;
  return false;
}

// Fields set one after another from the page's default arguments: the
// arguments after each step, which banyan-load takes, and the form read
// from them shows the value just set.
TEST(StudyFormTest, WritesArgumentsBanyanLoadTakesAndReadsThemBack) {
  // The rows are one chain, not separate cases: each starts from the arguments the row before it
  // left, so a row added, dropped or moved changes the expected text of those after it. Setting
  // "to" to 0.1, where the sweep begins, leaves a single point and turns --sweep into --load 0.1;
  // setting it to 0.9 makes a sweep again. A value back at its default, such as seed 1 or radix 2,
  // takes its option out of the text.
  const struct {
    const char* key;
    const char* value;
    const char* arguments;
  } steps[] = {
      {"stages", "3,4", "--stages 3,4 --sweep 0.1:1:0.1"},
      {"buffer", "4", "--stages 3,4 --sweep 0.1:1:0.1 --buffer 4"},
      {"radix", "4", "--stages 3,4 --sweep 0.1:1:0.1 --buffer 4 --radix 4"},
      {"traffic", "hotspot",
       "--stages 3,4 --sweep 0.1:1:0.1 --buffer 4 --radix 4 --traffic hotspot:0.1"},
      {"hot", "0.25", "--stages 3,4 --sweep 0.1:1:0.1 --buffer 4 --radix 4 --traffic hotspot:0.25"},
      {"hotout", "5",
       "--stages 3,4 --sweep 0.1:1:0.1 --buffer 4 --radix 4 --traffic hotspot:0.25@5"},
      {"to", "0.1", "--stages 3,4 --buffer 4 --radix 4 --traffic hotspot:0.25@5 --load 0.1"},
      {"to", "0.9",
       "--stages 3,4 --buffer 4 --radix 4 --traffic hotspot:0.25@5 --sweep 0.1:0.9:0.05"},
      {"cycles", "4000",
       "--stages 3,4 --buffer 4 --radix 4 --traffic hotspot:0.25@5 --sweep 0.1:0.9:0.05 --cycles "
       "4000"},
      {"seed", "18446744073709551615",
       "--stages 3,4 --buffer 4 --radix 4 --traffic hotspot:0.25@5 --sweep 0.1:0.9:0.05 --cycles "
       "4000 "
       "--seed 18446744073709551615"},
      // A crossbar takes no buffer: the form names it no more; its ports are
      // k^n as the radix and the stages count them.
      {"fabric", "crossbar",
       "--stages 3,4 --radix 4 --traffic hotspot:0.25@5 --sweep 0.1:0.9:0.05 --cycles 4000 "
       "--seed 18446744073709551615 --fabric crossbar"},
      {"traffic", "uniform",
       "--stages 3,4 --radix 4 --sweep 0.1:0.9:0.05 --cycles 4000 --seed 18446744073709551615 "
       "--fabric "
       "crossbar"},
      {"fabric", "banyan",
       "--stages 3,4 --radix 4 --sweep 0.1:0.9:0.05 --cycles 4000 --seed 18446744073709551615"},
      {"wiring", "omega",
       "--stages 3,4 --radix 4 --sweep 0.1:0.9:0.05 --cycles 4000 --seed 18446744073709551615 "
       "--wiring "
       "omega"},
      {"seed", "1", "--stages 3,4 --radix 4 --sweep 0.1:0.9:0.05 --cycles 4000 --wiring omega"},
      {"radix", "2", "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --wiring omega"},
      // The crossbar with virtual output queues and its scheduler; the
      // traffics of the scheduling papers.
      {"fabric", "crossbar-voq",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq"},
      {"scheduler", "pim",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler pim"},
      {"iterations", "log",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler pim "
       "--iterations log"},
      {"speedup", "2",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler pim "
       "--iterations log --speedup 2"},
      {"traffic", "bursty",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler pim "
       "--iterations log --speedup 2 --traffic bursty:8"},
      {"burst", "16",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler pim "
       "--iterations log --speedup 2 --traffic bursty:16"},
      {"scheduler", "mwm",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler mwm "
       "--speedup 2 --traffic bursty:16"},
      {"traffic", "unbalanced",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --fabric crossbar-voq --scheduler mwm "
       "--speedup 2 --traffic unbalanced:0.5"},
      {"fabric", "banyan",
       "--stages 3,4 --sweep 0.1:0.9:0.05 --cycles 4000 --traffic unbalanced:0.5"},
  };
  std::string arguments = "--stages 3 --sweep 0.1:1:0.1";
  for (const auto& step : steps) {
    // The text written is fed back, not the text expected, so one wrong step can show up as
    // failures in several later rows; the first one reported is the one to look at.
    arguments = WriteStudyForm(arguments, step.key, step.value);
    EXPECT_EQ(arguments, step.arguments) << step.key << "=" << step.value;
    // Each intermediate text goes through the tool's own parser as well, so a form that writes and
    // reads its own dialect consistently still fails if banyan-load would refuse it.
    const ParseResult parsed = Parse(arguments);
    EXPECT_TRUE(parsed.Options.has_value()) << arguments << ": " << parsed.Error;
    const Form form = ReadStudyForm(arguments);
    EXPECT_TRUE(form.Whole) << arguments;
    // Compares the single field with the value set, even where the argument packs several
    // together: after "hotout" is set to 5, the 5 has to be picked out of hotspot:0.25@5.
    EXPECT_EQ(ValueOf(form, step.key), step.value) << arguments;
  }
}

// What the fabric chosen does not take is closed; an argument the form
// does not show is kept as it stands when the form writes.
TEST(StudyFormTest, ClosesWhatTheFabricDoesNotTakeAndKeepsWhatItDoesNotShow) {
  // The flags are filled by position in the order declared, so a change to that order has to be
  // made in every row too. In each row exactly one of stages and clos is true, since a fabric's
  // size is given by one or the other.
  const struct {
    const char* fabric;
    bool radix, wiring, buffer, stages, clos, priority;
  } fabrics[] = {{"banyan", true, true, true, true, false, true},
                 {"crossbar", false, false, false, true, false, true},
                 {"crossbar-input", false, false, true, true, false, true},
                 {"crossbar-output", false, false, false, true, false, false},
                 {"batcher-banyan", true, false, true, true, false, true},
                 {"crossbar-voq", false, false, true, true, false, false},
                 {"benes", false, false, true, true, false, true},
                 {"clos", false, false, true, false, true, true}};
  for (const auto& f : fabrics) {
    // Only the fabric is named, so the traffic stays at its default, uniform; the check on "hot"
    // below depends on that.
    const Form form = ReadStudyForm(std::string("--fabric ") + f.fabric);
    EXPECT_EQ(EnabledOf(form, "radix"), f.radix) << f.fabric;
    EXPECT_EQ(EnabledOf(form, "wiring"), f.wiring) << f.fabric;
    EXPECT_EQ(EnabledOf(form, "buffer"), f.buffer) << f.fabric;
    EXPECT_EQ(EnabledOf(form, "stages"), f.stages) << f.fabric;
    EXPECT_EQ(EnabledOf(form, "priority"), f.priority) << f.fabric;
    EXPECT_EQ(EnabledOf(form, "clos"), f.clos) << f.fabric;
    EXPECT_FALSE(EnabledOf(form, "hot")) << "uniform traffic has no hot output";
  }
  // The Clos network's shape takes the stages' place, and goes with it.
  EXPECT_EQ(WriteStudyForm("--stages 4", "fabric", "clos"), "--fabric clos");
  // The shape needs the fabric chosen first: it is added behind --fabric clos, which stays.
  EXPECT_EQ(WriteStudyForm("--fabric clos", "clos", "7,4,4"), "--fabric clos --clos 7,4,4");
  // Leaving the Clos network must drop --clos along with it, and no --stages comes back: the 4
  // given before the first switch is not remembered.
  EXPECT_EQ(WriteStudyForm("--fabric clos --clos 7,4,4", "fabric", "benes"), "--fabric benes");
  const std::string expert = "--engine reference --stages 4 --warmup 500";
  // Whole turns false when the arguments hold something the form has no field for. The fields it
  // does have are still read, as the stages are on the next line.
  EXPECT_FALSE(ReadStudyForm(expert).Whole);
  EXPECT_EQ(ValueOf(ReadStudyForm(expert), "stages"), "4");
  // The new value goes in where the old one stood, and the arguments on both sides keep their
  // order and their text.
  EXPECT_EQ(WriteStudyForm(expert, "stages", "5"), "--engine reference --stages 5 --warmup 500");
  // The option is given in both spellings, with "=" and as two words. Both must go: if one were
  // left, the text would still ask for 6 or 7 stages instead of the default 3.
  EXPECT_EQ(WriteStudyForm("--stages=6 --stages 7", "stages", "3"), "")
      << "the default, named twice, is left out";
}

// Every refusal of banyan-load's is said in Russian: the option at fault
// with what was given, and what it takes.
TEST(StudyFormTest, EveryRefusalIsSaidInRussianWithTheOptionAndWhatWasGiven) {
  // Where a row holds two options, the refusal has to name the one at fault, wherever it stands:
  // "--radix 4 --stages 11" blames the stages, the second, while "--engine fast --fabric crossbar"
  // blames the engine, the first. An option with its value missing, the bare "--stages", is quoted
  // without one.
  const struct {
    const char* arguments;
    // Only this much is compared, so the wording that follows the prefix may change without
    // touching the table.
    const char* said;  // the Russian's beginning
  } cases[] = {
      {"--radix 3", "Аргумент «--radix 3» не подходит: элементы: 2, 4 или 8"},
      {"--stages 99", "Аргумент «--stages 99» не подходит: ступеней:"},
      {"--radix 4 --stages 11", "Аргумент «--stages 11» не подходит: ступеней:"},
      {"--stages", "Аргумент «--stages» не подходит: ступеней:"},
      {"--fabric foo", "Аргумент «--fabric foo» не подходит: тип сети:"},
      {"--fabric crossbar --wiring omega", "Аргумент «--wiring omega» не подходит: соединения:"},
      {"--fabric crossbar --buffer 4", "Аргумент «--buffer 4» не подходит: буфер:"},
      {"--buffer 999", "Аргумент «--buffer 999» не подходит: буфер:"},
      {"--priority first", "Аргумент «--priority first» не подходит: приоритет:"},
      {"--load 2", "Аргумент «--load 2» не подходит: нагрузка:"},
      {"--sweep 1:0:0.1", "Аргумент «--sweep 1:0:0.1» не подходит: нагрузки:"},
      {"--sweep 0:1:0", "Аргумент «--sweep 0:1:0» не подходит: нагрузки:"},
      {"--traffic hotspot:2", "Аргумент «--traffic hotspot:2» не подходит: адреса:"},
      {"--traffic hotspot:0.1@99", "Аргумент «--traffic hotspot:0.1@99» не подходит: адреса:"},
      {"--traffic bursty", "Аргумент «--traffic bursty» не подходит: адреса:"},
      {"--traffic unbalanced:2", "Аргумент «--traffic unbalanced:2» не подходит: адреса:"},
      {"--engine fast --fabric crossbar", "Аргумент «--engine fast» не подходит: движок:"},
      {"--cycles 0", "Аргумент «--cycles 0» не подходит: циклов на точку:"},
      {"--cycles 20 --stages 3", "Аргумент «--cycles 20» не подходит: циклов на точку:"},
      {"--warmup soon", "Аргумент «--warmup soon» не подходит: разогрев:"},
      {"--seed -1", "Аргумент «--seed -1» не подходит: зерно:"},
      {"--threads 0", "Аргумент «--threads 0» не подходит: потоков:"},
      {"--lang de", "Аргумент «--lang de» не подходит: язык графиков:"},
      {"--scheduler islip", "Аргумент «--scheduler islip» не подходит: планировщик:"},
      {"--fabric crossbar-voq --scheduler lqf",
       "Аргумент «--scheduler lqf» не подходит: планировщик:"},
      {"--fabric crossbar-voq --scheduler mwm --stages 6",
       "Аргумент «--scheduler mwm» не подходит: планировщик:"},
      {"--fabric crossbar-voq --iterations 0", "Аргумент «--iterations 0» не подходит: итераций"},
      {"--fabric crossbar-voq --speedup 9", "Аргумент «--speedup 9» не подходит: ускорение:"},
      {"--traffic bursty:0.5", "Аргумент «--traffic bursty:0.5» не подходит: адреса:"},
      {"--fabric clos --clos 5,3,3", "Аргумент «--clos 5,3,3» не подходит: сеть Клоза m,n,r:"},
      {"--fabric clos --clos 3,2,4 --stages 4", "Аргумент «--stages 4» не подходит: ступеней:"},
      {"--frob 3", "banyan-load не знает аргумента «--frob»."},
  };
  for (const auto& c : cases) {
    const ParseResult parsed = Parse(c.arguments);
    // Stops the whole test, not just this row: arguments that were accepted leave no refusal to
    // put into Russian.
    ASSERT_FALSE(parsed.Options.has_value()) << c.arguments;
    // Takes the arguments as well as the parser's message, and the result must quote the option
    // with its value as it was given.
    const std::string said = RussianRefusal(c.arguments, parsed.Error);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test: the result is 0 or npos. The failure message shows both the parser's text
    // and the Russian one.
    EXPECT_EQ(said.rfind(c.said, 0), 0U) << c.arguments << "\n  " << parsed.Error << "\n  " << said;
  }
}

}  // namespace
}  // namespace banyan::lab
