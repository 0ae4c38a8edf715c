// Scenarios: the text a link or a file carries reads back as the state it
// was written from, and a malformed one says what is wrong with it.
#include <gtest/gtest.h>

#include "core/lab/scenario.h"

namespace banyan::lab {
namespace {

TEST(ScenarioTest, EveryViewReadsBackAsItWasWritten) {
  ExerciseScenario exercise;
  exercise.OutputA = " 3 ";
  exercise.InfoA = "$FF";
  exercise.InfoB = "???&x=1%";  // what a person may type, separators and all
  exercise.InputB = "";
  exercise.Cycle = 3;
  LabScenario lab;
  lab.Settings.Stages = 4;
  lab.Settings.Depth = 0;
  lab.Settings.Priority = load::Contention::Random;
  lab.Settings.Load = 0.1 + 0.2;
  lab.Settings.Pattern = {load::TrafficKind::Hotspot, 0.25, 13};
  lab.Settings.Seed = 18446744073709551615U;  // the last seed of banyan-load's
  lab.Placed = Permutation{3, 7, 0, 1, 2, 4, 5, 6, kNoPacket, 8, 9, 10, 11, 12, 13, 14};
  lab.PlacedAt = 7;
  lab.Cycle = 20000;
  LabScenario sorter;  // a fabric of the textbook's, with a deep FIFO
  sorter.Settings.Radix = 4;
  sorter.Settings.Stages = 3;
  sorter.Settings.Fabric = load::FabricKind::BatcherBanyan;
  sorter.Settings.Depth = 16;
  LabScenario butterfly;
  butterfly.Settings.Wires = load::Wiring::Butterfly;
  butterfly.Settings.Depth = 3;
  LabScenario clos;  // a rearrangeable network of its own shape
  clos.Settings.Stages = 4;
  clos.Settings.Fabric = load::FabricKind::Clos;
  clos.Settings.Clos = {5, 4, 4};
  StudyScenario study;
  study.Arguments = "--fabric crossbar-input --stages 6 --load 0.5,0.9 --seed 7";
  for (const Scenario& scenario : {Scenario(exercise), Scenario(lab), Scenario(sorter),
                                   Scenario(butterfly), Scenario(clos), Scenario(study)}) {
    const std::string text = WriteScenario(scenario);
    const ParsedScenario parsed = ParseScenario(text);
    ASSERT_TRUE(parsed.Value.has_value()) << text << ": " << parsed.Problem;
    EXPECT_EQ(WriteScenario(*parsed.Value), text);
    EXPECT_EQ(parsed.Value->index(), scenario.index());
  }
  const auto fabric = ParseScenario(WriteScenario(sorter));
  const LabSettings& f = std::get<LabScenario>(*fabric.Value).Settings;
  EXPECT_EQ(f.Radix, 4);
  EXPECT_EQ(f.Stages, 3);
  EXPECT_EQ(f.Fabric, load::FabricKind::BatcherBanyan);
  EXPECT_EQ(f.Depth, 16);
  EXPECT_EQ(std::get<LabScenario>(*ParseScenario(WriteScenario(butterfly)).Value).Settings.Wires,
            load::Wiring::Butterfly);
  const auto closBack = ParseScenario(WriteScenario(clos));
  EXPECT_EQ(Applied(std::get<LabScenario>(*closBack.Value).Settings).Clos,
            (load::ClosShape{5, 4, 4}));
  const auto back = ParseScenario(WriteScenario(exercise));
  const auto& e = std::get<ExerciseScenario>(*back.Value);
  EXPECT_EQ(e.OutputA, " 3 ");
  EXPECT_EQ(e.InfoB, "???&x=1%");
  EXPECT_EQ(e.InputB, "");
  const ParsedScenario labBack = ParseScenario(WriteScenario(lab));
  const auto& l = std::get<LabScenario>(*labBack.Value);
  EXPECT_EQ(l.Settings.Load, 0.1 + 0.2);
  EXPECT_EQ(l.Settings.Pattern.HotOutput, 13U);
  lab.Settings.Pattern.HotOutput = 0;
  EXPECT_EQ(WriteScenario(lab).find("hotout"), std::string::npos)
      << "a link to output 0 reads as the links made before any other";
  EXPECT_EQ(*l.Placed, *lab.Placed);
  EXPECT_EQ(l.PlacedAt, 7U);
}

TEST(ScenarioTest, ReadsLinesAsWellAsPairsAndKeepsTheDefaults) {
  const ParsedScenario parsed = ParseScenario("view=lab\nstages=2\r\nload=1\n\ncycle=5\n");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  const auto& lab = std::get<LabScenario>(*parsed.Value);
  EXPECT_EQ(lab.Settings.Stages, 2);
  EXPECT_EQ(lab.Settings.Load, 1.0);
  EXPECT_EQ(lab.Cycle, 5U);
  EXPECT_EQ(lab.Settings.Seed, LabSettings{}.Seed);
  EXPECT_EQ(lab.Settings.Pattern.HotFraction, 0.1);
  EXPECT_FALSE(lab.Placed.has_value());
  const auto exercise = ParseScenario("view=exercise");
  ASSERT_TRUE(exercise.Value.has_value());
  EXPECT_FALSE(std::get<ExerciseScenario>(*exercise.Value).Cycle.has_value()) << "not built";
}

TEST(ScenarioTest, AMalformedTextSaysWhatIsWrong) {
  const struct {
    const char* text;
    const char* named;  // a part of the problem that points at the fault
  } cases[] = {
      {"", "view"},
      {"stages=3", "view"},
      {"view=window", "window"},
      {"view=lab&stages=7", "stages"},
      {"view=lab&stages=0", "stages"},
      {"view=lab&load=1.5", "load"},
      {"view=lab&load=nan", "load"},
      {"view=lab&buffer=double", "buffer"},
      {"view=lab&seed=-1", "seed"},
      {"view=lab&cycle=99999999999", "cycle"},
      {"view=lab&stages=2&permutation=0,1,2", "перестановка"},
      {"view=lab&permutation=0,0,1,2,3,4,5,6", "дважды"},
      {"view=lab&colour=red", "colour"},
      {"view=exercise&stages=3", "stages"},
      {"view=exercise&cycle=x", "cycle"},
      {"view=exercise&cycle=1001", "от 0 до 1000"},
      {"view=lab&fabric=crossbar-voq&scheduler=lqf", "scheduler"},
      {"view=lab&fabric=crossbar-voq&speedup=9", "speedup"},
      {"view=lab&fabric=clos&clos_n=3", "clos_n"},
      {"view=lab&fabric=clos&clos_n=2&clos_m=4", "clos_m"},
      {"view=lab&view=exercise", "view"},
      {"view=lab&stages", "stages"},
      {"view=lab&stages=%4", "%4"},
      {"view=lab&stages=%G1", "%G1"},
      {"view=lab&permutation=0,1,2,3,4,5,6,7&placed.at=5&cycle=4", "placed.at"},
      {"view=lab&placed.at=0", "placed.at"},
      {"view=lab&stages=3&hotout=8", "hotout"},
      {"view=lab&hotout=-1", "hotout"},
      // Elements too large for the default stages: the key given is named.
      {"view=lab&radix=8", "radix"},
      {"view=lab&seed=1%002", "нулевой байт"},
  };
  for (const auto& c : cases) {
    const ParsedScenario parsed = ParseScenario(c.text);
    EXPECT_FALSE(parsed.Value.has_value()) << c.text;
    EXPECT_NE(parsed.Problem.find(c.named), std::string::npos) << c.text << ": " << parsed.Problem;
  }
}

// Whatever a file or a link holds, the message about it is one line of
// whole characters: control bytes are shown by their codes, a long value is
// cut between characters, and a zero byte is refused, not a place to stop.
TEST(ScenarioTest, AProblemIsOneLineOfWholeCharacters) {
  const std::string longCyrillic = "view=lab&stages=" + std::string(30, 'x') + "ЖЖЖЖЖЖЖЖЖЖ";
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"view=lab&%0Astages=3", "«%0Astages»"},
      {std::string("view=lab&seed=1") + '\0' + "2", "«seed=1%002»"},
      {"view=lab&colour=\x7F", "«colour»"},
      {longCyrillic, "xxxxЖЖЖЖЖ…»"},
  };
  for (const auto& c : cases) {
    const ParsedScenario parsed = ParseScenario(c.text);
    EXPECT_FALSE(parsed.Value.has_value()) << c.text;
    EXPECT_NE(parsed.Problem.find(c.shown), std::string::npos) << parsed.Problem;
    EXPECT_EQ(parsed.Problem.find_first_of(std::string("\n\r\0", 3)), std::string::npos)
        << parsed.Problem;
  }
}

// The view's colouring by digit travels with the lab's state, and reads back.
TEST(ScenarioTest, TheColouringByDigitTravelsWithTheLab) {
  const ParsedScenario parsed = ParseScenario("view=lab&stages=2&colour=digit");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  const auto& lab = std::get<LabScenario>(*parsed.Value);
  EXPECT_TRUE(lab.ColourByDigit);
  EXPECT_NE(WriteScenario(lab).find("&colour=digit&"), std::string::npos) << WriteScenario(lab);
  LabScenario plain;
  EXPECT_EQ(WriteScenario(plain).find("colour"), std::string::npos)
      << "links made before it read as they did";
}

// A file an editor saved with a byte-order mark reads as one without it.
TEST(ScenarioTest, AByteOrderMarkIsNoPartOfTheText) {
  const ParsedScenario parsed = ParseScenario("\xEF\xBB\xBFview=lab&stages=2");
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  EXPECT_EQ(std::get<LabScenario>(*parsed.Value).Settings.Stages, 2);
}

}  // namespace
}  // namespace banyan::lab
