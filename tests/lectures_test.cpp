// The lecture's ready scenarios: each opens, and each shows what its title
// says, on the lab's own session.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/fabrics/benes.h"
#include "core/fabrics/rearrangeable.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_texts.h"
#include "core/lab/lectures.h"
#include "core/lab/scenario.h"

namespace banyan::lab {
namespace {

LabScenario Lecture(std::size_t index) {
  const ParsedScenario parsed = ParseScenario(kLectures[index].Scenario);
  EXPECT_TRUE(parsed.Value.has_value()) << kLectures[index].Title << ": " << parsed.Problem;
  const auto* lab = parsed.Value ? std::get_if<LabScenario>(&*parsed.Value) : nullptr;
  EXPECT_NE(lab, nullptr) << kLectures[index].Title;
  return lab != nullptr ? *lab : LabScenario{};
}

// The cycles a lecture's permutation takes, placed on the empty network:
// none when some packet is lost or still inside after many cycles.
std::optional<std::uint64_t> PermutationCycles(const LabScenario& lecture) {
  LabSession session(lecture.Settings);
  session.PlacePermutation(*lecture.Placed);
  for (int cycle = 0; cycle < 100 && session.PermutationPending(); ++cycle) session.Step();
  if (session.PermutationResult().Lost > 0) return std::nullopt;
  return session.PermutationCycles();
}

std::size_t Titled(std::string_view start) {
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    if (kLectures[i].Title.rfind(start, 0) == 0) return i;
  }
  ADD_FAILURE() << "no lecture titled " << start;
  return 0;
}

TEST(LecturesTest, EveryLectureOpensAndWritesBackAsItReads) {
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    const LabScenario lecture = Lecture(i);
    EXPECT_EQ(WriteScenario(*ParseScenario(WriteScenario(lecture)).Value), WriteScenario(lecture));
  }
}

// The identity blocks the window's banyan and passes the omega network, and
// the permutation that blocks the banyan passes behind the sorter in the
// one pass of a packet with no wait at all.
TEST(LecturesTest, PermutationsBlockAndPassWhereTheirTitlesSay) {
  const LabScenario banyan = Lecture(Titled("Тождественная"));
  ASSERT_TRUE(banyan.Placed.has_value());
  EXPECT_TRUE(FabricConflict(banyan.Settings, *banyan.Placed).has_value());
  EXPECT_GT(PermutationCycles(banyan).value_or(0), 4U) << "blocked packets wait";

  const LabScenario omega = Lecture(Titled("…и проходит омега"));
  EXPECT_EQ(*omega.Placed, *banyan.Placed);
  EXPECT_FALSE(FabricConflict(omega.Settings, *omega.Placed).has_value());
  EXPECT_EQ(PermutationCycles(omega), 4U) << "three stages and the read-out";

  const LabScenario sorter = Lecture(Titled("Бэтчер"));
  LabSettings plain = sorter.Settings;
  plain.Fabric = load::FabricKind::Banyan;
  EXPECT_TRUE(FabricConflict(plain, *sorter.Placed).has_value()) << "it blocks the banyan";
  EXPECT_EQ(PermutationCycles(sorter), 2U) << "one pass and the read-out";
}

