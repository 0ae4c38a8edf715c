// banyan-trace run as a separate process, as a script would run it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

using banyan::testing_support::ProcessResult;

// Each element stands for one argument, spaces included; the test with " 3 " inside a field relies
// on that.
ProcessResult RunTrace(const std::vector<std::string>& args) {
  return banyan::testing_support::RunProcess(BANYAN_TRACE_PATH, args);
}

// Keeps the empty lines that divide the cycles but drops the newlines themselves: "a\n\nb\n" gives
// three elements, and so does the same text without its last newline. A test that cares about the
// final newline has to look at the raw output.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TraceToolTest, DefaultRunPrintsTheInitialExample) {
  const ProcessResult r = RunTrace({});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Two start lines, then four cycles of an empty line and two messages each, 14 lines in all. A
  // packet is three address bits and eight of information: 00100001011 is 001, output 1, with
  // 00001011, which is 11; 10100001000 is 101, output 5, with 8.
  const std::vector<std::string> expected = {"НАЧАЛО РАБОТЫ",
                                             "Пакеты поданы на входы",
                                             "",
                                             "КЭ11: передан пакет с 1 входа на 0 выход",
                                             "КЭ21: передан пакет с 0 входа на 1 выход",
                                             "",
                                             "КЭ12: передан пакет с 0 входа на 0 выход",
                                             "КЭ22: передан пакет с 1 входа на 0 выход",
                                             "",
                                             "КЭ13: передан пакет с 0 входа на 1 выход",
                                             "КЭ33: передан пакет с 0 входа на 1 выход",
                                             "",
                                             "КЭ13: пакет [00100001011] считан с выхода 1.",
                                             "КЭ33: пакет [10100001000] считан с выхода 5."};
  EXPECT_EQ(SplitLines(r.out), expected);
  EXPECT_EQ(r.out.back(), '\n');
}

TEST(TraceToolTest, FieldsAreTakenAsTypedIntoTheWindow) {
  // Input 6, output " 3 ", information "7,5": only the first two commas split.
  const ProcessResult r = RunTrace({"--a", "6, 3 ,7,5", "--b=-,,", "--cycles", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  // One cycle gives the two start lines, an empty line and one message, as B has no input and
  // places nothing. The assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "");
  // "7,5" is no number, so A is "011????????"; alone at [4,1].In0 with a '0'
  // it goes straight.
  EXPECT_EQ(lines[3], "КЭ41: передан пакет с 0 входа на 0 выход");
}

// Both packets ask for output 3, so they cannot both be read out in the same cycle. No cycle count
// is given: the run has to stop by itself.
TEST(TraceToolTest, ConflictRunEndsWhenTheNetworkIsEmpty) {
  const ProcessResult r = RunTrace({"--a", "0,3,1", "--b", "4,3,2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  // Each cycle is an empty line and two messages, less one in the last: 2 + 15 - 1 = 16, against
  // 14 for a run with no clash.
  ASSERT_EQ(lines.size(), 2u + 5u * 3u - 1u);  // five cycles, the last with one read-out
  // The information bits 00000010 are 2, which is B's, so B is the packet that was held back.
  EXPECT_EQ(lines.back(), "КЭ23: пакет [01100000010] считан с выхода 3.");
}

TEST(TraceToolTest, InputsZeroAndSevenAreTheNetworksEnds) {
  // A from input 0 to output 7, B from input 7 to output 0: no element is
  // shared, and both are read out in cycle 4, output 0 first.
  const ProcessResult r = RunTrace({"--a", "0,7,1", "--b", "7,0,2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 14U);
  EXPECT_EQ(lines[12], "КЭ13: пакет [00000000010] считан с выхода 0.");
  EXPECT_EQ(lines[13], "КЭ43: пакет [11100000001] считан с выхода 7.");
}

TEST(TraceToolTest, ARunWithNoPacketPrintsItsStartLinesAndOneEmptyCycle) {
  // Two packets with no input place nothing; that is no clash of inputs.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--a", "-,1,1", "--b", "-,2,2"},
        std::vector<std::string>{"--a", "-,1,1", "--b=-,1,1"}}) {
    const ProcessResult r = RunTrace(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The third newline is the empty cycle's dividing line with no message after it; a run of zero
    // cycles, tested below, lacks it.
    EXPECT_EQ(r.out, "НАЧАЛО РАБОТЫ\nПакеты поданы на входы\n\n");
  }
}

TEST(TraceToolTest, ZeroCyclesPrintsOnlyTheStartLines) {
  const ProcessResult r = RunTrace({"--cycles", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out),
            (std::vector<std::string>{"НАЧАЛО РАБОТЫ", "Пакеты поданы на входы"}));
}

TEST(TraceToolTest, VersionNamesTheProgramAndItsVersion) {
  const ProcessResult r = RunTrace({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  // BANYAN_VERSION must be a quoted string literal, as it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(r.out, "banyan-trace " BANYAN_VERSION "\n");
}

TEST(TraceToolTest, HelpPrintsUsage) {
  const ProcessResult r = RunTrace({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  // Only the beginning is held, so the list of options can grow freely.
  EXPECT_EQ(r.out.rfind("Usage: banyan-trace", 0), 0u) << r.out;
}

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores, or GoogleTest rejects it.
struct BadInputCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // a part of the one-line message
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.name;
}

class TraceBadInputTest : public testing::TestWithParam<BadInputCase> {};

// The checks after the run do not stop the test, so a bad case shows all its differences at once.
// Exactly one newline is allowed on the error stream, which rules out a usage text printed after
// the message.
TEST_P(TraceBadInputTest, ExitsTwoWithAMessageAndNoOutput) {
  const ProcessResult r = RunTrace(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("banyan-trace: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

// SameAsDefaultB gives only A, and clashes because the B used by default enters at input 2.
// InputNegative shows that "-1" is refused although "-" alone means no input. CyclesTooLarge has
// 23 digits, more than a 64-bit integer holds, while 1001 is the first count past the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceBadInputTest,
    testing::Values(
        BadInputCase{"SameInput", {"--a", "3,1,1", "--b", "3,2,2"}, "same input 3"},
        BadInputCase{"SameAsDefaultB", {"--a", "2,1,1"}, "same input 2"},
        BadInputCase{"InputTooLarge", {"--a", "8,1,1"}, "input must be 0-7 or -, got '8'"},
        BadInputCase{"InputNegative", {"--b", "-1,1,1"}, "got '-1'"},
        BadInputCase{"InputNotANumber", {"--b", "x,1,1"}, "got 'x'"},
        BadInputCase{"MissingFields", {"--a", "1,1"}, "expected IN,OUT,INFO"},
        BadInputCase{"NegativeCycles", {"--cycles", "-1"}, "--cycles: expected a whole number"},
        BadInputCase{"NonNumericCycles", {"--cycles", "many"}, "got 'many'"},
        BadInputCase{"CyclesTooLarge", {"--cycles", "99999999999999999999999"}, "--cycles"},
        BadInputCase{"CyclesPastTheExercise",
                     {"--cycles", "1001"},
                     "--cycles: expected a whole number from 0 to 1000"},
        BadInputCase{"MissingValue", {"--cycles"}, "--cycles needs a value"},
        BadInputCase{"UnknownOption", {"--c", "1"}, "unknown option '--c'"},
        BadInputCase{"StrayArgument", {"extra"}, "unknown option 'extra'"}),
    [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

}  // namespace
