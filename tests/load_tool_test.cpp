// banyan-load run as a separate process, as a teacher or a script runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

namespace fs = std::filesystem;
using banyan::testing_support::ProcessResult;

ProcessResult RunLoad(const std::vector<std::string>& args) {
  return banyan::testing_support::RunProcess(BANYAN_LOAD_PATH, args);
}

// A folder of the test's own, removed with it.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::path(testing::TempDir()) /
              ("banyan_load_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename());
    return names;
  }

 private:
  fs::path path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

TEST(LoadToolTest, UnbufferedEightByEightAtFullLoadCarriesPatelsThroughput) {
  ScratchFolder folder;
  const ProcessResult r =
      RunLoad({"--stages", "3", "--buffer", "none", "--load", "1", "--csv", folder.File("r.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
  EXPECT_NE(r.out.find("8x8 banyan network, no buffer"), std::string::npos) << r.out;
  const auto rows = CsvRows(ReadFile(folder.File("r.csv")));
  ASSERT_EQ(rows.size(), 2U);
  const std::vector<std::string> columns = {
      "offered_load", "throughput", "throughput_ci95", "refused",          "dropped",
      "delay_mean",   "delay_ci95", "delay_p99",       "patel_unbuffered", "crossbar"};
  ASSERT_GE(rows[0].size(), columns.size() + 3);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 10), columns);
  EXPECT_EQ(rows[0].back(), "occupancy_stage3");
  const double throughput = std::stod(rows[1][1]);
  const double interval = std::stod(rows[1][2]);
  EXPECT_LE(std::abs(throughput - 0.5166), interval) << throughput << " +- " << interval;
  EXPECT_EQ(rows[1][7], "4") << "unbuffered, every packet read out takes n + 1 cycles";
}

TEST(LoadToolTest, TheSameSeedGivesTheSameCsvOnOneThreadAndOnEight) {
  ScratchFolder folder;
  const std::vector<std::string> run = {"--stages",   "5",      "--sweep",   "0.2:1:0.4",
                                        "--cycles",   "4000",   "--traffic", "hotspot:0.2",
                                        "--priority", "random", "--seed",    "9"};
  std::vector<std::string> csv;
  for (const char* threads : {"1", "8"}) {
    std::vector<std::string> args = run;
    const std::string file = folder.File(std::string("t") + threads + ".csv");
    args.insert(args.end(), {"--threads", threads, "--csv", file});
    const ProcessResult r = RunLoad(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    csv.push_back(ReadFile(file));
  }
  EXPECT_EQ(CsvRows(csv[0]).size(), 4U);
  EXPECT_EQ(csv[0], csv[1]);
  std::vector<std::string> otherSeed = run;
  otherSeed.back() = "10";
  otherSeed.insert(otherSeed.end(), {"--csv", folder.File("s.csv")});
  ASSERT_EQ(RunLoad(otherSeed).exitCode, 0);
  EXPECT_NE(ReadFile(folder.File("s.csv")), csv[0]);
}

TEST(LoadToolTest, DrawsTheChartsAsSvgAndPng) {
  ScratchFolder folder;
  const ProcessResult r =
      RunLoad({"--sweep", "0.2:1:0.2", "--cycles", "2000", "--plot", folder.File("load.svg")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string svg = ReadFile(folder.File("load.svg"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // The axes are labelled in Russian, as the window is.
  EXPECT_NE(svg.find("\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB4\xD0\xBB\xD0\xB0\xD0\xB3\xD0\xB0"
                     "\xD0\xB5\xD0\xBC\xD0\xB0\xD1\x8F"),  // "Предлагаемая"
            std::string::npos);
  const ProcessResult png =
      RunLoad({"--load", "0.5", "--cycles", "100", "--plot", folder.File("load.png")});
  ASSERT_EQ(png.exitCode, 0) << png.err;
  EXPECT_EQ(ReadFile(folder.File("load.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(folder.Names().size(), 2U) << "nothing but the two pictures is left";
}

TEST(LoadToolTest, AFileThatCannotBeWrittenFailsBeforeTheRunAndLeavesNothing) {
  ScratchFolder folder;
  std::ofstream(folder.File("plain")) << "a file, not a folder";
  for (const char* option : {"--csv", "--plot"}) {
    const std::string target = folder.File("plain") + "/out" + (option[2] == 'c' ? ".csv" : ".svg");
    const ProcessResult r = RunLoad({"--load", "0.5", option, target});
    EXPECT_EQ(r.exitCode, 1) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_NE(r.err.find("banyan-load: cannot write " + target), std::string::npos) << r.err;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
}

TEST(LoadToolTest, VersionAndHelp) {
  const ProcessResult version = RunLoad({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("banyan-load ", 0), 0U) << version.out;
  const ProcessResult help = RunLoad({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--sweep"), std::string::npos);
}

struct BadInputCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // a part of the one-line message
};

void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.name;
}

class LoadBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(LoadBadInputTest, ExitsTwoWithOneLineAndNoOutput) {
  const ProcessResult r = RunLoad(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("banyan-load: ", 0), 0U) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBadInputTest,
    testing::Values(
        BadInputCase{"UnknownOption", {"--stage", "3"}, "--stage"},
        BadInputCase{"NoStages", {"--stages", "0"}, "--stages"},
        BadInputCase{"TooManyStages", {"--stages", "21"}, "--stages"},
        BadInputCase{"LoadAboveOne", {"--load", "1.5"}, "--load"},
        BadInputCase{"LoadBelowZero", {"--load", "-0.1"}, "--load"},
        BadInputCase{"LoadNotANumber", {"--load", "half"}, "--load"},
        BadInputCase{"LoadAndSweep", {"--load", "0.5", "--sweep", "0:1:0.5"}, "exclude"},
        BadInputCase{"SweepWithNoPoint", {"--sweep", "0.8:0.2:0.1"}, "no load point"},
        BadInputCase{"SweepZeroStep", {"--sweep", "0:1:0"}, "STEP must be positive"},
        BadInputCase{"SweepOutOfRange", {"--sweep", "0:1.5:0.5"}, "0..1"},
        BadInputCase{"SweepMalformed", {"--sweep", "0.1-0.9"}, "FROM:TO:STEP"},
        BadInputCase{"HotspotAboveOne", {"--traffic", "hotspot:1.5"}, "hotspot fraction"},
        BadInputCase{"UnknownTraffic", {"--traffic", "bursty"}, "--traffic"},
        BadInputCase{"UnknownBuffer", {"--buffer", "double"}, "--buffer"},
        BadInputCase{"UnknownPriority", {"--priority", "fifo"}, "--priority"},
        BadInputCase{"ZeroCycles", {"--cycles", "0"}, "--cycles"},
        BadInputCase{"NegativeCycles", {"--cycles", "-5"}, "--cycles"},
        BadInputCase{"ZeroThreads", {"--threads", "0"}, "--threads"},
        BadInputCase{"PlotOfAnotherKind", {"--plot", "load.jpg"}, "must end in .svg or .png"},
        BadInputCase{"StrayArgument", {"extra"}, "extra"}),
    [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

}  // namespace