// The rearrangeable networks' lectures: the identity that blocks the
// banyan passes the Beneš network in one pass; the looping algorithm's
// setting shown is the one that routes the lecture's permutation; a
// Clos network carries a permutation every cycle in full, strictly
// non-blocking or rearrangeable as its title says; the Beneš network's
// element count is the one its figures give.
TEST(LecturesTest, TheRearrangeableNetworksDoWhatTheirTitlesSay) {
  const LabScenario benes = Lecture(Titled("Сеть Бенеша пропускает"));
  LabSettings banyan = benes.Settings;
  banyan.Fabric = load::FabricKind::Banyan;
  ASSERT_TRUE(benes.Placed.has_value());
  EXPECT_TRUE(FabricConflict(banyan, *benes.Placed).has_value()) << "it blocks the banyan";
  EXPECT_EQ(PermutationCycles(benes), 2U) << "one pass and the read-out";

  const LabScenario looping = Lecture(Titled("Алгоритм петель"));
  ASSERT_TRUE(looping.Placed.has_value());
  EXPECT_EQ(PermutationText(*looping.Placed), "3 7 0 1 2 4 5 6");
  LabSession session(looping.Settings);
  session.PlacePermutation(*looping.Placed);
  for (std::uint64_t cycle = 0; cycle < looping.Cycle; ++cycle) session.Step();
  const auto& fabric = dynamic_cast<const load::RearrangeableNetwork&>(session.Fabric());
  for (std::uint32_t input = 0; input < 8; ++input) {
    EXPECT_EQ(load::BenesOutput(fabric.Setting(), input), (*looping.Placed)[input]) << input;
  }

  for (const auto& [title, strict] :
       {std::pair{"Клоз C(3, 2, 4)", true}, std::pair{"Клоз C(4, 4, 4)", false}}) {
    const LabScenario clos = Lecture(Titled(title));
    const LabSettings applied = Applied(clos.Settings);
    EXPECT_EQ(applied.Fabric, load::FabricKind::Clos) << title;
    EXPECT_EQ(applied.Clos.StrictlyNonBlocking(), strict) << title;
    EXPECT_TRUE(applied.Clos.Rearrangeable()) << title;
    EXPECT_EQ(applied.Pattern.Kind, load::TrafficKind::Permutation) << title;
    LabSession run(clos.Settings);
    for (int cycle = 0; cycle < 500; ++cycle) run.Step();
    EXPECT_EQ(run.Count().Dropped + run.Count().Refused, 0U) << title;
    EXPECT_NEAR(run.Throughput().Mean, 1.0, 0.01) << title;
  }

  // The exercise opens on the board, every element straight, which is
  // wrong; the algorithm's setting is right.
  LabState exercise;
  exercise.Open(Lecture(Titled("Найдите настройки")));
  ASSERT_NE(exercise.Board(), nullptr);
  EXPECT_EQ(PermutationText(exercise.Board()->Drawn()), "3 7 0 1 2 4 5 6");
  EXPECT_EQ(exercise.CheckBoard().rfind("Не так:", 0), 0U);
  exercise.SolveBoard();
  EXPECT_EQ(exercise.CheckBoard(), texts::kBoardRight);

  const LabScenario large = Lecture(Titled("Сеть Бенеша 64×64"));
  LabSession big(large.Settings);
  const std::vector<std::string> lines = FigureLines(big);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "  элементов 2×2: 352, точек коммутации: 1408 (у коммутатора N×N — 4096)"),
            lines.end());
}

