// The fabrics' rules are one table: banyan-load and banyan-lab refuse an
// option a fabric does not take in the same words, and every name reads
// back as the kind it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fabrics/fabric_table.h"
#include "core/lab/lab_options.h"
#include "core/study/load_options.h"

namespace banyan {
namespace {

// Puts the same bad option lists through the load tool's parser and the lab's and demands one
// error text from both, then reads the fabric, wiring, traffic and depth tables back through their
// name lookups. LoadError and LabError cut each parser down to its Error string. The load side
// gets a program name in front and a load at the end; the lab side gets the list as it stands.
std::string LoadError(std::vector<std::string> args) {
  args.insert(args.begin(), "banyan-load");
  args.emplace_back("--load");
  args.emplace_back("0.5");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  // The pointers borrow from args, which must not change again before the parse is done.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return loadtool::ParseLoadOptions(static_cast<int>(argv.size()), argv.data()).Error;
}

std::string LabError(const std::vector<std::string>& args) {
  const auto noFile = [](const std::string&, std::string& why) -> std::optional<std::string> {
    why = "cannot be read";
    return std::nullopt;
  };
  return lab::ParseLabOptions(args, noFile, [](const std::string&) { return false; }).Error;
}

TEST(FabricTableTest, BothCommandLinesRefuseAFabricsOptionInOneWording) {
  const std::vector<std::vector<std::string>> cases = {
      {"--fabric", "crossbar", "--wiring", "omega"},
      {"--fabric", "batcher-banyan", "--wiring", "banyan"},
      {"--fabric", "crossbar", "--buffer", "4"},
      {"--fabric", "crossbar-input", "--buffer", "none"},
      {"--fabric", "crossbar-output", "--buffer", "single"},
      {"--traffic", "hotspot:0.2@x"},
      {"--traffic", "hotspot:1.5"},
      // A value an option does not take, told what it takes in one wording.
      {"--fabric", "mesh"},
      {"--wiring", "benes"},
      {"--priority", "first"},
      {"--fabric", "crossbar-voq", "--scheduler", "lqf"},
      {"--fabric", "crossbar-voq", "--speedup", "9"},
      {"--radix", "3"},
      {"--seed", "-1"},
  };
  for (const auto& args : cases) {
    const std::string load = LoadError(args);
    EXPECT_FALSE(load.empty()) << args[1];
    EXPECT_EQ(LabError(args), load) << args[0] << " " << args[1];
  }
}

// The Clos network's shape is --clos m,n,r, its ports n r from it alone;
// a shape that cannot carry the study's traffic is refused with the reason.
TEST(FabricTableTest, TheClosShapeIsReadWholeAndRefusedWithItsReason) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--fabric", "clos", "--clos", "3,2,4"}, ""},
      {{"--fabric", "clos", "--clos", "7,4,256"}, ""},
      {{"--fabric", "clos"}, ""},
      {{"--fabric", "clos", "--clos", "3,2"}, "--clos: expected m,n,r"},
      {{"--fabric", "clos", "--clos", "3,2,4,5"}, "--clos: expected m,n,r"},
      {{"--fabric", "clos", "--clos", "3,0,4"}, "--clos: expected m,n,r"},
      {{"--fabric", "clos", "--clos", "3,,4"}, "--clos: expected m,n,r"},
      {{"--fabric", "clos", "--clos", "5,3,3"}, "--clos: n and r must be powers of two"},
      {{"--fabric", "clos", "--clos", "1,2,4"}, "--clos: with fewer middle switches than n"},
      {{"--fabric", "clos", "--clos", "1,1,1"}, "--clos: n r must make 2 to 2^20 ports"},
      // --stages alone: the default switches, as many a side as the ports make;
      // with --clos, the two agree or are refused.
      {{"--fabric", "clos", "--stages", "4"}, ""},
      {{"--fabric", "clos", "--clos", "3,2,4", "--stages", "3"}, ""},
      {{"--fabric", "clos", "--clos", "3,2,4", "--stages", "4"},
       "--stages: a Clos network's n r ports come from --clos m,n,r: --clos 3,2,4 makes 8"},
      {{"--fabric", "clos", "--stages", "3,4"}, "--stages: a Clos network is one shape"},
      {{"--fabric", "clos", "--radix", "4"}, "--radix: a Clos network's n r ports come from"},
      {{"--fabric", "benes", "--clos", "3,2,4"}, "--clos: only --fabric clos takes m,n,r"},
      {{"--clos", "3,2,4"}, "--clos: only --fabric clos takes m,n,r; got --fabric banyan"},
  };
  for (const auto& [args, error] : cases) {
    const std::string got = LoadError(args);
    if (error.empty()) {
      EXPECT_EQ(got, "") << args.back();
    } else {
      EXPECT_EQ(got.rfind(error, 0), 0U) << args.back() << ": " << got;
    }
  }
}

TEST(FabricTableTest, EveryNameReadsBackAsItsKind) {
  for (const load::FabricRules& fabric : load::kFabrics) {
    EXPECT_EQ(load::FabricNamed(fabric.Name), fabric.Kind);
    EXPECT_EQ(load::FabricName(fabric.Kind), fabric.Name);
    // A fabric's own depth is one it takes.
    EXPECT_EQ(load::DepthFor(fabric.Kind, fabric.OwnDepth), fabric.OwnDepth) << fabric.Name;
  }
  for (const auto& wiring : load::kWirings) EXPECT_EQ(load::WiringNamed(wiring.Name), wiring.Value);
  for (const auto& traffic : load::kTraffics) {
    EXPECT_EQ(load::TrafficNamed(traffic.Name), traffic.Value);
  }
  for (const int depth : load::kOfferedDepths) {
    EXPECT_EQ(load::DepthNamed(load::DepthName(depth)), depth);
  }
  EXPECT_FALSE(load::DepthNamed("65"));
  EXPECT_FALSE(load::DepthNamed(""));
  EXPECT_FALSE(load::FabricNamed("mesh"));
}

}  // namespace
}  // namespace banyan
