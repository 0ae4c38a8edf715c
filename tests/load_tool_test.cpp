// banyan-load run as a separate process, as a teacher or a script runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

namespace fs = std::filesystem;
using banyan::testing_support::ProcessResult;

// Hands the arguments to the program as a vector, with no shell between, so commas, colons and
// empty strings arrive as written. Tests that need a redirection, a changed environment, a signal
// or a terminal start the process in another way.
ProcessResult RunLoad(const std::vector<std::string>& args) {
  return banyan::testing_support::RunProcess(BANYAN_LOAD_PATH, args);
}

// A folder of the test's own, removed with it.
class ScratchFolder {
 public:
  // The process id keeps test processes that run side by side apart, and the test's name keeps
  // tests within one process apart. GoogleTest has a current test only while one is running, so a
  // ScratchFolder must be made inside a test body, not as a global.
  ScratchFolder()
      : path_(fs::path(testing::TempDir()) /
              ("banyan_load_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(path_);
  }
  // Removes the folder with all it holds, also when a failed ASSERT returns early from the test.
  // In a loop the folder goes at the end of each pass, so the next pass can use the same name and
  // start empty.
  ~ScratchFolder() { fs::remove_all(path_); }
  // The folder has one owner: a copy's destructor would delete it while the first object was still
  // in use.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Lists the folder's direct entries without descending into subfolders. The order is whatever
  // the file system gives, so a caller expecting more than one name must sort first or compare
  // only the count.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename());
    return names;
  }

 private:
  fs::path path_;
};