// The figures the lectures measure, each within a few hundredths of the
// theory they are shown against, on the network their titles name and by
// the mechanism the theory is about: packets lost inside an unbuffered
// network, refused at the inputs behind a blocked head, or neither.
TEST(LecturesTest, MeasuredFiguresMeetTheirTheoryByTheirOwnMechanism) {
  enum class Losses { InTheNetwork, AtTheInputs, None };
  const struct {
    std::string_view title;
    double theory;
    int cycles;
    load::FabricKind fabric;
    int radix;
    std::uint32_t ports;
    int stages;
    Losses losses;
  } cases[] = {
      {"Формула Пателя: 8×8", load::PatelThroughput(3, 1.0), 40000, load::FabricKind::Banyan, 2, 8,
       3, Losses::InTheNetwork},
      {"Формула Пателя: 64×64", load::PatelThroughput(6, 1.0), 4000, load::FabricKind::Banyan, 2,
       64, 6, Losses::InTheNetwork},
      {"Элементы 4×4", load::PatelThroughput(3, 1.0, 4), 4000, load::FabricKind::Banyan, 4, 64, 3,
       Losses::InTheNetwork},
      // Large input-queued crossbars saturate at 2 - sqrt 2; 64 ports a
      // little above it.
      {"Блокировка головой", 2 - std::sqrt(2.0) + 0.01, 4000, load::FabricKind::CrossbarInput, 2,
       64, 6, Losses::AtTheInputs},
      {"Очереди на выходах", 0.9, 8000, load::FabricKind::CrossbarOutput, 2, 16, 4, Losses::None},
      // Virtual output queues: iSLIP carries the load; PIM of one iteration
      // matches what an unbuffered crossbar would, with every queue full.
      {"Очереди по выходам на входах и iSLIP", 0.9, 8000, load::FabricKind::CrossbarVoq, 2, 16, 4,
       Losses::None},
      {"PIM за одну итерацию", 1 - std::pow(1 - 1.0 / 32, 32), 8000, load::FabricKind::CrossbarVoq,
       2, 32, 5, Losses::AtTheInputs},
      // The Beneš network routes every winner: it carries the crossbar's.
      {"Сеть Бенеша 64×64", load::CrossbarThroughput(6, 1.0), 4000, load::FabricKind::Benes, 2, 64,
       6, Losses::InTheNetwork},
  };
  for (const auto& c : cases) {
    const LabScenario lecture = Lecture(Titled(c.title));
    const LabSettings& s = lecture.Settings;
    EXPECT_EQ(s.Fabric, c.fabric) << c.title;
    EXPECT_EQ(s.Radix, c.radix) << c.title;
    EXPECT_EQ(s.Stages, c.stages) << c.title;
    EXPECT_EQ(Ports(s), c.ports) << c.title;
    EXPECT_EQ(s.Pattern.Kind, load::TrafficKind::Uniform) << c.title;
    LabSession session(s);
    for (int cycle = 0; cycle < c.cycles; ++cycle) session.Step();
    EXPECT_NEAR(session.Throughput().Mean, c.theory, 0.015) << c.title;
    const load::Counters& counted = session.Count();
    const auto offered = static_cast<double>(counted.Offered);
    switch (c.losses) {
      case Losses::InTheNetwork:
        EXPECT_EQ(s.Depth, 0) << c.title << ": Patel's networks have no buffers";
        EXPECT_EQ(counted.Refused, 0U) << c.title;
        EXPECT_NEAR(static_cast<double>(counted.Dropped) / offered, 1 - c.theory / s.Load, 0.02)
            << c.title << ": what is not carried is lost inside";
        break;
      case Losses::AtTheInputs:
        EXPECT_GT(s.Depth, 1) << c.title << ": queues at the inputs";
        EXPECT_EQ(counted.Dropped, 0U) << c.title;
        EXPECT_GT(static_cast<double>(counted.Refused) / offered, 0.3) << c.title;
        break;
      case Losses::None:
        EXPECT_EQ(counted.Dropped + counted.Refused, 0U) << c.title;
        break;
    }
  }
}

// The hot spot asks its output for more than a packet a cycle: it reads out
// one every cycle, and the queues behind it fill up to the first stage.
TEST(LecturesTest, AHotSpotSaturatesItsTree) {
  const LabScenario lecture = Lecture(Titled("Горячая точка"));
  const LabSettings& s = lecture.Settings;
  const double asked =
      Ports(s) * s.Load * (s.Pattern.HotFraction + (1 - s.Pattern.HotFraction) / Ports(s));
  EXPECT_GT(asked, 1.5);
  LabSession session(s);
  for (int cycle = 0; cycle < 3000; ++cycle) session.Step();
  const double hot = static_cast<double>(session.ReadOutsPerOutput()[s.Pattern.HotOutput]) / 3000;
  EXPECT_GT(hot, 0.97);
  const load::Counters& c = session.Count();
  EXPECT_GT(static_cast<double>(c.Occupancy[0]) / (3000.0 * Ports(s) * s.Depth), 0.5)
      << "the first stage's queues are more than half full";
  EXPECT_GT(c.Refused, c.Offered / 4) << "the inputs turn packets away";
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// Under a hot spot the figures and the chart show the hot output's theory,
// not the uniform traffic's: the bound it sets where the inputs hold their
// blocked heads, which the hot-spot lecture's run stays under; the output
// queues' exact figure, which their run meets; nothing where losers are
// dropped.
TEST(LecturesTest, AHotSpotIsMeasuredAgainstItsOwnTheory) {
  const LabScenario lecture = Lecture(Titled("Горячая точка"));
  const std::vector<TheoryLine> lines = TheoryLines(lecture.Settings);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].ChartName, texts::kChartHotSpotBound);
  EXPECT_NEAR(lines[0].Value, 1 / (1 + 0.25 * 15), 1e-12) << "16 ports, F = 0.25";
  LabSession session(lecture.Settings);
  for (int cycle = 0; cycle < 4000; ++cycle) session.Step();
  EXPECT_LT(session.Throughput().Mean, lines[0].Value + 0.005);
  EXPECT_GT(session.Throughput().Mean, lines[0].Value * 0.6) << "the tree saturates below it";

  LabSettings outputs;
  outputs.Fabric = load::FabricKind::CrossbarOutput;
  outputs.Stages = 4;
  outputs.Depth = 0;
  outputs.Load = 0.5;
  outputs.Pattern = {load::TrafficKind::Hotspot, 0.25};
  const std::vector<TheoryLine> exact = TheoryLines(outputs);
  ASSERT_EQ(exact.size(), 1U);
  // 15 outputs carry 0.5 x 0.75 each, the hot one a packet a cycle.
  EXPECT_NEAR(exact[0].Value, (15 * 0.375 + 1) / 16, 1e-12);
  LabSession queued(outputs);
  for (int cycle = 0; cycle < 20000; ++cycle) queued.Step();
  EXPECT_NEAR(queued.Throughput().Mean, exact[0].Value, 0.01);

  LabSettings dropped = lecture.Settings;
  dropped.Depth = 0;
  EXPECT_TRUE(TheoryLines(dropped).empty());
}

