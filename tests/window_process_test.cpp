// The windows' programs run as separate processes with no display at all:
// they answer --version and --help, refuse what they do not know, and say
// why they cannot open a window.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

using banyan::testing_support::ProcessResult;

struct Program {
  const char* name;
  const char* path;
};
const Program kPrograms[] = {{"banyan", BANYAN_PATH}, {"banyan-lab", BANYAN_LAB_PATH}};

// No display of either kind, and no platform chosen for Qt.
ProcessResult RunWithoutDisplay(const Program& program, const std::vector<std::string>& args) {
  std::vector<std::string> command = {"-u", "DISPLAY",         "-u",        "WAYLAND_DISPLAY",
                                      "-u", "QT_QPA_PLATFORM", program.path};
  command.insert(command.end(), args.begin(), args.end());
  return banyan::testing_support::RunProcess("/usr/bin/env", command);
}

TEST(WindowProcessTest, WithNoDisplayItSaysSoAndFails) {
  for (const Program& program : kPrograms) {
    const ProcessResult r = RunWithoutDisplay(program, {});
    EXPECT_EQ(r.exitCode, 1) << program.name;
    EXPECT_EQ(r.out, "") << program.name;
    const std::string start = std::string(program.name) + ": no display to open the window on";
    EXPECT_EQ(r.err.rfind(start, 0), 0U) << r.err;
  }
}

TEST(WindowProcessTest, VersionAndHelpNeedNoDisplay) {
  for (const Program& program : kPrograms) {
    const ProcessResult version = RunWithoutDisplay(program, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string(program.name) + " " + BANYAN_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    const ProcessResult help = RunWithoutDisplay(program, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + program.name, 0), 0U) << help.out;
    EXPECT_EQ(help.err, "");
  }
  // The designed window's help points at every other program of the package.
  const ProcessResult help = RunWithoutDisplay(kPrograms[0], {"--help"});
  for (const char* other : {"banyan-trace", "banyan-load", "banyan-lab"}) {
    EXPECT_NE(help.out.find(std::string(other) + " "), std::string::npos) << other << help.out;
  }
}

// Unknown options and operands are one line and status 2, before any window
// opens, with a display and without; Qt's own options pass.
TEST(WindowProcessTest, UnknownOptionsAndOperandsAreRefused) {
  for (const Program& program : kPrograms) {
    for (const bool display : {false, true}) {
      for (const std::vector<std::string>& args :
           {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"extra"},
            std::vector<std::string>{"-style", "fusion", "--bogus"}}) {
        std::vector<std::string> command = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
        if (display) command.emplace_back("QT_QPA_PLATFORM=offscreen");
        command.emplace_back(program.path);
        command.insert(command.end(), args.begin(), args.end());
        const ProcessResult r = banyan::testing_support::RunProcess("/usr/bin/env", command);
        EXPECT_EQ(r.exitCode, 2) << program.name << " " << args.back();
        EXPECT_EQ(r.out, "");
        // The lab takes an operand as its scenario file.
        const bool file = std::string(program.name) == "banyan-lab" && args.back() == "extra";
        EXPECT_EQ(r.err, std::string(program.name) +
                             (file ? ": extra: cannot be read\n"
                                   : ": unknown option '" + args.back() + "' (see --help)\n"));
      }
    }
    const ProcessResult qt = RunWithoutDisplay(program, {"-platform", "offscreen", "--version"});
    EXPECT_EQ(qt.exitCode, 0) << qt.err;
  }
}

// The lab's settings on its command line are checked before any window, and
// a wrong one is one line and status 2, as banyan-load gives it.
TEST(WindowProcessTest, TheLabsSettingsAreCheckedAsBanyanLoadChecksThem) {
  const Program lab = kPrograms[1];
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--stages", "9"},
       "--stages: expected a number of stages from 1 to 6 (2x2 to 64x64), got '9'"},
      {{"--load=1.5"}, "--load: expected a number in 0..1, got '1.5'"},
      {{"--traffic", "hotspot:x"},
       "--traffic: the hotspot fraction must be a number in 0..1, got 'x'"},
      {{"--seed"}, "--seed: a value is needed"},
      {{"--stages", "3", "--stages", "4"}, "--stages: given twice"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = RunWithoutDisplay(lab, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.front();
    EXPECT_EQ(r.err, std::string("banyan-lab: ") + c.error + "\n");
  }
  // Right ones pass to the window, which then finds no display.
  const ProcessResult right =
      RunWithoutDisplay(lab, {"--stages", "4", "--buffer", "none", "--load", "1", "--seed", "7"});
  EXPECT_EQ(right.exitCode, 1) << right.err;
}