// Reads the bytes unchanged, so that a PNG's signature or a CSV's line ends can be compared
// exactly. A file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Splits at every comma and knows nothing of quoting, which is enough for plain names and numbers.
// Row 0 is the header. A final line end adds no row: "a,b\n1,2\n" gives two rows of two cells.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    // getline yields nothing after a trailing comma, so an empty last cell is dropped: "1,2,"
    // gives two cells, not three.
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Help and the version onto a full device are lost, and the exit says so.
TEST(LoadToolTest, HelpOntoAFullDeviceFails) {
  // The options begin with a space because they are pasted straight after the program's path in
  // the shell command below.
  for (const char* asked : {" --help", " --version"}) {
    // The redirections need a shell, hence std::system. It returns a wait status, not an exit
    // code, so WIFEXITED has to hold before WEXITSTATUS means anything.
    const int status =
        std::system((std::string(BANYAN_LOAD_PATH) + asked + " > /dev/full 2> /dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << asked;
    EXPECT_EQ(WEXITSTATUS(status), 1) << asked;
  }
}

// The CSV writes each offered load as it was asked: six decimals where they
// hold it, and a load finer than that in as many digits as it takes rather
// than as 0.000000.
TEST(LoadToolTest, TheCsvWritesEveryLoadAsItWasAsked) {
  ScratchFolder folder;
  const ProcessResult r = RunLoad({"--sweep", "0.0000001:0.0000002:0.0000001", "--cycles", "100",
                                   "--csv", folder.File("tiny.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = CsvRows(ReadFile(folder.File("tiny.csv")));
  // The header and the two loads of the sweep, 1e-7 and 2e-7. Six decimals would print both as the
  // same zero.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1][0], "1e-07");
  EXPECT_EQ(rows[2][0], "2e-07");
  const ProcessResult plain =
      RunLoad({"--load", "0.25", "--cycles", "100", "--csv", folder.File("plain.csv")});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(CsvRows(ReadFile(folder.File("plain.csv")))[1][0], "0.250000");
}

// Patel's recurrence p' = 1 - (1 - p/2)^2 gives the load that survives a stage of unbuffered 2x2
// elements. From a full load of 1 it goes to 0.75, then 0.609, then about 0.517 after the third
// stage, which is the figure expected below.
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
  // The ten named columns come first and the three occupancy columns last. Only a minimum is asked
  // for, so further columns may stand between the two groups without breaking this test.
  ASSERT_GE(rows[0].size(), columns.size() + 3);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 10), columns);
  EXPECT_EQ(rows[0].back(), "occupancy_stage3");
  const double throughput = std::stod(rows[1][1]);
  const double interval = std::stod(rows[1][2]);
  // The tolerance is the run's own confidence interval, read from the throughput_ci95 column,
  // rather than a fixed margin.
  EXPECT_LE(std::abs(throughput - 0.5166), interval) << throughput << " +- " << interval;
  // The occupancy columns hold numbers, the share of a stage's inputs
  // holding a packet; unbuffered, every input of stage 1 is filled by a
  // full load.
  const std::size_t firstOccupancy = rows[0].size() - 3;
  EXPECT_EQ(rows[0][firstOccupancy], "occupancy_stage1");
  EXPECT_EQ(rows[1][firstOccupancy], "1.00000000");
  for (std::size_t s = firstOccupancy + 1; s < rows[1].size(); ++s) {
    const double occupancy = std::stod(rows[1][s]);
    EXPECT_GT(occupancy, 0.3) << rows[0][s];
    EXPECT_LT(occupancy, 1.0) << rows[0][s];
  }
  // Cell 7 is delay_p99. With n = 3 stages the delay is 3 + 1 = 4 cycles for every packet, so the
  // 99th percentile is exactly 4.
  EXPECT_EQ(rows[1][7], "4") << "unbuffered, every packet read out takes n + 1 cycles";
}

// Per engine, under hot-spot traffic.
TEST(LoadToolTest, TheSameSeedGivesTheSameCsvOnOneThreadAndOnEight) {
  for (const bool fast : {false, true}) {
    ScratchFolder folder;
    // The seed's value must stay the last element, because the second seed is set further down by
    // overwriting back(). The sweep covers 0.2, 0.6 and 1, which with the header makes the four
    // rows expected.
    const std::vector<std::string> run = {
        "--stages",   "5",      "--sweep",   "0.2:1:0.4",
        "--cycles",   "4000",   "--traffic", "hotspot:0.2",
        "--priority", "random", "--engine",  fast ? "fast" : "reference",
        "--warmup",   "500",    "--seed",    "9"};
    std::vector<std::string> csv;
    for (const char* threads : {"1", "8"}) {
      // Each thread count works on its own copy, so the shared list still ends in the seed when
      // the loop is over.
      std::vector<std::string> args = run;
      const std::string file = folder.File(std::string("t") + threads + ".csv");
      args.insert(args.end(), {"--threads", threads, "--csv", file});
      const ProcessResult r = RunLoad(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      csv.push_back(ReadFile(file));
    }
    EXPECT_EQ(CsvRows(csv[0]).size(), 4U);
    // Compares whole files byte for byte, so neither the results nor the text around them may
    // depend on the number of threads.
    EXPECT_EQ(csv[0], csv[1]);
    std::vector<std::string> otherSeed = run;
    otherSeed.back() = "10";
    otherSeed.insert(otherSeed.end(), {"--csv", folder.File("s.csv")});
    ASSERT_EQ(RunLoad(otherSeed).exitCode, 0);
    // Shows that the seed reaches the figures. Without this check, output that ignored the seed
    // would pass the comparison above as well.
    EXPECT_NE(ReadFile(folder.File("s.csv")), csv[0]);
    EXPECT_NE(csv[0].find(fast ? ",fast," : ",reference,"), std::string::npos) << csv[0];
  }
}

TEST(LoadToolTest, DrawsTheChartsAsSvgAndPng) {
  ScratchFolder folder;
  const ProcessResult r =
      RunLoad({"--sweep", "0.2:1:0.2", "--cycles", "2000", "--plot", folder.File("load.svg")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string svg = ReadFile(folder.File("load.svg"));
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The other prefix checks here use the same idiom.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // The axes are labelled in Russian, as the window is.
  EXPECT_NE(svg.find("\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB4\xD0\xBB\xD0\xB0\xD0\xB3\xD0\xB0"
                     "\xD0\xB5\xD0\xBC\xD0\xB0\xD1\x8F"),  // "Предлагаемая"
            std::string::npos);
  // A long configuration's title is set smaller rather than cut: nothing
  // is placed left of the page.
  const ProcessResult longTitle =
      RunLoad({"--fabric", "crossbar-voq", "--stages", "4", "--buffer", "8", "--speedup", "2",
               "--load", "0.5", "--cycles", "2000", "--plot", folder.File("voq.svg")});
  ASSERT_EQ(longTitle.exitCode, 0) << longTitle.err;
  const std::string voq = ReadFile(folder.File("voq.svg"));
  EXPECT_NE(voq.find("iSLIP"), std::string::npos) << "the scheduler is named";
  // The pattern is an unscaled transform whose horizontal shift is negative, that is, something
  // drawn to the left of the page's edge.
  EXPECT_EQ(voq.find("matrix(1,0,0,1,-"), std::string::npos) << "something placed off the page";
  const ProcessResult png =
      RunLoad({"--load", "0.5", "--cycles", "100", "--plot", folder.File("load.png")});
  ASSERT_EQ(png.exitCode, 0) << png.err;
  // These eight bytes are the signature that opens every PNG file. They hold no zero byte, so
  // comparing with a plain string literal covers all of them.
  EXPECT_EQ(ReadFile(folder.File("load.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(folder.Names().size(), 3U) << "nothing but the three pictures is left";
}

TEST(LoadToolTest, AFileThatCannotBeWrittenFailsBeforeTheRunAndLeavesNothing) {
  ScratchFolder folder;
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // child process looks at it.
  std::ofstream(folder.File("plain")) << "a file, not a folder";
  for (const char* option : {"--csv", "--plot"}) {
    // The path treats a plain file as a folder, so nothing can be created under it, not even by
    // root. The third character tells the options apart, 'c' for --csv, and picks the ending:
    // --plot must be given .svg or .png, or it would be refused as bad input instead.
    const std::string target = folder.File("plain") + "/out" + (option[2] == 'c' ? ".csv" : ".svg");
    const ProcessResult r = RunLoad({"--load", "0.5", option, target});
    EXPECT_EQ(r.exitCode, 1) << option;
    // Empty standard output shows that the failure came before any result table was printed.
    EXPECT_EQ(r.out, "") << option;
    EXPECT_NE(r.err.find("banyan-load: cannot write " + target), std::string::npos) << r.err;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
}

// The CSV goes where the user meant: through a link to the file it leads
// to, into a private file keeping it private, straight into a device (which
// stays one, and whose failure is said), and with "-" onto standard output
// alone.
TEST(LoadToolTest, TheCsvGoesWhereTheUserMeant) {
  ScratchFolder folder;
  const std::vector<std::string> run = {"--load", "0.5", "--cycles", "100", "--csv"};
  // Appends the path as the value of --csv, which therefore has to stay the last element of the
  // list above.
  const auto with = [&](const std::string& path) {
    std::vector<std::string> args = run;
    args.push_back(path);
    return RunLoad(args);
  };
  std::ofstream(folder.File("target.csv")) << "old\n";
  // The link's target is relative and is resolved from the link's own folder, so it leads to the
  // target.csv beside it.
  fs::create_symlink("target.csv", folder.File("link.csv"));
  // Set after the file is written, since a new file takes its mode from the umask. Only the owner
  // may read and write, so a replacement created with ordinary permissions would show up in the
  // check below.
  fs::permissions(folder.File("target.csv"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(with(folder.File("link.csv")).exitCode, 0);
  // Writing to the link's own name by renaming a new file over it would turn the link into a plain
  // file. This check and the next one together show that the text went through the link.
  EXPECT_TRUE(fs::is_symlink(folder.File("link.csv")));
  EXPECT_EQ(ReadFile(folder.File("target.csv")).rfind("offered_load,throughput", 0), 0U);
  EXPECT_EQ(fs::status(folder.File("target.csv")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const ProcessResult piped = with("-");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("offered_load,throughput", 0), 0U) << "the CSV alone: " << piped.out;
  EXPECT_EQ(CsvRows(piped.out).size(), 2U);

  // A device of the test's own where root can make one, never the system's.
  std::string full = "/dev/full";
  // On Linux, character device 1,7 is the full device, where every write fails with "No space left
  // on device". Making one takes privileges, so mknod is tried only for root, and /dev/full stands
  // in when the condition fails.
  if (geteuid() == 0 && mknod(folder.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    full = folder.File("full");
  }
  const ProcessResult failed = with(full);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("cannot write " + full + ": No space left on device"),
            std::string::npos)
      << failed.err;
  EXPECT_TRUE(fs::is_character_file(full)) << "the device is still a device";
  // Sorted because the folder is listed in no fixed order, while the expected lists are in
  // alphabetical order.
  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  // The device counts among the folder's entries only if it was made there. Any other name would
  // be a leftover of one of the runs.
  const std::vector<std::string> expected =
      full == "/dev/full" ? std::vector<std::string>{"link.csv", "target.csv"}
                          : std::vector<std::string>{"full", "link.csv", "target.csv"};
  EXPECT_EQ(names, expected) << "no part left behind";
}

TEST(LoadToolTest, VersionAndHelp) {
  const ProcessResult version = RunLoad({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the program's name and the space after it are fixed, so a new version number does not
  // break the test.
  EXPECT_EQ(version.out.rfind("banyan-load ", 0), 0U) << version.out;
  const ProcessResult help = RunLoad({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--sweep"), std::string::npos);
  EXPECT_EQ(help.out.find("->"), std::string::npos)
      << "no internal values of choices: " << help.out;
}

// A number given for --buffer has to mean the same as the matching word: 1 is reported as "single"
// and 0 as "no buffer". The size follows from the default of three stages of 2x2 elements, 2^3 = 8
// ports.
TEST(LoadToolTest, ABufferOfOnePacketIsTheSingleBuffer) {
  const ProcessResult one = RunLoad({"--buffer", "1", "--load", "1", "--cycles", "100"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_NE(one.out.find("8x8 banyan network, buffer single"), std::string::npos) << one.out;
  const ProcessResult none = RunLoad({"--buffer", "0", "--load", "1", "--cycles", "100"});
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find("8x8 banyan network, no buffer"), std::string::npos) << none.out;
}

TEST(LoadToolTest, AFolderAsAnOutputFailsBeforeTheRun) {
  ScratchFolder folder;
  // The folder's name ends in .svg so that --plot accepts the ending and fails on opening the
  // target, with status 1, rather than on the argument, with status 2.
  const std::string target = folder.File("charts.svg");
  std::filesystem::create_directory(target);
  for (const char* option : {"--csv", "--plot"}) {
    const ProcessResult r = RunLoad({"--load", "0.5", option, target});
    EXPECT_EQ(r.exitCode, 1) << option;
    EXPECT_EQ(r.out, "") << option << ": the table is not printed before the failure";
    // The whole of standard error is compared, so a second line, a progress bar or a different
    // system error would fail the test.
    EXPECT_EQ(r.err, "banyan-load: cannot write " + target + ": Is a directory\n") << option;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"charts.svg"});
}

// A warm-up too short for a hot output's waits is said, on standard error
// and in the table, and the run still gives its figures.
TEST(LoadToolTest, DelaysThatHaveNotSettledAreMarkedAndWarnedOf) {
  ScratchFolder folder;
  const ProcessResult r =
      RunLoad({"--stages", "4", "--traffic", "hotspot:0.3", "--load", "1", "--cycles", "2000",
               "--warmup", "100", "--csv", folder.File("h.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The warning must be the first thing on standard error. Four stages of 2x2 elements make 2^4 =
  // 16 ports, hence 16x16.
  EXPECT_EQ(r.err.rfind("banyan-load: warning: 16x16 banyan network", 0), 0U) << r.err;
  EXPECT_NE(r.err.find("the network had not settled (after 100 warm-up cycles"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("* not settled"), std::string::npos) << r.out;
  const auto rows = CsvRows(ReadFile(folder.File("h.csv")));
  ASSERT_EQ(rows.size(), 2U);
  // Finds the column by its header name, so the test does not depend on where the column stands.
  const auto settled = std::find(rows[0].begin(), rows[0].end(), "delay_settled") - rows[0].begin();
  EXPECT_EQ(rows[1][static_cast<std::size_t>(settled)], "0");
  // The default warm-up grows until the same delays settle: no warning.
  const ProcessResult automatic =
      RunLoad({"--stages", "4", "--traffic", "hotspot:0.3", "--load", "1", "--cycles", "2000"});
  ASSERT_EQ(automatic.exitCode, 0) << automatic.err;
  EXPECT_EQ(automatic.err, "");
  EXPECT_EQ(automatic.out.find('*'), std::string::npos) << automatic.out;
}

// The charts need Qt, which wants a runtime folder: a shell with none set
// gets no warning, and nothing is left behind in the temporary folder.
TEST(LoadToolTest, ChartsFromABareShellLeaveNoRuntimeFolder) {
  ScratchFolder folder;
  const std::string temporary = folder.File("tmp");
  std::filesystem::create_directory(temporary);
  // env drops XDG_RUNTIME_DIR, sets TMPDIR and then replaces itself with banyan-load, so the exit
  // code and standard error are banyan-load's own.
  const ProcessResult r = banyan::testing_support::RunProcess(
      "/usr/bin/env", {"-u", "XDG_RUNTIME_DIR", "TMPDIR=" + temporary, BANYAN_LOAD_PATH, "--load",
                       "0.5", "--cycles", "100", "--plot", folder.File("load.svg")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // TMPDIR points at a folder made for this test alone, so anything left in it came from this run.
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  EXPECT_TRUE(std::filesystem::exists(folder.File("load.svg")));
}

// Ended by a signal during its run, banyan-load leaves nothing in the folder
// of its files: not the CSV, nor a part of it, nor a runtime folder.
TEST(LoadToolTest, AnEndingSignalLeavesNothingBehind) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ScratchFolder folder;
    const std::string temporary = folder.File("tmp");
    std::filesystem::create_directory(temporary);
    const std::string csv = folder.File("load.csv");
    // The pipe closes as the child's exec succeeds: the signal then finds
    // banyan-load itself at work.
    int execed[2];
    ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(execed[0]);
      unsetenv("XDG_RUNTIME_DIR");
      setenv("TMPDIR", temporary.c_str(), 1);
      // Twelve stages and a thousand million cycles keep the run far from its end when the signal
      // arrives. The list needs a null of pointer type at its end, because a variadic call does
      // not convert a bare 0 to a pointer.
      execl(BANYAN_LOAD_PATH, BANYAN_LOAD_PATH, "--stages", "12", "--cycles", "1000000000",
            "--quiet", "--csv", csv.c_str(), "--plot", folder.File("load.png").c_str(),
            static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit skips the exit handlers and stream buffers copied from
      // the test process, which would otherwise run and be flushed a second time.
      _exit(127);
    }
    // The parent's copy of the write end must go first. While it is open the pipe has a writer,
    // and the read below would wait for ever.
    close(execed[1]);
    char byte = 0;
    // No byte is ever sent: 0 is end of file, which comes when the last write end closes. A failed
    // exec closes it too, but then the child exits with 127 and the check of its status below
    // fails.
    ASSERT_EQ(read(execed[0], &byte, 1), 0);
    close(execed[0]);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child has to die of the signal itself, not exit with a code after catching it, so that a
    // calling shell or script sees it as interrupted. WTERMSIG has a meaning only once WIFSIGNALED
    // holds.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    std::size_t files = 0;
    // Looks at direct entries only. The one expected is the temporary folder, whose own contents
    // were checked just above.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(csv).parent_path())) {
      ++files;
    }
    EXPECT_EQ(files, 1U) << "only the test's own temporary folder";
  }
}

// A memory limit that cannot hold a single network of 2^20 ports is found
// before the run: a message and status 1, not an abort. The network sized
// is the one the engine that runs holds: under 200 MB of address space the
// fast engine's runs, the reference engine's (179 MiB, with its thread's)
// does not fit.
TEST(LoadToolTest, TooLittleMemoryForOneNetworkIsAFailureNotACrash) {
#if defined(BANYAN_SANITIZED)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit";
#endif
  // ulimit -v counts in KiB, so 200000 is about 195 MiB for the whole address space, and the
  // network has to share that with code, libraries and stacks. In bash -c the first argument after
  // the script becomes $0, here the program's path, and the rest become "$@". exec keeps the limit
  // and makes the exit code banyan-load's own.
  const auto underLimit = [](const char* kibibytes, const char* engine) {
    return banyan::testing_support::RunProcess(
        "/bin/bash", {"-c", std::string("ulimit -v ") + kibibytes + R"( && exec "$0" "$@")",
                      BANYAN_LOAD_PATH, "--stages", "20", "--threads", "16", "--load", "1",
                      "--cycles", "210", "--warmup", "30", "--engine", engine, "--quiet"});
  };
  const ProcessResult refused = underLimit("200000", "reference");
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.rfind("banyan-load: not enough memory for a network of 20 stages: it "
                              "needs 179 MiB",
                              0),
            0U)
      << refused.err;
  const ProcessResult ran = underLimit("200000", "fast");
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_NE(ran.out.find("fast engine"), std::string::npos) << ran.out;
}

// The progress bar follows standard error: drawn there when it is a
// terminal, whatever standard output is, and erased when the run ends.
struct TerminalRun {
  std::string terminal;  // what the pseudo-terminal showed
  std::string other;     // the stream that was not the terminal
  // Stays -1 if the terminal or the pipe could not be made, and is also -1 if the program was
  // ended by a signal, so it never looks like success.
  int exitCode = -1;
};

// Runs banyan-load with one stream, STDOUT_FILENO or STDERR_FILENO, on a pseudo-terminal and the
// other on a pipe. The program can then tell the two apart as it would in a user's shell, and both
// texts are returned with the exit code.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, int terminalStream) {
  TerminalRun result;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    dup2(slave, terminalStream);
    dup2(pipeEnds[1], terminalStream == STDERR_FILENO ? STDOUT_FILENO : STDERR_FILENO);
    // After dup2 the streams have descriptors of their own. The originals are closed so that the
    // program does not inherit spare copies, which would hold the terminal and the pipe open
    // beyond its standard streams.
    close(master);
    close(slave);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // execv wants an array of non-const pointers ending in null. The pointers refer to the strings
    // in args, which stay alive in the child until exec replaces it.
    std::vector<char*> argv = {const_cast<char*>(BANYAN_LOAD_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(BANYAN_LOAD_PATH, argv.data());
    _exit(127);
  }
  // The parent must give up its copies of the child's ends before reading, or neither loop below
  // would ever see its stream end.
  close(slave);
  close(pipeEnds[1]);
  // Both streams are read to their ends: the terminal's ends with an error
  // once the child has gone.
  char buffer[4096];
  // The terminal is drained to its end before the pipe is read, so the other stream's text waits
  // in the pipe meanwhile. It has to fit the pipe's buffer, as a short results table does. The
  // condition "> 0" stops on end of file and on an error alike.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    result.terminal.append(buffer, static_cast<std::size_t>(n));
  }
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    result.other.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  close(pipeEnds[0]);
  int status = 0;
  // Called after both streams have ended, so the child is not left blocked on a full terminal
  // while the parent waits for it.
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A run of a few seconds, unbuffered so that twenty warm-up cycles settle
// it and no warning follows the bar: the bar stays away for the first one.
// On the reference engine, which takes those seconds.
const std::vector<std::string> kLongRun = {
    "--stages", "10",       "--threads", "1",        "--load", "1",        "--buffer",
    "none",     "--warmup", "20",        "--cycles", "80000",  "--engine", "reference"};

TEST(LoadToolTest, ProgressIsDrawnOnAStandardErrorTerminalAndErased) {
  const TerminalRun onError = RunOnTerminal(kLongRun, STDERR_FILENO);
  ASSERT_EQ(onError.exitCode, 0) << onError.terminal;
  EXPECT_NE(onError.terminal.find("cycles"), std::string::npos) << onError.terminal;
  EXPECT_NE(onError.terminal.find("s left"), std::string::npos) << onError.terminal;
  // The carriage return goes back to the first column, and the escape sequence ESC [ K clears from
  // there to the end of the line.
  const std::string erase = "\r\033[K";
  // Guards the subtraction below, which is unsigned and would wrap round to a huge position on a
  // shorter text.
  ASSERT_GE(onError.terminal.size(), erase.size());
  EXPECT_EQ(onError.terminal.substr(onError.terminal.size() - erase.size()), erase)
      << "the last thing on the terminal is the bar's erasure";
  // The results still reach standard output while the bar is on the terminal. Ten stages of 2x2
  // elements give 2^10 = 1024 ports.
  EXPECT_NE(onError.other.find("1024x1024 banyan network"), std::string::npos);

  const TerminalRun onOutput = RunOnTerminal(kLongRun, STDOUT_FILENO);
  ASSERT_EQ(onOutput.exitCode, 0) << onOutput.other;
  EXPECT_EQ(onOutput.other, "") << "no bar on a standard error that is not a terminal";
  // A '[' would come from the bar or from an escape sequence such as the erasure, so its absence
  // rules out both on standard output.
  EXPECT_EQ(onOutput.terminal.find('['), std::string::npos) << onOutput.terminal;

  std::vector<std::string> quiet = kLongRun;
  quiet.emplace_back("--quiet");
  EXPECT_EQ(RunOnTerminal(quiet, STDERR_FILENO).terminal, "");
}

struct BadInputCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of
  // letters, digits and underscores only.
  const char* name;
  std::vector<std::string> args;
  std::string message;  // a part of the one-line message
};

// GoogleTest finds this overload through the type's namespace and prints the case's name on
// failure instead of the raw bytes of the struct.
void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.name;
}

class LoadBadInputTest : public testing::TestWithParam<BadInputCase> {};

// Status 2 stands for arguments that are refused, where the tests of unwritable files and of too
// little memory expect 1. The single line end counted below also rules out a usage text after the
// message.
TEST_P(LoadBadInputTest, ExitsTwoWithOneLineAndNoOutput) {
  const ProcessResult r = RunLoad(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("banyan-load: ", 0), 0U) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

// Several values sit just past a limit. 18446744073709551616 is 2^64, one more than an unsigned
// 64-bit seed can hold; radix 8 with 7 stages is 8^7 = 2^21 ports, twice the 2^20 of 20 stages of
// 2x2 elements; a buffer of 65 and 21 stages are refused likewise. "3,21" shows that one bad entry
// refuses a whole list, and "out.svg" against "./out.svg" that file names are compared by the file
// they lead to, not by their spelling. The lambda at the end names each test after its case.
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
        BadInputCase{"StrayArgument", {"extra"}, "extra"},
        BadInputCase{"LoadNaN", {"--load", "nan"}, "--load"},
        BadInputCase{"FastEngineOffCrossbar",
                     {"--engine", "fast", "--fabric", "crossbar"},
                     "2x2 elements only"},
        BadInputCase{"UnknownEngine", {"--engine", "quick"}, "--engine"},
        BadInputCase{"LoadInfinite", {"--load", "inf"}, "--load"},
        BadInputCase{"SweepNaN", {"--sweep", "0:nan:0.1"}, "--sweep"},
        BadInputCase{"HotspotNaN", {"--traffic", "hotspot:nan"}, "hotspot fraction"},
        BadInputCase{"NegativeSeed", {"--seed", "-1"}, "--seed"},
        BadInputCase{"SeedPastSixtyFourBits", {"--seed", "18446744073709551616"}, "--seed"},
        BadInputCase{"BatchesShorterThanTheTransit",
                     {"--stages", "20", "--cycles", "10", "--warmup", "1"},
                     "fewer than the 21 a packet takes through 20 stages"},
        // A crossbar's packet takes one pass and the read-out, whatever the
        // stages that count its ports.
        BadInputCase{"BatchesShorterThanACrossbarsTransit",
                     {"--fabric", "crossbar", "--stages", "6", "--cycles", "10"},
                     "fewer than the 2 a packet takes across --fabric crossbar"},
        BadInputCase{"UnknownWarmup", {"--warmup", "long"}, "--warmup"},
        BadInputCase{"BufferTooDeep", {"--buffer", "65"}, "--buffer"},
        BadInputCase{"RadixThree", {"--radix", "3"}, "--radix: expected 2, 4 or 8"},
        BadInputCase{"TooManyPorts", {"--radix", "8", "--stages", "7"}, "--stages"},
        BadInputCase{"UnknownFabric", {"--fabric", "mesh"}, "--fabric"},
        BadInputCase{"ClosOfThreeByThree", {"--fabric", "clos", "--clos", "5,3,3"}, "--clos"},
        BadInputCase{"WiredCrossbar", {"--fabric", "crossbar", "--wiring", "omega"}, "--wiring"},
        BadInputCase{"InputQueuedCrossbarWiredAsTheDefault",
                     {"--fabric", "crossbar-input", "--wiring", "banyan"},
                     "--wiring"},
        BadInputCase{"BatcherBanyanRewired",
                     {"--fabric", "batcher-banyan", "--wiring", "banyan"},
                     "--wiring"},
        BadInputCase{
            "CrossbarGivenNoBuffer", {"--fabric", "crossbar", "--buffer", "none"}, "--buffer"},
        BadInputCase{"EmptyRadix", {"--radix", ""}, "--radix: expected 2, 4 or 8"},
        BadInputCase{"RadixNotANumber", {"--radix", "abc"}, "--radix: expected 2, 4 or 8"},
        BadInputCase{"RadixWithAFraction", {"--radix", "4.0"}, "--radix: expected 2, 4 or 8"},
        BadInputCase{"BufferedCrossbar", {"--fabric", "crossbar", "--buffer", "4"}, "--buffer"},
        BadInputCase{
            "InputQueuesOfNothing", {"--fabric", "crossbar-input", "--buffer", "none"}, "--buffer"},
        BadInputCase{
            "OutputQueuesBuffered", {"--fabric", "crossbar-output", "--buffer", "2"}, "--buffer"},
        BadInputCase{"FastEngineOffBanyan", {"--engine", "fast", "--radix", "4"}, "--engine"},
        BadInputCase{"FastEngineDeepBuffer", {"--engine", "fast", "--buffer", "4"}, "--engine"},
        BadInputCase{"OneStageListWrong", {"--stages", "3,21"}, "--stages"},
        BadInputCase{"EmptyCsvName", {"--csv", ""}, "--csv: the file name is empty"},
        BadInputCase{"EmptyPlotName", {"--plot", ""}, "--plot: the file name is empty"},
        BadInputCase{"TableAndChartInOneFile",
                     {"--csv", "out.svg", "--plot", "./out.svg"},
                     "--csv and --plot name the same file"},
        BadInputCase{"UnknownLanguage", {"--lang", "de"}, "--lang"}),
    [](const testing::TestParamInfo<BadInputCase>& test) { return test.param.name; });

}  // namespace
