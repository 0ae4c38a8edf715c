// The window's program run as a separate process with no display at all: it
// answers --version and --help, and says why it cannot open its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

using banyan::testing_support::ProcessResult;

// No display of either kind, and no platform chosen for Qt.
ProcessResult RunWithoutDisplay(const std::vector<std::string>& args) {
  std::vector<std::string> command = {"-u", "DISPLAY",         "-u",       "WAYLAND_DISPLAY",
                                      "-u", "QT_QPA_PLATFORM", BANYAN_PATH};
  command.insert(command.end(), args.begin(), args.end());
  return banyan::testing_support::RunProcess("/usr/bin/env", command);
}

TEST(WindowProcessTest, WithNoDisplayItSaysSoAndFails) {
  const ProcessResult r = RunWithoutDisplay({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("banyan: no display to open the window on", 0), 0U) << r.err;
}

TEST(WindowProcessTest, VersionAndHelpNeedNoDisplay) {
  const ProcessResult version = RunWithoutDisplay({"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, std::string("banyan ") + BANYAN_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  const ProcessResult help = RunWithoutDisplay({"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: banyan", 0), 0U) << help.out;
  EXPECT_EQ(help.err, "");
}

}  // namespace
