// The lab's session: the load study's own network and arrivals, cycle for
// cycle, with what the picture needs of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_session.h"
#include "core/lab/lab_texts.h"
#include "tests/counters_helpers.h"

namespace banyan::lab {
namespace {

using load::Contention;
using load::TrafficKind;

// The same settings, seed and stream: after C cycles the lab's counters are
// the load study's, every one of them.
TEST(LabSessionTest, CountsAsTheLoadStudyDoes) {
  using load::FabricKind;
  using load::Wiring;
  const struct {
    double load;
    int stages;
    int depth;
    Contention priority;
    TrafficKind kind;
    int radix = 2;
    FabricKind fabric = FabricKind::Banyan;
    Wiring wiring = Wiring::Banyan;
    load::ClosShape clos = {};
  } cases[] = {
      {1.0, 3, 1, Contention::Alternate, TrafficKind::Uniform},
      {0.7, 3, 0, Contention::Alternate, TrafficKind::Uniform},
      {0.9, 6, 1, Contention::Random, TrafficKind::Hotspot},
      {0.5, 4, 0, Contention::Random, TrafficKind::Permutation},
      {1.0, 1, 1, Contention::Alternate, TrafficKind::Uniform},
      // The textbook's fabrics, each on the load study's own.
      {0.9, 3, 4, Contention::Alternate, TrafficKind::Uniform, 4},
      {1.0, 2, 0, Contention::Random, TrafficKind::Uniform, 8},
      {0.8, 4, 1, Contention::Alternate, TrafficKind::Identity, 2, FabricKind::Banyan,
       Wiring::Omega},
      {0.8, 3, 2, Contention::Random, TrafficKind::Hotspot, 2, FabricKind::Banyan,
       Wiring::Baseline},
      {1.0, 5, 8, Contention::Alternate, TrafficKind::Uniform, 2, FabricKind::Banyan,
       Wiring::Butterfly},
      {0.9, 3, 0, Contention::Alternate, TrafficKind::Uniform, 2, FabricKind::Crossbar},
      {1.0, 6, 4, Contention::Random, TrafficKind::Uniform, 2, FabricKind::CrossbarInput},
      {0.8, 2, 0, Contention::Alternate, TrafficKind::Hotspot, 4, FabricKind::CrossbarOutput},
      {1.0, 3, 2, Contention::Alternate, TrafficKind::Uniform, 2, FabricKind::BatcherBanyan},
      {0.6, 3, 0, Contention::Random, TrafficKind::Permutation, 4, FabricKind::BatcherBanyan},
      // Virtual output queues (iSLIP) under the scheduling papers' traffics.
      {0.9, 4, 8, Contention::Alternate, TrafficKind::Diagonal, 2, FabricKind::CrossbarVoq},
      {0.7, 3, 4, Contention::Alternate, TrafficKind::Bursty, 2, FabricKind::CrossbarVoq},
      {0.8, 3, 2, Contention::Alternate, TrafficKind::Unbalanced, 2, FabricKind::CrossbarInput},
      // The rearrangeable networks, each cycle's winners routed.
      {1.0, 4, 0, Contention::Random, TrafficKind::Uniform, 2, FabricKind::Benes},
      {0.9, 3, 2, Contention::Alternate, TrafficKind::Hotspot, 2, FabricKind::Benes},
      {1.0, 3, 1, Contention::Alternate, TrafficKind::Uniform, 2, FabricKind::Clos},
      {0.9, 4, 4, Contention::Random, TrafficKind::Permutation, 2, FabricKind::Clos, Wiring::Banyan,
       load::ClosShape{4, 4, 4}},
  };
  for (const auto& c : cases) {
    LabSettings lab;
    lab.Stages = c.stages;
    lab.Radix = c.radix;
    lab.Fabric = c.fabric;
    lab.Wires = c.wiring;
    lab.Depth = c.depth;
    lab.Priority = c.priority;
    lab.Load = c.load;
    lab.Pattern = {c.kind,
                   c.kind == TrafficKind::Hotspot || c.kind == TrafficKind::Unbalanced ? 0.2 : 0.0};
    lab.Pattern.BurstLength = c.kind == TrafficKind::Bursty ? 8.0 : 1.0;
    lab.Seed = 99;
    lab.Clos = c.clos;
    load::StudySettings study;
    study.Clos = c.clos;
    study.Stages = c.stages;
    study.Radix = c.radix;
    study.Fabric = c.fabric;
    study.Wires = c.wiring;
    study.Depth = c.depth;
    study.Priority = c.priority;
    study.Pattern = lab.Pattern;
    study.Seed = lab.Seed;
    LabSession session(lab);
    load::LoadRun run(study, c.load, 0);
    std::uint64_t readOutAt2000 = 0;
    for (int cycle = 0; cycle < 3000; ++cycle) {
      if (cycle == 2000) readOutAt2000 = session.Count().ReadOut;
      session.Step();
      run.Step();
    }
    const load::Counters& a = session.Count();
    const load::Counters& b = run.Count();
    const std::string what = std::to_string(c.stages) + " stages of " + std::to_string(c.radix) +
                             ", fabric " + std::to_string(static_cast<int>(c.fabric)) + ", depth " +
                             std::to_string(c.depth);
    EXPECT_EQ(a.Cycles, 3000U) << what;
    testing_support::ExpectSameCounters(a, b, what);
    EXPECT_GT(a.ReadOut, 0U) << what;
    // Every read-out was heard at its output, and every loss at a stage and
    // for an output (an output queue's losses at a full queue are its own).
    const auto& perOutput = session.ReadOutsPerOutput();
    EXPECT_EQ(std::accumulate(perOutput.begin(), perOutput.end(), std::uint64_t{0}), a.ReadOut);
    const auto sum = [](const std::vector<std::uint64_t>& v) {
      return std::accumulate(v.begin(), v.end(), std::uint64_t{0});
    };
    if (c.fabric != load::FabricKind::CrossbarOutput) {
      EXPECT_EQ(sum(session.LostPerStage()), a.Dropped) << what;
      EXPECT_EQ(sum(session.LostPerOutput()), a.Dropped) << what;
    }
    if (c.depth == 0 && c.fabric == load::FabricKind::Banyan && c.load >= 0.7) {
      EXPECT_GT(session.LostPerStage().front(), session.LostPerStage().back())
          << what << ": the first stage loses most";
    }
    // The last thousand cycles' throughput, from the counts at their start.
    EXPECT_NEAR(session.RecentThroughput(),
                static_cast<double>(a.ReadOut - readOutAt2000) / (1000.0 * session.Ports()), 1e-12)
        << what;
  }
}

// Unbuffered, a lost conflict shows at the element for the cycle it
// happened in, and the drops shown add up to the drops counted.
TEST(LabSessionTest, DropsShowWhereAndWhenTheyHappen) {
  LabSettings settings;
  settings.Stages = 4;
  settings.Depth = 0;
  settings.Load = 1.0;
  LabSession session(settings);
  std::uint64_t shown = 0;
  for (int cycle = 0; cycle < 200; ++cycle) {
    session.Step();
    for (int stage = 1; stage <= 4; ++stage) {
      for (std::uint32_t row = 0; row < 8; ++row) {
        const ElementState& element = session.Element(stage, row);
        shown += (element.Dropped[0] ? 1U : 0U) + (element.Dropped[1] ? 1U : 0U);
      }
    }
  }
  EXPECT_GT(shown, 0U);
  EXPECT_EQ(shown, session.Count().Dropped);
}

// A packet lost is counted at the stage it was lost at and for the output
// it was bound for: the loser of contact 1 of the first element, for
// output 1.
TEST(LabSessionTest, ALossIsCountedForTheOutputItWasBoundFor) {
  LabSettings settings;
  settings.Depth = 0;
  settings.Load = 0;
  LabSession session(settings);
  ASSERT_TRUE(session.PlacePacket(0, 0));
  ASSERT_TRUE(session.PlacePacket(1, 1));
  session.Step();
  EXPECT_EQ(session.LostPerOutput(), (std::vector<std::uint64_t>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(session.LostPerStage(), (std::vector<std::uint64_t>{1, 0, 0}));
  ASSERT_TRUE(session.PlacePacket(6, 5));
  ASSERT_TRUE(session.PlacePacket(7, 4));
  session.Step();
  EXPECT_EQ(session.LostPerOutput(), (std::vector<std::uint64_t>{0, 1, 0, 0, 1, 0, 0, 0}));
}

// The chart's history of the throughput since the counting began: at most
// 512 points, evenly spread over the whole run however long, each the
// throughput as it stood at its cycle.
TEST(LabSessionTest, TheThroughputHistorySpansTheWholeRun) {
  LabSettings settings;
  settings.Load = 0.7;
  LabSession session(settings);
  std::vector<double> asItStood;
  for (int cycle = 1; cycle <= 2300; ++cycle) {
    session.Step();
    asItStood.push_back(static_cast<double>(session.Count().ReadOut) / (cycle * 8.0));
  }
  const auto& history = session.ThroughputHistory();
  ASSERT_GE(history.size(), 256U);
  ASSERT_LE(history.size(), 512U);
  const std::uint64_t step = history.front().Cycle;
  EXPECT_EQ(step, 8U) << "doubled twice past 512 and 1024 cycles";
  for (std::size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(history[i].Cycle, (i + 1) * step) << i;
    EXPECT_EQ(history[i].Throughput, asItStood[history[i].Cycle - 1]) << i;
  }
  EXPECT_GT(history.back().Cycle + step, 2300U) << "up to the last cycles";
}

// Reset empties the network and clears what was counted; a change of
// settings does the same in the new network.
TEST(LabSessionTest, ResetAndChangeStartFromAnEmptyNetwork) {
  LabSession session(LabSettings{});
  for (int cycle = 0; cycle < 50; ++cycle) session.Step();
  ASSERT_GT(session.Network().InNetwork(), 0U);
  ASSERT_FALSE(session.ThroughputHistory().empty());
  session.Reset();
  EXPECT_EQ(session.Network().InNetwork(), 0U);
  EXPECT_EQ(session.Count().Cycles, 0U);
  EXPECT_EQ(session.Count().Offered, 0U);
  const auto nothing = [](const std::vector<std::uint64_t>& v) {
    return std::all_of(v.begin(), v.end(), [](std::uint64_t n) { return n == 0; });
  };
  EXPECT_TRUE(nothing(session.ReadOutsPerOutput())) << "the outputs' read-outs start again";
  EXPECT_TRUE(nothing(session.LostPerOutput()));
  EXPECT_TRUE(nothing(session.LostPerStage()));
  EXPECT_TRUE(session.ThroughputHistory().empty());
  LabSession fresh(LabSettings{});
  for (int cycle = 0; cycle < 50; ++cycle) {
    session.Step();
    fresh.Step();
  }
  EXPECT_EQ(session.Count().DelaySum, fresh.Count().DelaySum) << "priorities cleared too";
  LabSettings bigger;
  bigger.Stages = 6;
  session.Change(bigger);
  EXPECT_EQ(session.Network().Ports(), 64U);
  EXPECT_EQ(session.Network().InNetwork(), 0U);
  EXPECT_EQ(session.ReadOutsPerOutput().size(), 64U);
  bigger.Stages = 9;  // beyond what the lab draws
  session.Change(bigger);
  EXPECT_EQ(session.Settings().Stages, kMaxStages);
}

// A permutation starts on an empty network with the traffic off, however
// the network was used before, and every one of its packets is placed: its
// verdict, count and cycles are its own.
TEST(LabSessionTest, APermutationStartsOnAnEmptyNetworkWithTheTrafficOff) {
  LabSettings settings;
  settings.Load = 0.5;
  LabSession session(settings);
  for (int i = 0; i < 5; ++i) session.Step();
  EXPECT_EQ(session.PlacePermutation(Permutation{0, 1, 2}), 0U) << "not of the wrong size";
  EXPECT_EQ(session.PlacePermutation(Identity(3)), 8U) << "beside the traffic, it turns it off";
  EXPECT_EQ(session.Settings().Load, 0.0);
  EXPECT_EQ(session.Cycle(), 0U);
  EXPECT_EQ(session.Count().Refused, 0U);
  EXPECT_EQ(session.Network().InNetwork(), 8U) << "only its own packets";
  EXPECT_TRUE(session.PermutationPending());
  EXPECT_FALSE(session.PermutationCycles());
  session.Step();
  // Placed again into the used network: all of it, from the start again;
  // bit reversal passes in the stages and the read-out.
  EXPECT_EQ(session.PlacePermutation(BitReversal(3)), 8U);
  EXPECT_EQ(session.Network().InNetwork(), 8U);
  while (session.PermutationPending()) session.Step();
  EXPECT_EQ(session.PermutationCycles(), 4U);
  // The study's delay convention: the stages and the read-out, as the
  // traffic's packets have it at no load.
  EXPECT_EQ(session.Count().DelaySum, 8U * 4U);
  EXPECT_EQ(session.PermutationResult().ReadOut, 8U);
  EXPECT_EQ(session.PermutationResult().Lost, 0U);
  EXPECT_EQ(session.Count().Offered, 8U) << "its own packets, and no traffic beside them";
  EXPECT_EQ(session.Count().Accepted, 8U);
  EXPECT_EQ(session.Count().Refused, 0U);
}

// A random permutation drawn again after a reset is another one; a session
// made afresh draws the same ones again.
TEST(LabSessionTest, RandomPermutationsDifferFromDrawToDraw) {
  LabSettings settings;
  settings.Stages = 4;
  LabSession first(settings);
  const Permutation a = ChosenPermutation(3, settings, first.NextPermutationSeed());
  first.Reset();
  const Permutation b = ChosenPermutation(3, settings, first.NextPermutationSeed());
  EXPECT_NE(a, b);
  LabSession again(settings);
  EXPECT_EQ(ChosenPermutation(3, settings, again.NextPermutationSeed()), a);
}

// Unbuffered, the identity loses half its packets at the first stage: the
// figures say how many were read out and how many lost.
TEST(LabSessionTest, APermutationsLossesAreCountedAndSaid) {
  LabSettings settings;
  settings.Load = 0;
  settings.Depth = 0;
  LabSession session(settings);
  ASSERT_EQ(session.PlacePermutation(Identity(3)), 8U);
  while (session.PermutationPending()) session.Step();
  const LabSession::PermutationOutcome& outcome = session.PermutationResult();
  EXPECT_EQ(outcome.ReadOut + outcome.Lost, 8U);
  EXPECT_EQ(outcome.ReadOut, session.Count().ReadOut);
  EXPECT_EQ(outcome.Lost, session.Count().Dropped);
  EXPECT_GT(outcome.Lost, 0U);
  const std::vector<std::string> lines = FigureLines(session);
  const std::string expected = "Перестановка: выведено " + std::to_string(outcome.ReadOut) +
                               " из 8, потеряно " + std::to_string(outcome.Lost) + ", за " +
                               std::to_string(*session.PermutationCycles()) + " цикл.";
  EXPECT_EQ(lines.back(), expected);
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// Every control and menu of the lab that has a mnemonic has its own letter:
// Alt and that letter reach one of them only. Run and Pause are one button.
TEST(LabTextsTest, EveryMnemonicNamesOneControl) {
  const std::string_view labels[] = {texts::kStagesLabel,    texts::kBufferLabel,
                                     texts::kPriorityLabel,  texts::kLoadLabel,
                                     texts::kPatternLabel,   texts::kHotFractionLabel,
                                     texts::kSeedLabel,      texts::kPermutationsLabel,
                                     texts::kPlaceChosen,    texts::kTypedLabel,
                                     texts::kPlaceTyped,     texts::kLogLabel,
                                     texts::kStep,           texts::kRun,
                                     texts::kReset,          texts::kSpeedLabel,
                                     texts::kHotOutputLabel, texts::kFabricLabel,
                                     texts::kRadixLabel,     texts::kWiringLabel,
                                     texts::kMenuFile,       texts::kMenuLectures};
  // The letter after "&", lower-cased (Cyrillic capitals are two bytes,
  // their small letters 0x20 or 0x50 further on).
  const auto letter = [](std::string_view label) -> std::u32string {
    const std::size_t at = label.find('&');
    EXPECT_NE(at, std::string_view::npos) << label;
    if (at == std::string_view::npos || at + 2 >= label.size()) return {};
    const auto b0 = static_cast<unsigned char>(label[at + 1]);
    const auto b1 = static_cast<unsigned char>(label[at + 2]);
    char32_t c = b0 < 0x80 ? b0 : ((b0 & 0x1FU) << 6) | (b1 & 0x3FU);
    if (c >= U'А' && c <= U'Я') c += U'а' - U'А';
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    return {c};
  };
  std::map<std::u32string, std::string_view> taken;
  for (const std::string_view label : labels) {
    const auto [where, fresh] = taken.emplace(letter(label), label);
    EXPECT_TRUE(fresh) << label << " shares its letter with " << where->second;
  }
  EXPECT_EQ(letter(texts::kPause), letter(texts::kRun)) << "the same button, the same letter";
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

std::map<std::string, std::string> CsvRows(const std::string& csv) {
  std::map<std::string, std::string> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "name,value");
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    EXPECT_NE(comma, std::string::npos) << line;
    EXPECT_TRUE(rows.emplace(line.substr(0, comma), line.substr(comma + 1)).second) << line;
  }
  return rows;
}

// The exported figures are the session's own: the counts, every output's
// read-outs adding up to them, the throughput with its interval; and the
// history, every point of the chart.
TEST(LabSessionTest, ExportedFiguresAreTheSessionsOwn) {
  LabSettings settings;
  settings.Fabric = load::FabricKind::CrossbarInput;
  settings.Stages = 4;
  settings.Depth = 3;
  settings.Load = 0.9;
  LabSession session(settings);
  for (int cycle = 0; cycle < 2500; ++cycle) session.Step();
  const auto rows = CsvRows(FiguresCsv(session));
  const load::Counters& c = session.Count();
  EXPECT_EQ(rows.at("fabric"), "crossbar-input");
  EXPECT_EQ(rows.at("ports"), "16");
  EXPECT_EQ(rows.at("buffer_depth"), "3");
  EXPECT_EQ(rows.at("wiring"), "") << "a crossbar has no wiring";
  EXPECT_EQ(rows.at("cycles"), "2500");
  EXPECT_EQ(rows.at("read_out"), std::to_string(c.ReadOut));
  EXPECT_EQ(rows.at("refused"), std::to_string(c.Refused));
  std::uint64_t perOutput = 0;
  for (std::uint32_t output = 0; output < 16; ++output) {
    perOutput += std::stoull(rows.at("read_out_" + std::to_string(output)));
  }
  EXPECT_EQ(perOutput, c.ReadOut);
  EXPECT_NEAR(std::stod(rows.at("throughput")), session.Throughput().Mean, 1e-6);
  EXPECT_NEAR(std::stod(rows.at("throughput_ci95")), session.Throughput().HalfWidth, 1e-6);
  EXPECT_NEAR(std::stod(rows.at("theory_1")), 2 - std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(std::stod(rows.at("delay_mean")),
              static_cast<double>(c.DelaySum) / static_cast<double>(c.ReadOut), 1e-6);

  const std::string history = HistoryCsv(session);
  const auto& points = session.ThroughputHistory();
  EXPECT_EQ(static_cast<std::size_t>(std::count(history.begin(), history.end(), '\n')),
            points.size() + 1);
  const std::string last = history.substr(history.rfind('\n', history.size() - 2) + 1);
  EXPECT_EQ(last, std::to_string(points.back().Cycle) + "," +
                      std::to_string(points.back().Throughput).substr(0, 8) + "\n");
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// The least delay a share of the read-outs had: the median, and the tails.
TEST(LabFiguresTest, DelayQuantilesAreTheLeastDelaysOfTheirShare) {
  load::Counters counted;
  counted.Delays = {0, 0, 0, 5, 3, 2};
  counted.ReadOut = 10;
  const struct {
    double share;
    std::uint64_t delay;
  } cases[] = {{0.1, 3}, {0.5, 3}, {0.51, 4}, {0.8, 4}, {0.81, 5}, {0.99, 5}, {1.0, 5}};
  for (const auto& c : cases) EXPECT_EQ(DelayQuantile(counted, c.share), c.delay) << c.share;
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// The losses of each stage are those the log tells of at that stage, in
// the window's network and in a network of larger elements alike.
TEST(LabSessionTest, LossesPerStageAreWhereTheLogSaysTheyWere) {
  for (const int radix : {2, 4}) {
    LabSettings settings;
    settings.Radix = radix;
    settings.Stages = 3;
    settings.Depth = 0;
    settings.Load = 1;
    LabSession session(settings);
    session.RecordEvents(true);
    std::vector<std::uint64_t> told(3, 0);
    for (int cycle = 0; cycle < 300; ++cycle) {
      session.Step();
      for (const CycleEvent& event : session.LastEvents()) {
        if (event.What == CycleEvent::Kind::Dropped)
          ++told[static_cast<std::size_t>(event.Stage) - 1];
      }
    }
    EXPECT_EQ(session.LostPerStage(), told) << radix << "x" << radix;
    EXPECT_GT(told[1], 0U) << "the second stage loses some too";
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// The stages' occupancy counts the packets at each stage's inputs as a
// cycle begins, so that what the picture showed before each step is what
// the figures count: bit reversal placed on 8 x 8 stands at stage 1 in
// cycle 1, at stage 2 in cycle 2, at stage 3 in cycle 3, and is read out in
// cycle 4.
TEST(LabSessionTest, TheOccupancyCountsWhatStoodAtEachStageAsTheCycleBegan) {
  LabSettings settings;
  settings.Load = 0;
  LabSession session(settings);
  session.PlacePermutation(BitReversal(3));
  for (int cycle = 0; cycle < 4; ++cycle) session.Step();
  EXPECT_EQ(session.Count().Occupancy, (std::vector<std::uint64_t>{8, 8, 8}));
  const std::vector<std::string> lines = FigureLines(session);
  for (const char* stage : {"  1: 25.0 %", "  2: 25.0 %", "  3: 25.0 %"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), stage), lines.end()) << stage;
  }
}

}  // namespace
}  // namespace banyan::lab
