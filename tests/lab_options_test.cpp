// The lab's command line: a scenario file, then settings named as
// banyan-load names them, each overriding the file's; the toolkit's own
// arguments left for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <map>

#include "core/lab/lab_options.h"

namespace banyan::lab {
namespace {

// Runs ParseLabOptions with no disk and no toolkit: files come from the map, path to text, and the
// last callback answers for the toolkit that "-platform" is an argument of its own. With no map
// given, any scenario path fails to read, so tests of plain settings start from the lab's
// defaults.
ParsedLabOptions Parse(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& files = {}) {
  return ParseLabOptions(
      args,
      [&](const std::string& path, std::string& why) -> std::optional<std::string> {
        // The path is looked up exactly as typed, so a test's key must match its argument letter
        // for letter.
        const auto found = files.find(path);
        if (found == files.end()) {
          // The reason carries no path: the parser puts that in front, which makes "missing.txt:
          // cannot be read" in the table of errors below.
          why = "cannot be read";
          return std::nullopt;
        }
        return found->second;
      },
      [](const std::string& argument) { return argument == "-platform"; });
}

// The file gives stages 4, no buffer, seed 9 and load 0.3; the arguments give load 0.8, the
// traffic and the cycles. What only the file names must survive, and the load, named by both, must
// come from the arguments. The two spellings, "--load 0.8" and "--traffic=hotspot:0.25", are mixed
// on purpose of coverage: both must be read.
TEST(LabOptionsTest, SettingsOverrideTheFileAndTheToolkitKeepsItsOwn) {
  const ParsedLabOptions parsed =
      Parse({"-platform", "xcb", "lecture.txt", "--load", "0.8", "--traffic=hotspot:0.25",
             "--cycles", "40", "--style=fusion"},
            {{"lecture.txt", "view=lab\nstages=4\nbuffer=none\nseed=9\nload=0.3\n"}});
  // An assertion, not an expectation: the lines after it dereference Options, which is empty when
  // parsing fails. The parser's error is printed as the reason.
  ASSERT_TRUE(parsed.Options.has_value()) << parsed.Error;
  const LabScenario& s = parsed.Options->Scenario;
  EXPECT_EQ(s.Settings.Stages, 4);
  // A depth of 0 is how "buffer=none" in the file is held.
  EXPECT_EQ(s.Settings.Depth, 0);
  EXPECT_EQ(s.Settings.Seed, 9U);
  EXPECT_EQ(s.Settings.Load, 0.8) << "the command line overrides the file";
  EXPECT_EQ(s.Settings.Pattern.Kind, load::TrafficKind::Hotspot);
  EXPECT_EQ(s.Settings.Pattern.HotFraction, 0.25);
  EXPECT_EQ(s.Cycle, 40U);
  // The toolkit's arguments keep their order, and "xcb" stays behind "-platform" as its value.
  // Taken for a scenario file instead, it would be a second one beside lecture.txt, and two are
  // refused.
  EXPECT_EQ(parsed.Options->Rest, (std::vector<std::string>{"-platform", "xcb", "--style=fusion"}));
  EXPECT_FALSE(parsed.Options->SavePicture) << "no picture unless asked for";
  // Output 13 needs the 4 stages given here: 2^4 = 16 ports, numbered 0 to 15. With 3 stages the
  // outputs end at 7 and the same argument would be refused, as "hotspot:0.2@8" is in the table of
  // errors.
  const ParsedLabOptions hot = Parse({"--stages", "4", "--traffic", "hotspot:0.3@13"});
  ASSERT_TRUE(hot.Options.has_value()) << hot.Error;
  EXPECT_EQ(hot.Options->Scenario.Settings.Pattern.HotOutput, 13U);
  EXPECT_EQ(hot.Options->Scenario.Settings.Pattern.HotFraction, 0.3);
  const ParsedLabOptions picture = Parse({"--cycles", "5", "--save-picture", "slide.svg"});
  ASSERT_TRUE(picture.Options.has_value()) << picture.Error;
  EXPECT_EQ(picture.Options->SavePicture, "slide.svg");
}

// The textbook's fabrics as banyan-load names them; a fabric with no buffer
// of its own takes none, one with input queues at least one packet.
TEST(LabOptionsTest, FabricsAreNamedAsTheLoadStudyNamesThem) {
  // Each row gives the arguments, then the settings expected of them. What a row does not name is
  // expected at its default: elements of 2x2, banyan wiring, and a depth that depends on the
  // fabric, 1 for the Clos network but 0 for the crossbar and crossbar-output. "--buffer 0" and
  // "--buffer none" both mean depth 0.
  const struct {
    std::vector<std::string> args;
    load::FabricKind fabric;
    // The radix is kept even for a crossbar: "--radix 8 --stages 2" on crossbar-output stays 8,
    // which with 2 stages gives 8^2 = 64 ports, the most the lab draws.
    int radix;
    load::Wiring wiring;
    int depth;
  } cases[] = {
      {{"--radix", "4", "--stages", "3", "--buffer", "16"},
       load::FabricKind::Banyan,
       4,
       load::Wiring::Banyan,
       16},
      {{"--wiring", "omega", "--buffer", "none"},
       load::FabricKind::Banyan,
       2,
       load::Wiring::Omega,
       0},
      {{"--fabric", "crossbar"}, load::FabricKind::Crossbar, 2, load::Wiring::Banyan, 0},
      {{"--fabric=crossbar-input", "--buffer", "3"},
       load::FabricKind::CrossbarInput,
       2,
       load::Wiring::Banyan,
       3},
      {{"--fabric", "crossbar-output", "--radix", "8", "--stages", "2"},
       load::FabricKind::CrossbarOutput,
       8,
       load::Wiring::Banyan,
       0},
      {{"--fabric", "batcher-banyan", "--buffer", "0"},
       load::FabricKind::BatcherBanyan,
       2,
       load::Wiring::Banyan,
       0},
      {{"--fabric", "benes", "--buffer", "none"},
       load::FabricKind::Benes,
       2,
       load::Wiring::Banyan,
       0},
      {{"--fabric", "clos", "--clos", "6,4,4"}, load::FabricKind::Clos, 2, load::Wiring::Banyan, 1},
  };
  for (const auto& c : cases) {
    const ParsedLabOptions parsed = Parse(c.args);
    ASSERT_TRUE(parsed.Options.has_value()) << parsed.Error;
    const LabSettings& s = parsed.Options->Scenario.Settings;
    EXPECT_EQ(s.Fabric, c.fabric) << c.args.front();
    EXPECT_EQ(s.Radix, c.radix) << c.args.front();
    EXPECT_EQ(s.Wires, c.wiring) << c.args.front();
    EXPECT_EQ(s.Depth, c.depth) << c.args.front();
  }
  // The Clos network's shape sets its ports.
  const ParsedLabOptions clos = Parse({"--fabric", "clos", "--clos", "6,4,4"});
  ASSERT_TRUE(clos.Options.has_value());
  // The shape is written m,n,r. Here m = 6 lies between n = 4 and 2n - 1 = 7, so it is accepted,
  // and the ports are n r = 4 * 4 = 16, with no --stages given.
  EXPECT_EQ(Applied(clos.Options->Scenario.Settings).Clos, (load::ClosShape{6, 4, 4}));
  EXPECT_EQ(Ports(clos.Options->Scenario.Settings), 16U);
}

// Messages are compared whole, so rewording one in the parser means changing its row here. An
// error names the argument to change: "--radix 4 --stages 4" makes 4^4 = 256 ports and blames
// --stages, while "--radix 8" alone meets the default 3 stages, 8^3 = 512 ports, and blames
// --radix.
TEST(LabOptionsTest, AWrongArgumentSaysWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    // Several rows sit just past a limit: depth 65 after 64, speedup 9 after 8, hot output 8 of
    // outputs 0 to 7, and a seed one above the largest 64-bit number. For Clos, "15,8,16" has an
    // allowed m = 2 * 8 - 1 but 8 * 16 = 128 ports, while "4,2,4" has only 8 ports but m above 2 *
    // 2 - 1 = 3.
    const char* error;
  } cases[] = {
      {{"--stages", "0"},
       "--stages: expected a number of stages from 1 to 6 (2x2 to 64x64), got '0'"},
      {{"--buffer", "65"},
       "--buffer: expected single (1), none (0) or a FIFO's depth up to 64, got '65'"},
      {{"--radix", "3"}, "--radix: expected 2, 4 or 8 (the elements are k x k), got '3'"},
      {{"--radix", "4", "--stages", "4"},
       "--stages: 4 stages of 4x4 elements make more than 64 ports, the most the lab draws; give "
       "at most 3"},
      {{"--radix", "8"},
       "--radix: 8x8 elements make more than 64 ports in 3 stages, the most the lab draws; give "
       "--stages 2 or fewer"},
      {{"--fabric", "mesh"},
       "--fabric: expected banyan, crossbar, crossbar-input, crossbar-output, batcher-banyan, "
       "crossbar-voq, benes or clos, got 'mesh'"},
      {{"--clos", "3,2,4"}, "--clos: only --fabric clos takes m,n,r; got --fabric banyan"},
      {{"--fabric", "clos", "--clos", "5,3,3"},
       "--clos: n and r must be powers of two, so that its n r ports are 2^k as every fabric's "
       "(got 5,3,3)"},
      {{"--fabric", "clos", "--clos", "15,8,16"},
       "--clos: the lab draws 4 to 64 ports, r >= 2 and n <= m <= 2n - 1, got '15,8,16'"},
      {{"--fabric", "clos", "--clos", "4,2,4"},
       "--clos: the lab draws 4 to 64 ports, r >= 2 and n <= m <= 2n - 1, got '4,2,4'"},
      {{"--fabric", "clos", "--clos", "3,2,4", "--stages", "5"},
       "--stages: a Clos network's n r ports come from --clos m,n,r: --clos 3,2,4 makes 8 "
       "ports, --stages 5 asks 2^5"},
      {{"--scheduler", "pim"},
       "--scheduler: only --fabric crossbar-voq has a scheduler; got --fabric banyan"},
      {{"--fabric", "crossbar-voq", "--scheduler", "lqf"},
       "--scheduler: expected pim, islip, rrm, mwm or wavefront, got 'lqf'"},
      {{"--fabric", "crossbar-voq", "--speedup", "9"},
       "--speedup: expected a whole number from 1 to 8, got '9'"},
      {{"--wiring", "benes"},
       "--wiring: expected banyan, omega, baseline or butterfly, got 'benes'"},
      {{"--fabric", "crossbar", "--wiring", "omega"},
       "--wiring: only a banyan network of elements is wired; --fabric crossbar has no stages to "
       "wire"},
      {{"--fabric", "crossbar", "--buffer", "4"},
       "--buffer: the crossbar has no buffers, its losers are dropped; use --fabric crossbar-input "
       "for a FIFO at each input"},
      {{"--fabric", "crossbar-input", "--buffer", "none"},
       "--buffer: crossbar-input holds a FIFO at each input; give it a depth of 1 or more"},
      {{"--fabric", "crossbar-output", "--buffer", "2"},
       "--buffer: crossbar-output queues every arrival at its output at once, up to 4096 "
       "packets; it takes no --buffer"},
      {{"--priority", "fifo"}, "--priority: expected alternate or random, got 'fifo'"},
      {{"--load", "-0.1"}, "--load: expected a number in 0..1, got '-0.1'"},
      {{"--traffic", "reversal"},
       "--traffic: expected uniform, permutation, hotspot:F[@K], bursty:L, diagonal or "
       "unbalanced:W, got 'reversal'"},
      {{"--traffic", "hotspot:0.2@x"},
       "--traffic: the hot output must be a whole number from 0 up, got 'x'"},
      {{"--stages", "3", "--traffic", "hotspot:0.2@8"},
       "the hot output 8 is not an output of the 8x8 network"},
      {{"--seed", "1e3"},
       "--seed: expected a whole number from 0 to 18446744073709551615, got '1e3'"},
      {{"--seed", "18446744073709551616"},
       "--seed: expected a whole number from 0 to 18446744073709551615, got "
       "'18446744073709551616'"},
      {{"--cycles", "5000000"},
       "--cycles: expected a whole number from 0 to 1000000, got '5000000'"},
      {{"--save-picture", "net.jpg"},
       "--save-picture: the file must end in .png or .svg, got 'net.jpg'"},
      {{"--save-picture", ".png"}, "--save-picture: the file must end in .png or .svg, got '.png'"},
      {{"--save-picture"}, "--save-picture: a value is needed"},
      {{"missing.txt"}, "missing.txt: cannot be read"},
      {{"a.txt", "b.txt"}, "one scenario file at most, got 'a.txt' and 'b.txt'"},
      {{"exercise.txt"}, "exercise.txt: not a scenario of the lab (view=lab)"},
      {{"broken.txt"}, "broken.txt: ключ «color» не знаком виду «lab»."},
  };
  // a.txt and b.txt are both good scenarios, so that only their number is wrong. exercise.txt is
  // of another view, and broken.txt has a key the lab does not know, whose message comes after the
  // path. missing.txt is left out so that reading it fails.
  const std::map<std::string, std::string> files = {{"a.txt", "view=lab"},
                                                    {"b.txt", "view=lab"},
                                                    {"exercise.txt", "view=exercise"},
                                                    {"broken.txt", "view=lab&color=red"}};
  for (const auto& c : cases) {
    const ParsedLabOptions parsed = Parse(c.args, files);
    // A refusal leaves no options at all, not even those read before the wrong argument.
    EXPECT_FALSE(parsed.Options.has_value()) << c.args.front();
    EXPECT_EQ(parsed.Error, c.error);
  }
}

// Only a regular file is a scenario: a FIFO no one writes to is refused at
// once, and so is a folder.
TEST(LabOptionsTest, OnlyARegularFileIsReadAsAScenario) {
  // An array and not a pointer to a literal, since mkdtemp writes the folder's real name over the
  // X's. A fresh folder for each run matters because mkfifo fails on a path that already exists.
  // At the end both files are unlinked before rmdir, which removes only an empty folder.
  char name[] = "/tmp/banyan-scenario-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string folder = name;
  const std::string fifo = folder + "/lecture.txt";
  // The pipe is named like a scenario, so the name cannot be what refuses it. A plain blocking
  // open for reading would wait for a writer that never comes, and the test would hang instead of
  // failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(ReadScenarioFile(fifo, why).has_value());
  EXPECT_EQ(why, "is not a regular file");
  EXPECT_FALSE(ReadScenarioFile(folder, why).has_value());
  EXPECT_EQ(why, "is not a regular file");
  const std::string file = folder + "/scenario.txt";
  { std::ofstream(file) << "view=lab&stages=2"; }
  // The text comes back as it was written, with no newline added. The temporary stream above is
  // destroyed at the end of its statement, so the file is flushed and closed before it is read.
  EXPECT_EQ(ReadScenarioFile(file, why), "view=lab&stages=2");
  ::unlink(fifo.c_str());
  ::unlink(file.c_str());
  ::rmdir(folder.c_str());
}

// A file with a permutation keeps it; a different size on the command line
// drops it, for a permutation is of one size.
TEST(LabOptionsTest, AFilesPermutationIsKeptUnlessTheSizeChanges) {
  // Two stages of 2x2 elements make 4 ports, the size of the permutation 3,2,1,0.
  const std::map<std::string, std::string> files = {
      {"p.txt", "view=lab&stages=2&load=0&permutation=3,2,1,0&cycle=3"}};
  // The seed is overridden but the size is not, so the permutation stays.
  const ParsedLabOptions kept = Parse({"p.txt", "--seed", "4"}, files);
  ASSERT_TRUE(kept.Options.has_value()) << kept.Error;
  EXPECT_EQ(kept.Options->Scenario.Placed, (Permutation{3, 2, 1, 0}));
  // Three stages make 8 ports, for which a list of four outputs is no permutation. It is dropped
  // without an error, and the rest of the command line still parses.
  const ParsedLabOptions dropped = Parse({"p.txt", "--stages", "3"}, files);
  ASSERT_TRUE(dropped.Options.has_value()) << dropped.Error;
  EXPECT_FALSE(dropped.Options->Scenario.Placed.has_value());
}

}  // namespace
}  // namespace banyan::lab