// With --save-picture the lab needs no display: it runs the cycles, writes
// the network's picture and exits 0. The PNG has twice the pixels of the
// picture's 1600 x 900, the SVG names the elements as the log does, and
// the cycles run show in the picture.
TEST(WindowProcessTest, TheLabSavesItsPictureWithoutADisplay) {
  const Program lab = kPrograms[1];
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("banyan_picture_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto save = [&](const std::string& name, const char* cycles,
                        std::vector<std::string> toolkit = {}) {
    const std::string path = (folder / name).string();
    std::vector<std::string> args = std::move(toolkit);
    for (const char* own :
         {"--stages", "4", "--load", "0.7", "--cycles", cycles, "--save-picture", path.c_str()}) {
      args.emplace_back(own);
    }
    const ProcessResult r = RunWithoutDisplay(lab, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string png = save("net.png", "30");
  ASSERT_GT(png.size(), 24U);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto bigEndian = [&png](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = (value << 8) | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  EXPECT_EQ(bigEndian(16), 3200U) << "width";
  EXPECT_EQ(bigEndian(20), 1800U) << "height";
  const std::string svg = save("net.svg", "30");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("\u041a\u042d84"), std::string::npos) << "the last element, КЭ84";
  EXPECT_NE(svg.find("Сеть 16×16, цикл 30. Тип сети: "), std::string::npos)
      << "a slide says what it shows";
  // The toolkit's options before the lab's own, with a value and without:
  // none takes the next option as its value, nor leaves one as a file.
  for (const std::vector<std::string>& toolkit :
       {std::vector<std::string>{"-reverse"}, {"-platform", "offscreen"}, {"--style=fusion"}}) {
    EXPECT_EQ(save("toolkit.svg", "30", toolkit), svg) << toolkit.front();
  }
  EXPECT_NE(save("idle.png", "0"), png) << "thirty cycles of traffic change the picture";
  const std::string nowhere = (folder / "no" / "such.png").string();
  const ProcessResult unwritable = RunWithoutDisplay(lab, {"--save-picture", nowhere});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err.rfind("banyan-lab: " + nowhere + ": ", 0), 0U) << unwritable.err;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  std::filesystem::remove_all(folder);
}

// A picture is written whole or not at all, and a failure is said with
// status 1: into a full device through a link with a picture's name, and on
// a full disk (a small file system of the test's own, where root can mount
// one), where the picture saved before stays as it was.
TEST(WindowProcessTest, APictureThatCannotBeWrittenWholeIsNotWrittenAndSaysWhy) {
  namespace fs = std::filesystem;
  const Program lab = kPrograms[1];
  char name[] = "/tmp/banyan-full-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path folder = name;
  const auto save = [&](const fs::path& path) {
    return RunWithoutDisplay(
        lab, {"--stages", "6", "--load", "0.9", "--cycles", "20", "--save-picture", path.string()});
  };
  // A device of the test's own where root can make one, never the system's.
  fs::path full = "/dev/full";
  if (::geteuid() == 0 && ::mknod((folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    full = folder / "full";
  }
  fs::create_symlink(full, folder / "slide.svg");
  const ProcessResult device = save(folder / "slide.svg");
  EXPECT_EQ(device.exitCode, 1);
  EXPECT_NE(device.err.find("No space left on device"), std::string::npos) << device.err;
  EXPECT_TRUE(fs::is_symlink(folder / "slide.svg"));
  EXPECT_TRUE(fs::is_character_file(full));
  fs::remove(folder / "slide.svg");
  fs::remove(folder / "full");
  if (::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0) {
    const fs::path saved = folder / "slide.png";
    std::ofstream(saved) << "the slide saved before";
    const ProcessResult onFullDisk = save(saved);
    EXPECT_EQ(onFullDisk.exitCode, 1);
    EXPECT_EQ(
        onFullDisk.err.rfind("banyan-lab: " + saved.string() + ": No space left on device", 0), 0U)
        << onFullDisk.err;
    std::ifstream in(saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the slide saved before");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no part left behind";
    ::umount2(folder.c_str(), MNT_DETACH);
  }
  fs::remove_all(folder);
}

// Started from a bare shell, the window makes a runtime folder of its own
// in $TMPDIR; ended by SIGTERM, SIGINT or SIGHUP it closes as from its menu,
// removes the folder and gives 128 + the signal's number.
TEST(WindowProcessTest, EndingSignalsCloseTheWindowAndRemoveItsFolder) {
  if (std::filesystem::is_directory("/run/user/" + std::to_string(getuid()))) {
    GTEST_SKIP() << "the user's runtime folder exists: the window makes none of its own";
  }
  for (const Program& program : kPrograms) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      const std::filesystem::path temporary =
          std::filesystem::path(::testing::TempDir()) /
          ("banyan_signal_" + std::to_string(getpid()) + "_" + std::to_string(signal));
      std::filesystem::remove_all(temporary);
      std::filesystem::create_directories(temporary);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", temporary.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.path, program.path, static_cast<char*>(nullptr));
        _exit(127);
      }
      // The folder appears once the signals are caught; the test's own time
      // limit bounds the wait.
      while (std::filesystem::is_empty(temporary)) usleep(1000);
      kill(child, signal);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << program.name << " was killed by signal " << signal;
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << program.name;
      EXPECT_TRUE(std::filesystem::is_empty(temporary)) << program.name << " left its folder";
      std::filesystem::remove_all(temporary);
    }
  }
}

}  // namespace