// A theory line is shown only where it applies to what runs: every lecture
// that places a permutation by hand (no load) or runs a permutation each
// cycle shows none, and PIM's lecture names its figure PIM's at full
// queues, not an unbuffered crossbar's.
TEST(LecturesTest, NoLectureShowsATheoryThatDoesNotApply) {
  int placed = 0;
  for (std::size_t i = 0; i < std::size(kLectures); ++i) {
    const LabScenario opened = Lecture(i);
    const bool random = opened.Settings.Load > 0 && !opened.Placed &&
                        opened.Settings.Pattern.Kind != load::TrafficKind::Permutation;
    if (random) continue;
    ++placed;
    LabSettings runs = opened.Settings;
    if (opened.Placed) runs.Load = 0;
    EXPECT_TRUE(TheoryLines(runs).empty()) << kLectures[i].Title;
  }
  EXPECT_GT(placed, 4) << "the lectures that place a permutation or run one";
  const std::vector<TheoryLine> pim = TheoryLines(Lecture(Titled("PIM за одну")).Settings);
  ASSERT_EQ(pim.size(), 1U);
  EXPECT_EQ(pim[0].Figure, texts::kFigurePimOne);
}

// The scheduling papers' lectures: under diagonal traffic at 0.9 iSLIP
// falls short where maximum-weight matching carries it all; bursts of 16
// leave the throughput the load and make the delay several times that of
// the same load in single packets.
TEST(LecturesTest, TheSchedulingLecturesShowWhatTheirTitlesSay) {
  const auto run = [](std::string_view title, int cycles) {
    LabSession session(Lecture(Titled(title)).Settings);
    for (int cycle = 0; cycle < cycles; ++cycle) session.Step();
    return session;
  };
  const LabSession islip = run("Диагональный трафик: iSLIP", 20000);
  EXPECT_EQ(islip.Settings().Pattern.Kind, load::TrafficKind::Diagonal);
  EXPECT_LT(islip.Throughput().Mean, 0.86);
  const LabSession mwm = run("…а сопоставление наибольшего веса", 20000);
  EXPECT_EQ(mwm.Settings().Schedule, load::Scheduler::Mwm);
  EXPECT_NEAR(mwm.Throughput().Mean, 0.9, 0.015);
  const LabSession bursts = run("Пачки по 16", 20000);
  EXPECT_NEAR(bursts.Throughput().Mean, 0.6, 0.02);
  LabSettings single = bursts.Settings();
  single.Pattern.Kind = load::TrafficKind::Uniform;
  LabSession plain(single);
  for (int cycle = 0; cycle < 20000; ++cycle) plain.Step();
  const auto delay = [](const LabSession& s) {
    return static_cast<double>(s.Count().DelaySum) / static_cast<double>(s.Count().ReadOut);
  };
  EXPECT_GT(delay(bursts), 3 * delay(plain)) << delay(bursts) << " against " << delay(plain);
}

}  // namespace
}  // namespace banyan::lab
