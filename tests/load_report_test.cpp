// What banyan-load prints and draws, read back by the names of its columns
// and series: each figure of a load point lands under its own header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/fabrics/fabric_table.h"
#include "core/study/chart_model.h"
#include "core/study/load_options.h"
#include "core/study/point_record.h"
#include "core/study/report.h"
#include "core/study/theory_page.h"

namespace banyan::loadtool {
namespace {

// A load point whose every figure differs from every other, so that a
// figure under a wrong header shows.
load::LoadPointResult DistinctPoint(int stages) {
  load::LoadPointResult r;
  // Fields not named here, the Total counters among them, keep their defaults, so a test that
  // needs real counters has to run a study instead.
  r.OfferedLoad = 0.75;
  r.Throughput = 0.41;
  r.ThroughputCi95 = 0.012;
  r.Refused = 0.13;
  r.Dropped = 0.14;
  // 15.5 and 1.625 are exact in binary, so their printed digits show the format alone and no
  // rounding of the value.
  r.DelayMean = 15.5;
  r.DelayCi95 = 1.625;
  r.DelayP99 = 17;
  r.Patel = 0.18;
  r.Crossbar = 0.19;
  r.Warmup = 2400;
  // Both steadiness fields start as not settled, which is what puts the asterisks into the table
  // and the warning into the series names; a test of a settled point has to set them itself.
  r.DelaySettled = false;
  r.State = load::Steadiness::NotSettled;
  r.StillInside = 31;
  r.OldestInside = 77;
  // Stage s gets 0.2 + 0.01 s, so three stages give 0.21, 0.22 and 0.23. The number of entries
  // must match the Stages of the settings the point is reported under.
  for (int s = 1; s <= stages; ++s) r.Occupancy.push_back(0.2 + 0.01 * s);
  return r;
}

// For a blank separator, runs of blanks count as one, which suits padded table columns. For any
// other separator an empty cell between two separators is kept, so positions hold, but an empty
// cell after the last separator is lost: "a,," gives "a" and "", two cells and not three.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::istringstream fields(line);
  if (separator == ' ') {
    for (std::string cell; fields >> cell;) cells.push_back(cell);
  } else {
    for (std::string cell; std::getline(fields, cell, separator);) cells.push_back(cell);
  }
  return cells;
}

// A newline at the end of the text adds no empty line, so a CSV of one point counts as two lines:
// the header and its row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ReportTest, EveryCsvColumnHoldsTheFigureItsHeaderNames) {
  load::StudySettings settings;
  settings.Stages = 3;
  settings.Depth = 0;
  settings.Priority = load::Contention::Random;
  settings.Pattern = {load::TrafficKind::Hotspot, 0.25};
  const std::vector<std::string> lines = Lines(FormatCsv({{settings, {DistinctPoint(3)}}}));
  ASSERT_EQ(lines.size(), 2U);
  const std::vector<std::string> header = Split(lines[0], ',');
  const std::vector<std::string> row = Split(lines[1], ',');
  ASSERT_EQ(header.size(), row.size());
  std::map<std::string, std::string> cells;
  for (std::size_t i = 0; i < header.size(); ++i) cells[header[i]] = row[i];
  const std::map<std::string, std::string> expected = {{"offered_load", "0.750000"},
                                                       {"throughput", "0.41000000"},
                                                       {"throughput_ci95", "0.01200000"},
                                                       {"refused", "0.13000000"},
                                                       {"dropped", "0.14000000"},
                                                       {"delay_mean", "15.500000"},
                                                       {"delay_ci95", "1.625000"},
                                                       {"delay_p99", "17"},
                                                       {"patel_unbuffered", "0.18000000"},
                                                       {"crossbar", "0.19000000"},
                                                       {"stages", "3"},
                                                       {"buffer", "none"},
                                                       {"priority", "random"},
                                                       {"traffic", "hotspot:0.250"},
                                                       {"warmup", "2400"},
                                                       {"delay_settled", "0"},
                                                       {"engine", "reference"},
                                                       {"fabric", "banyan"},
                                                       {"radix", "2"},
                                                       {"buffer_depth", "0"},
                                                       {"wiring", "banyan"},
                                                       {"state", "not-settled"},
                                                       {"still_inside", "31"},
                                                       {"oldest_inside", "77"},
                                                       {"scheduler", ""},
                                                       {"iterations", ""},
                                                       {"speedup", ""},
                                                       {"clos_m", ""},
                                                       {"clos_n", ""},
                                                       {"clos_r", ""},
                                                       {"occupancy_stage1", "0.21000000"},
                                                       {"occupancy_stage2", "0.22000000"},
                                                       {"occupancy_stage3", "0.23000000"}};
  EXPECT_EQ(cells, expected);
  // Asked for, the fast engine runs every traffic of the 2x2 network, and the
  // CSV says which ran.
  settings.Simulator = load::Engine::Fast;
  EXPECT_EQ(Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',')[16], "fast")
      << "hotspot traffic";
  settings.Pattern = {};
  EXPECT_EQ(Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',')[16], "fast");
  // A rewired network of larger elements with deep buffers says so, and
  // runs on the reference engine.
  settings.Radix = 4;
  settings.Wires = load::Wiring::Omega;
  settings.Depth = 8;
  const std::vector<std::string> deep =
      Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',');
  EXPECT_EQ(std::vector<std::string>(deep.begin() + 16, deep.begin() + 21),
            (std::vector<std::string>{"reference", "banyan", "4", "8", "omega"}));
  EXPECT_EQ(deep[11], "8") << "the buffer column names a deeper buffer by its depth";
  // A crossbar has no wiring, and the plain and output-queued ones no
  // buffer: those cells are empty, whatever the settings hold.
  for (const load::FabricKind fabric :
       {load::FabricKind::Crossbar, load::FabricKind::CrossbarOutput,
        load::FabricKind::CrossbarInput, load::FabricKind::BatcherBanyan}) {
    settings.Fabric = fabric;
    const std::vector<std::string> crossbar =
        Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',');
    const bool buffered =
        fabric == load::FabricKind::CrossbarInput || fabric == load::FabricKind::BatcherBanyan;
    EXPECT_EQ(crossbar[17], load::FabricName(fabric));
    EXPECT_EQ(crossbar[20], "") << load::FabricName(fabric) << ": no wiring";
    EXPECT_EQ(crossbar[11], buffered ? "8" : "") << load::FabricName(fabric);
    EXPECT_EQ(crossbar[19], buffered ? "8" : "") << load::FabricName(fabric);
    EXPECT_EQ(crossbar[27], "") << "no Clos shape";
  }
  // A Clos network names its m, n and r, each in a column of its own.
  settings.Fabric = load::FabricKind::Clos;
  settings.Clos = {7, 4, 2};
  const std::vector<std::string> clos =
      Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',');
  EXPECT_EQ(std::vector<std::string>(clos.begin() + 27, clos.begin() + 30),
            (std::vector<std::string>{"7", "4", "2"}));
}

TEST(ReportTest, ConfigurationsOfDifferentDepthsShareOneCsv) {
  load::StudySettings shallow;
  shallow.Stages = 2;
  load::StudySettings deep;
  deep.Stages = 4;
  const std::vector<std::string> lines =
      Lines(FormatCsv({{shallow, {DistinctPoint(2)}}, {deep, {DistinctPoint(4)}}}));
  ASSERT_EQ(lines.size(), 3U);
  // The header takes its occupancy columns from the deepest configuration, four stages here,
  // though the shallow one comes first.
  EXPECT_EQ(Split(lines[0], ',').back(), "occupancy_stage4");
  // The shallow network has no third or fourth stage: its cells are empty.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 12), "0.22000000,,") << lines[1];
  // Stage 4 of the deep network, 0.2 + 0.01 × 4, fills the last column, so this row needs no
  // padding.
  EXPECT_EQ(Split(lines[2], ',').back(), "0.24000000");
}

TEST(ReportTest, EveryTableColumnHoldsTheFigureItsHeaderNames) {
  // Left at the defaults on purpose: the heading checked below spells them out as three stages
  // (8x8), a one-packet buffer, alternate priority and uniform traffic.
  load::StudySettings settings;
  const std::vector<std::string> lines = Lines(FormatTable({{settings, {DistinctPoint(3)}}}));
  // Heading, column names, one row for the point, and the footnote.
  ASSERT_GE(lines.size(), 4U);
  // Searching backwards from position 0 can match only at the start of the line, so this is a test
  // for a prefix.
  EXPECT_EQ(lines[0].rfind("8x8 banyan network, buffer single, priority alternate, uniform", 0), 0U)
      << lines[0];
  const std::vector<std::string> header = Split(lines[1], ' ');
  const std::vector<std::string> row = Split(lines[2], ' ');
  // Two columns share the name "+-95%", one for throughput and one for delay, so the header is
  // compared as an ordered list; a map by name, as in the CSV test, would merge them.
  const std::vector<std::string> expectedHeader = {"load",    "thruput", "+-95%", "refused",
                                                   "dropped", "delay",   "+-95%", "p99",
                                                   "patel",   "xbar",    "warmup"};
  EXPECT_EQ(header, expectedHeader);
  // The delay figures are marked as not settled, and the mark explained.
  const std::vector<std::string> expectedRow = {"0.750",  "0.41000", "0.01200", "0.1300",
                                                "0.1400", "15.500*", "1.625*",  "17*",
                                                "0.1800", "0.1900",  "2400"};
  // All three delay figures carry the asterisk, the percentile included; throughput and its
  // interval do not, though State is NotSettled as well.
  EXPECT_EQ(row, expectedRow);
  EXPECT_EQ(lines[3].rfind("* not settled", 0), 0U) << lines[3];
}

// In Russian the heading and the columns' names are the charts' words, each
// name ending where its column's figures end (a letter counted once, not by
// its bytes); the figures are the same.
TEST(ReportTest, TheRussianTableNamesItsColumnsOverTheirFigures) {
  load::StudySettings settings;
  const std::string english = FormatTable({{settings, {DistinctPoint(3)}}});
  const std::string russian = FormatTable({{settings, {DistinctPoint(3)}}}, Language::Russian);
  const std::vector<std::string> en = Lines(english);
  const std::vector<std::string> ru = Lines(russian);
  ASSERT_EQ(ru.size(), en.size());
  EXPECT_EQ(ru[0].rfind("Баньян-сеть 8×8: буфер на один пакет, равномерный трафик", 0), 0U)
      << ru[0];
  EXPECT_NE(ru[0].find("зерно 1"), std::string::npos) << ru[0];
  EXPECT_EQ(ru[2], en[2]) << "the figures";
  // Where each name of the English line ends, a Russian name ends too.
  const auto ends = [](const std::string& line) {
    std::vector<char> letters;  // each letter by its first byte
    for (const char c : line) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) letters.push_back(c);
    }
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if (letters[i] != ' ' && (i + 1 == letters.size() || letters[i + 1] == ' ')) at.push_back(i);
    }
    return at;
  };
  EXPECT_EQ(ends(ru[1]), ends(en[1])) << ru[1] << "\n" << en[1];
}

// A point with no steady state says so in the table and the CSV, with no
// interval and no delay.
TEST(ReportTest, APointWithNoSteadyStateHasNoInterval) {
  load::StudySettings settings;
  settings.Fabric = load::FabricKind::CrossbarOutput;
  load::LoadPointResult r = DistinctPoint(1);
  r.State = load::Steadiness::Unbounded;
  // DelaySettled is still false here, yet no asterisk is expected below: the unbounded state takes
  // precedence over the mark for an unsettled delay, and its footnote replaces the other one.
  r.ThroughputCi95 = r.DelayMean = r.DelayCi95 = r.DelayP99 = std::nan("");
  const std::vector<std::string> lines = Lines(FormatTable({{settings, {r}}}));
  ASSERT_GE(lines.size(), 4U);
  // The word "unbounded" stands in the delay column itself and a dash in each cell without a
  // figure, so the row keeps its eleven cells and still lines up with the header.
  EXPECT_EQ(Split(lines[2], ' '),
            (std::vector<std::string>{"0.750", "0.41000", "-", "0.1300", "0.1400", "unbounded", "-",
                                      "-", "0.1800", "0.1900", "2400"}));
  EXPECT_EQ(lines[3].rfind("unbounded: no steady state", 0), 0U) << lines[3];
  const std::vector<std::string> csv = Lines(FormatCsv({{settings, {r}}}));
  const std::vector<std::string> header = Split(csv[0], ',');
  const std::vector<std::string> row = Split(csv[1], ',');
  // Finds the cell by its column's name. The name must be in the header: for an unknown one the
  // search ends at header.size(), which is past the end of the row.
  const auto cell = [&](const std::string& name) {
    return row[static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin())];
  };
  EXPECT_EQ(cell("state"), "unbounded");
  // Unlike the table, which prints a dash, the CSV writes the missing number as "nan" and leaves
  // the reason to the state column.
  EXPECT_EQ(cell("throughput_ci95"), "nan");
  EXPECT_EQ(cell("delay_mean"), "nan");
  EXPECT_NE(UnsettledWarnings({{settings, {r}}}).find("no steady state"), std::string::npos);
}

// A point left unsettled says what was seen and what it may mean, not a
// verdict on figures nobody measured against the truth; a warm-up shorter
// than the busiest queue's relaxation is named with the queue's load.
TEST(ReportTest, AnUnsettledPointSaysWhatWasSeen) {
  load::StudySettings settings;
  settings.Fabric = load::FabricKind::CrossbarOutput;
  settings.Stages = 4;
  load::LoadPointResult r = DistinctPoint(1);
  r.OfferedLoad = 0.95;
  r.Warmup = 1000;
  r.Total.Cycles = 40'000;
  r.OldestInside = 40;
  const std::string warning = UnsettledWarnings({{settings, {r}}});
  EXPECT_NE(warning.find("may be too low, and their intervals are not promised"), std::string::npos)
      << warning;
  EXPECT_EQ(warning.find("do not hold"), std::string::npos) << warning;
  EXPECT_NE(warning.find("its busiest output queue, offered 0.9500 packets a cycle, forgets its "
                         "start over about 715 cycles, and the warm-up was shorter than 3 times "
                         "that"),
            std::string::npos)
      << warning;
  r.Warmup = 2400;  // past three relaxations: another reason, not this one
  EXPECT_EQ(UnsettledWarnings({{settings, {r}}}).find("busiest"), std::string::npos);
}

// The charts say which configuration has no steady state from which load:
// its throughput drawn without an interval, its delay left out.
TEST(ChartModelTest, APointWithNoSteadyStateIsNamedAndHasNoInterval) {
  load::StudySettings settings;
  settings.Fabric = load::FabricKind::CrossbarOutput;
  load::LoadPointResult settled = DistinctPoint(1);
  settled.OfferedLoad = 0.5;
  // Both fields have to be set, as DistinctPoint leaves the point unsettled in State and in
  // DelaySettled alike.
  settled.State = load::Steadiness::Settled;
  settled.DelaySettled = true;
  load::LoadPointResult unbounded = DistinctPoint(1);
  unbounded.OfferedLoad = 1.0;
  unbounded.State = load::Steadiness::Unbounded;
  unbounded.ThroughputCi95 = unbounded.DelayMean = unbounded.DelayCi95 = unbounded.DelayP99 =
      std::nan("");
  for (const Language language : {Language::Russian, Language::English}) {
    const ChartPage page = BuildCharts({{settings, {settled, unbounded}}}, language);
    // The note gives the lowest load without a steady state, here 1.0 written as "1"; the point at
    // 0.5 is settled and does not count.
    const std::string note =
        language == Language::Russian ? " (без предела от 1)" : " (unbounded from 1)";
    EXPECT_EQ(page.Title.find(language == Language::Russian ? "без буфера" : "no buffers"),
              std::string::npos)
        << "output queues are buffers: " << page.Title;
    const std::string title =
        language == Language::Russian ? " — без предела от нагрузки 1" : " — unbounded from load 1";
    // Panels 0 and 1 are throughput and delay, the two whose figures lose their meaning or
    // interval without a steady state. Panel 2 must not carry the remark.
    for (const std::size_t panel : {std::size_t{0}, std::size_t{1}}) {
      EXPECT_NE(page.Panels[panel].Title.find(title), std::string::npos)
          << page.Panels[panel].Title;
    }
    EXPECT_EQ(page.Panels[2].Title.find(title), std::string::npos);
    const ChartSeries& throughput = page.Panels[0].Series[0];
    EXPECT_NE(throughput.Name.find(note), std::string::npos) << throughput.Name;
    // The unbounded point stays on the throughput curve. Its Low and High are NaN, which stands
    // for a point without an interval.
    ASSERT_EQ(throughput.Points.size(), 2U);
    EXPECT_TRUE(std::isnan(throughput.Points[1].Low) && std::isnan(throughput.Points[1].High))
        << "no interval";
    EXPECT_FALSE(std::isnan(throughput.Points[0].Low)) << "the settled point keeps its own";
    const ChartSeries& delay = page.Panels[1].Series[0];
    EXPECT_NE(delay.Name.find(note), std::string::npos) << delay.Name;
    EXPECT_EQ(delay.Points.size(), 1U) << "only the settled point's delay";
  }
}

// The series of the charts, found by their legend names, hold the figures of
// their own configuration.
TEST(ChartModelTest, EachSeriesCarriesItsOwnConfigurationsFigures) {
  load::StudySettings buffered;
  buffered.Stages = 3;
  load::StudySettings unbuffered = buffered;
  unbuffered.Depth = 0;
  load::LoadPointResult a = DistinctPoint(3);
  a.Throughput = 0.51;
  a.DelayMean = 5.5;
  load::LoadPointResult b = DistinctPoint(3);
  b.Throughput = 0.47;
  b.DelayMean = 4;
  b.DelaySettled = true;
  const ChartPage page = BuildCharts({{buffered, {a}}, {unbuffered, {b}}}, Language::Russian);
  EXPECT_NE(page.Title.find("Баньян-сеть 8×8"), std::string::npos) << page.Title;
  EXPECT_NE(page.Title.find("равномерный трафик"), std::string::npos) << page.Title;
  ASSERT_EQ(page.Panels.size(), 4U);
  std::map<std::string, const ChartSeries*> throughput;
  for (const ChartSeries& s : page.Panels[0].Series) throughput[s.Name] = &s;
  ASSERT_EQ(throughput.count("модель: буфер на один пакет"), 1U);
  ASSERT_EQ(throughput.count("модель: без буфера"), 1U);
  EXPECT_EQ(throughput["модель: буфер на один пакет"]->Points[0].Y, 0.51);
  EXPECT_EQ(throughput["модель: без буфера"]->Points[0].Y, 0.47);
  EXPECT_NEAR(throughput["модель: без буфера"]->Points[0].High, 0.47 + 0.012, 1e-12);
  // The theory's curves are the theory's, each under its own name.
  ASSERT_EQ(throughput.count("теория Пателя (без буфера)"), 1U);
  ASSERT_EQ(throughput.count("кроссбар без буфера, теория"), 1U);
  for (const ChartPoint& p : throughput["теория Пателя (без буфера)"]->Points) {
    EXPECT_DOUBLE_EQ(p.Y, load::PatelThroughput(3, p.X));
  }
  for (const ChartPoint& p : throughput["кроссбар без буфера, теория"]->Points) {
    EXPECT_DOUBLE_EQ(p.Y, load::CrossbarThroughput(3, p.X));
  }
  std::map<std::string, const ChartSeries*> delay;
  for (const ChartSeries& s : page.Panels[1].Series) delay[s.Name] = &s;
  ASSERT_EQ(delay.count("средняя: буфер на один пакет (не установилась)"), 1U);
  ASSERT_EQ(delay.count("средняя: без буфера"), 1U);
  EXPECT_EQ(delay["средняя: без буфера"]->Points[0].Y, 4);
  EXPECT_EQ(delay["99-й процентиль: без буфера"]->Points[0].Y, 17);
}

TEST(ChartModelTest, SizesThatDifferNameTheirSeriesAndEnglishOnRequest) {
  load::StudySettings small;
  small.Stages = 3;
  load::StudySettings large;
  large.Stages = 6;
  large.Pattern = {load::TrafficKind::Uniform, 0};
  const ChartPage page =
      BuildCharts({{small, {DistinctPoint(3)}}, {large, {DistinctPoint(6)}}}, Language::English);
  // What the configurations share goes into the title and what differs goes into the series names.
  // Here the buffers are shared and the sizes are not, so "8×8" moves to the legend.
  EXPECT_EQ(page.Title.find("8×8"), std::string::npos) << "sizes differ: " << page.Title;
  EXPECT_NE(page.Title.find("one-packet buffers"), std::string::npos) << page.Title;
  std::vector<std::string> names;
  for (const ChartSeries& s : page.Panels[0].Series) names.push_back(s.Name);
  // The order is part of the check: first the measured series in the order of the configurations,
  // then the two theory curves of each size. Sizes follow from the stages, 2^3 = 8 and 2^6 = 64
  // ports.
  const std::vector<std::string> expected = {
      "model: 8×8, one-packet buffers",     "model: 64×64, one-packet buffers",
      "Patel's theory (no buffers), 8×8",   "crossbar without buffers, theory, 8×8",
      "Patel's theory (no buffers), 64×64", "crossbar without buffers, theory, 64×64"};
  EXPECT_EQ(names, expected);
  // Occupancy is drawn over the stage number, so the deepest network, with 6 stages, sets the
  // right end of the axis shared with the 3-stage series.
  const ChartPanel& occupancy = page.Panels[3];
  EXPECT_EQ(occupancy.Series[1].Points.size(), 6U) << "one point per stage";
  EXPECT_EQ(occupancy.XMax, 6);
}

TEST(ChartModelTest, HotspotDelaysGoOnALogScaleWithoutTheUniformTheory) {
  load::StudySettings hot;
  hot.Pattern = {load::TrafficKind::Hotspot, 0.2};
  const ChartPage page = BuildCharts({{hot, {DistinctPoint(3)}}}, Language::Russian);
  EXPECT_TRUE(page.Panels[1].LogY);
  // The one series left is the measured one. Under uniform traffic each size also gets Patel's
  // curve and the crossbar's, as in the test above.
  EXPECT_EQ(page.Panels[0].Series.size(), 1U) << "Patel's figure is for uniform traffic";
}

// The occupancy by stage of a fabric with one stage is a single point: its
// axis is wide enough to draw it, and the output queues' figure is named as
// the packets per output it is.
TEST(ChartModelTest, AOneStageOccupancyIsDrawnAndNamedForWhatItCounts) {
  struct Case {
    load::FabricKind fabric;
    int stages;
    int depth;
    const char* title;
    const char* axis;
  };
  const Case cases[] = {
      {load::FabricKind::CrossbarOutput, 4, 0, "Occupancy of the output queues at load 0.75",
       "Packets per output queue"},
      {load::FabricKind::BatcherBanyan, 3, 4, "Occupancy of the stages at load 0.75",
       "Packets per input of the stage"},
      {load::FabricKind::Crossbar, 3, 0, "Occupancy of the stages at load 0.75",
       "Share of the inputs holding a packet"},
      {load::FabricKind::Banyan, 1, 1, "Occupancy of the stages at load 0.75",
       "Share of the inputs holding a packet"},
  };
  for (const Case& c : cases) {
    load::StudySettings settings;
    settings.Fabric = c.fabric;
    settings.Stages = c.stages;
    settings.Depth = c.depth;
    const ChartPanel panel =
        BuildCharts({{settings, {DistinctPoint(1)}}}, Language::English).Panels[3];
    EXPECT_EQ(panel.Title, c.title);
    EXPECT_EQ(panel.YTitle, c.axis);
    ASSERT_EQ(panel.Series.size(), 1U);
    ASSERT_EQ(panel.Series[0].Points.size(), 1U);
    const double x = panel.Series[0].Points[0].X;
    EXPECT_LT(panel.XMin, x) << c.title;
    EXPECT_GT(panel.XMax, x) << c.title;
    EXPECT_DOUBLE_EQ(panel.XMax - panel.XMin, 1.0);
  }
}

struct SweepCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of characters
  // GoogleTest accepts there.
  const char* name;
  // The sweep as typed on the command line, first:last:step.
  const char* text;
  std::vector<double> loads;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.name;
}

class SweepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, GivesExactlyThePointsOfTheStep) {
  std::string error;
  const auto loads = ParseSweep(GetParam().text, error);
  ASSERT_TRUE(loads) << error;
  // The doubles are compared exactly. Adding 0.1 three times, or multiplying it by 3, gives
  // 0.30000000000000004 and not 0.3, so a sweep computed that way fails; each load must be the
  // double nearest to its decimal.
  EXPECT_EQ(*loads, GetParam().loads);
}

// The last load is included when the steps reach it: 0.05:1:0.05 gives 20 points ending at exactly
// 1. When they don't, the sweep stops below it: 0:1:0.3 ends at 0.9, as 1.2 would pass 1. Equal
// ends give a single point.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepTest,
    testing::Values(SweepCase{"Default", "0.05:1:0.05", {0.05, 0.1,  0.15, 0.2,  0.25, 0.3,  0.35,
                                                         0.4,  0.45, 0.5,  0.55, 0.6,  0.65, 0.7,
                                                         0.75, 0.8,  0.85, 0.9,  0.95, 1.0}},
                    SweepCase{
                        "Tenths", "0.1:1:0.1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
                    SweepCase{"ThreeTenths", "0:1:0.3", {0, 0.3, 0.6, 0.9}},
                    SweepCase{"OnePoint", "0.7:0.7:0.1", {0.7}}),
    [](const testing::TestParamInfo<SweepCase>& test) { return test.param.name; });

TEST(OptionsTest, SeedsTakeEverySixtyFourBitNumberAndNothingElse) {
  std::string error;
  // The result is an optional, so a seed of zero is told apart from a refusal.
  EXPECT_EQ(ParseSeed("0", error), 0U);
  EXPECT_EQ(ParseSeed("18446744073709551615", error), 18446744073709551615ULL);
  // The limits are tested from both sides: 2^64 - 1 is taken above and 2^64 refused here. The
  // minus sign and the leading blank matter because the standard strtoull accepts both and would
  // turn "-1" into the largest seed.
  for (const char* bad : {"-1", "18446744073709551616", "1e3", "", " 5", "0x10"}) {
    // Emptied each time so that a message left by the previous bad input cannot satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(ParseSeed(bad, error)) << bad;
    EXPECT_NE(error.find("--seed"), std::string::npos) << bad;
  }
}

TEST(OptionsTest, ListsOfSizesAndBuffersGiveOneStudyEach) {
  const char* argv[] = {"banyan-load", "--stages", "3,6",    "--buffer", "1,0",
                        "--load",      "0.5",      "--seed", "42"};
  // The count covers the program name and the eight arguments after it; it has to change with the
  // array.
  const ParseResult parsed = ParseLoadOptions(9, argv);
  ASSERT_TRUE(parsed.Options) << parsed.Error;
  const std::vector<load::StudySettings>& studies = parsed.Options->Studies;
  ASSERT_EQ(studies.size(), 4U);
  // Sizes form the outer loop and buffers the inner one, both in the order typed, so each size is
  // followed by all its buffers. The one seed goes to every study.
  const std::vector<std::pair<int, int>> expected = {{3, 1}, {3, 0}, {6, 1}, {6, 0}};
  for (std::size_t i = 0; i < studies.size(); ++i) {
    EXPECT_EQ(studies[i].Stages, expected[i].first) << i;
    EXPECT_EQ(studies[i].Depth, expected[i].second) << i;
    EXPECT_EQ(studies[i].Seed, 42U);
    EXPECT_TRUE(studies[i].ExtendWarmup) << "the warm-up is chosen by default";
  }
}

// Takes the list by value because it puts the program name in front, where a real argv has it; the
// tests then list only the options.
ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "banyan-load");
  return ParseLoadOptions(static_cast<int>(args.size()), args.data());
}

// Every fabric and wiring named on the command line is the one that runs,
// and the CSV names it back the same.
TEST(OptionsTest, EveryFabricAndWiringIsTheOneNamed) {
  const std::pair<const char*, load::FabricKind> fabrics[] = {
      {"banyan", load::FabricKind::Banyan},
      {"crossbar", load::FabricKind::Crossbar},
      {"crossbar-input", load::FabricKind::CrossbarInput},
      {"crossbar-output", load::FabricKind::CrossbarOutput},
      {"batcher-banyan", load::FabricKind::BatcherBanyan}};
  for (const auto& [name, kind] : fabrics) {
    const ParseResult parsed = Parse({"--fabric", name, "--load", "0.5"});
    ASSERT_TRUE(parsed.Options) << name << ": " << parsed.Error;
    const load::StudySettings& settings = parsed.Options->Studies.front();
    EXPECT_EQ(settings.Fabric, kind) << name;
    EXPECT_EQ(load::FabricName(settings.Fabric), name);
    // Column 17 is the fabric, so the name typed, the name from FabricName and the name in the CSV
    // all have to agree.
    EXPECT_EQ(Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',')[17], name);
  }
  const std::pair<const char*, load::Wiring> wirings[] = {{"banyan", load::Wiring::Banyan},
                                                          {"omega", load::Wiring::Omega},
                                                          {"baseline", load::Wiring::Baseline},
                                                          {"butterfly", load::Wiring::Butterfly}};
  for (const auto& [name, wiring] : wirings) {
    const ParseResult parsed = Parse({"--wiring", name, "--load", "0.5"});
    ASSERT_TRUE(parsed.Options) << name << ": " << parsed.Error;
    const load::StudySettings& settings = parsed.Options->Studies.front();
    EXPECT_EQ(settings.Wires, wiring) << name;
    EXPECT_EQ(Split(Lines(FormatCsv({{settings, {DistinctPoint(3)}}}))[1], ',')[20], name);
    EXPECT_NE(DescribeNetwork(settings).find(std::string(name) + " network"), std::string::npos)
        << DescribeNetwork(settings);
  }
}

// A hot spot at any output is taken, named in the heading and the CSV, and
// one beyond the network's outputs is refused, for every size of a list.
TEST(OptionsTest, AHotSpotIsAtTheOutputNamed) {
  // Four stages give 16 outputs, so 11 exists here; the default 8x8 network would not have it.
  const ParseResult parsed = Parse({"--stages", "4", "--traffic", "hotspot:0.2@11"});
  ASSERT_TRUE(parsed.Options) << parsed.Error;
  const load::StudySettings& settings = parsed.Options->Studies.front();
  EXPECT_EQ(settings.Pattern.Kind, load::TrafficKind::Hotspot);
  EXPECT_EQ(settings.Pattern.HotFraction, 0.2);
  EXPECT_EQ(settings.Pattern.HotOutput, 11U);
  EXPECT_NE(DescribeNetwork(settings).find("(0.200 to output 11)"), std::string::npos)
      << DescribeNetwork(settings);
  EXPECT_EQ(Split(Lines(FormatCsv({{settings, {DistinctPoint(4)}}}))[1], ',')[13],
            "hotspot:0.200@11");
  const ParseResult plain = Parse({"--traffic", "hotspot:0.2"});
  ASSERT_TRUE(plain.Options) << plain.Error;
  EXPECT_EQ(plain.Options->Studies.front().Pattern.HotOutput, 0U);
  // The first case lists two sizes: output 11 fits the 16x16 network but not the 8x8 one, and one
  // misfit refuses the whole command. The messages are compared word for word, including the value
  // that was refused.
  const struct {
    std::vector<const char*> args;
    const char* error;
  } wrong[] = {
      {{"--stages", "3,4", "--traffic", "hotspot:0.2@11"},
       "--traffic: hot output 11 is not an output of the 8x8 network"},
      {{"--traffic", "hotspot:0.2@x"},
       "--traffic: the hot output must be a whole number from 0 up, got 'x'"},
      {{"--traffic", "hotspot:2@1"},
       "--traffic: the hotspot fraction must be a number in 0..1, got '2'"},
  };
  for (const auto& c : wrong) {
    const ParseResult refused = Parse(c.args);
    EXPECT_FALSE(refused.Options) << c.error;
    EXPECT_EQ(refused.Error, c.error);
  }
}

// Depths up to 64 are taken and named whole in the heading; a list is
// checked member by member; a fabric without buffers keeps none.
TEST(OptionsTest, BufferDepthsAreTakenAndNamedWhole) {
  for (const char* depth : {"2", "8", "63", "64"}) {
    const ParseResult parsed = Parse({"--buffer", depth, "--load", "0.5"});
    ASSERT_TRUE(parsed.Options) << depth << ": " << parsed.Error;
    const load::StudySettings& settings = parsed.Options->Studies.front();
    EXPECT_EQ(settings.Depth, std::stoi(depth));
    EXPECT_NE(DescribeNetwork(settings).find(std::string(", buffer ") + depth + ","),
              std::string::npos)
        << DescribeNetwork(settings);
  }
  EXPECT_FALSE(Parse({"--buffer", "65", "--load", "0.5"}).Options);
  for (const char* list : {"4,none", "none,4", "4,8,0"}) {
    const ParseResult parsed =
        Parse({"--fabric", "crossbar-input", "--buffer", list, "--load", "0.5"});
    EXPECT_FALSE(parsed.Options) << list;
    EXPECT_NE(parsed.Error.find("--buffer"), std::string::npos) << list;
  }
  for (const char* fabric : {"crossbar", "crossbar-output"}) {
    const ParseResult parsed = Parse({"--fabric", fabric, "--load", "0.5"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    ASSERT_EQ(parsed.Options->Studies.size(), 1U);
    EXPECT_EQ(parsed.Options->Studies.front().Depth, 0) << fabric;
  }
  // The fast engine asked for by name must run every buffer of a list, in
  // whichever order the list names them.
  for (const char* list : {"single,8", "8,single", "none,single,2"}) {
    const ParseResult parsed = Parse({"--engine", "fast", "--buffer", list, "--load", "0.5"});
    EXPECT_FALSE(parsed.Options) << list;
    EXPECT_NE(parsed.Error.find("--engine fast"), std::string::npos)
        << list << ": " << parsed.Error;
  }
  EXPECT_TRUE(Parse({"--engine", "fast", "--buffer", "single,none", "--load", "0.5"}).Options);
}

}  // namespace
}  // namespace banyan::loadtool

namespace banyan::loadtool {
namespace {

// A point's record gives back every figure exactly, the report made from it
// is the report of the point itself, and a damaged record is refused.
TEST(PointRecordTest, GivesBackThePointExactlyAndRefusesDamage) {
  load::StudySettings settings;
  settings.Stages = 3;
  settings.Cycles = 2000;
  settings.Warmup = 100;
  settings.Depth = 0;
  // A real run, short enough for a unit test, fills the counters and the delay data that
  // DistinctPoint leaves at their defaults.
  load::LoadPointResult point = load::RunStudy(settings, {0.7}, 1).front();
  point.DelayCi95 = std::nan("");  // as a point without an interval has
  // The sum is 0.30000000000000004, which takes 17 significant digits to write; a record with
  // fewer would read back as 0.3, a different double.
  point.Throughput = 0.1 + 0.2;    // a double that needs all its digits
  const std::string record = WritePointRecord(point);
  const auto back = ReadPointRecord(record);
  ASSERT_TRUE(back.has_value()) << record;
  // Comparing the rewritten text covers each figure the record holds, NaN among them, which is
  // never equal to itself and needs its own isnan check below.
  EXPECT_EQ(WritePointRecord(*back), record);
  EXPECT_EQ(back->Throughput, point.Throughput);
  EXPECT_TRUE(std::isnan(back->DelayCi95));
  EXPECT_EQ(back->Total.Delays, point.Total.Delays);
  EXPECT_EQ(back->Occupancy, point.Occupancy);
  EXPECT_EQ(FormatCsv({{settings, {*back}}}), FormatCsv({{settings, {point}}}));

  // In turn: nothing at all, a record cut in half, one with a value too many, one spoiled at its
  // first character, and a few numbers that are no record. The reader must therefore check the end
  // of the text as well as its start.
  for (const std::string& damaged : {std::string(), record.substr(0, record.size() / 2),
                                     record + " 7", "x" + record, std::string("1 2 3")}) {
    EXPECT_FALSE(ReadPointRecord(damaged).has_value()) << damaged.substr(0, 40);
  }
}

}  // namespace
}  // namespace banyan::loadtool

namespace banyan::loadtool {
namespace {

// The theory page's chart: every fabric at every size it is drawn for, each
// point on the bound or formula that size has.
TEST(TheoryPageTest, TheChartsFabricsMeetTheirTheoryAtEverySize) {
  constexpr int kLargest = 8;
  const ChartPage page = SaturationChart(4000, 4, kLargest);
  ASSERT_EQ(page.Panels.size(), 1U);
  std::map<std::string, const ChartSeries*> series;
  for (const ChartSeries& s : page.Panels[0].Series) series[s.Name] = &s;
  const auto expect = [&](const std::string& name, int step, double tolerance, auto truth) {
    ASSERT_EQ(series.count(name), 1U) << name;
    const std::vector<ChartPoint>& points = series[name]->Points;
    ASSERT_EQ(points.size(), static_cast<std::size_t>((kLargest - 2) / step + 1)) << name;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int bits = 2 + static_cast<int>(i) * step;
      EXPECT_EQ(points[i].X, bits) << name;
      EXPECT_NEAR(points[i].Y, truth(bits), tolerance) << name << ", " << (1 << bits) << " ports";
    }
  };
  expect("banyan, 2x2, no buffer", 1, 0.01,
         [](int bits) { return load::PatelThroughput(bits, 1); });
  expect("banyan, 4x4, no buffer", 2, 0.01,
         [](int bits) { return load::PatelThroughput(bits / 2, 1, 4); });
  expect("crossbar, no buffer", 1, 0.01,
         [](int bits) { return load::CrossbarThroughput(bits, 1); });
  expect("output-queued crossbar", 1, 0.02, [](int) { return 1.0; });
  // Head-of-line blocking: 0.6553 on 4 ports, falling towards 2 - sqrt 2.
  expect("input-queued crossbar", 1, 0.05,
         [](int bits) { return bits == 2 ? 0.6553 : 2 - std::sqrt(2.0) + 0.02; });
  for (const char* bound :
       {"Patel, 2x2, no buffer", "crossbar, no buffer: 1 - (1 - 1/N)^N",
        "input queues, N to infinity: 2 - sqrt 2", "output queues: everything"}) {
    ASSERT_EQ(series.count(bound), 1U) << bound;
    EXPECT_EQ(series[bound]->Kind, LineKind::Theory);
    EXPECT_EQ(series[bound]->Points.size(), static_cast<std::size_t>(kLargest - 1));
  }
  EXPECT_EQ(page.Panels[0].XMax, kLargest);
}

// The page gives each row its verdict and counts the rows held to their
// theory that lie within their intervals, apart from those shown beside.
TEST(TheoryPageTest, ThePageCountsTheCheckedRowsThatHeld) {
  const std::vector<load::TheoryRow> rows = load::TheoryRows(1000);
  std::vector<load::TheoryMeasurement> measured;
  int checked = 0;
  std::size_t firstChecked = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    measured.push_back({rows[i].Expected, 0.01});
    if (rows[i].Checked) {
      ++checked;
      firstChecked = std::min(firstChecked, i);
    }
  }
  ASSERT_LT(checked, static_cast<int>(rows.size())) << "a row shown beside";
  ASSERT_LT(firstChecked, rows.size());
  measured[firstChecked].Value = rows[firstChecked].Expected + 0.5;
  const TheoryPage page = MakeTheoryPage(rows, measured, 1000, "theory.svg");
  EXPECT_EQ(page.Checked, checked);
  EXPECT_EQ(page.Held, checked - 1);
  EXPECT_NE(page.Markdown.find(std::to_string(checked - 1) + " of " + std::to_string(checked) +
                               " rows lie within their intervals"),
            std::string::npos);
  const std::size_t failed = page.Markdown.find("| " + rows[firstChecked].Result + " |");
  ASSERT_NE(failed, std::string::npos);
  const std::string line = page.Markdown.substr(failed, page.Markdown.find('\n', failed) - failed);
  EXPECT_EQ(line.substr(line.size() - 10), "| **no** |") << line;
  EXPECT_NE(page.Markdown.find("](theory.svg)"), std::string::npos);
  EXPECT_EQ(RowVerdict(rows[firstChecked], measured[firstChecked]), "OUTSIDE");
}

}  // namespace
}  // namespace banyan::loadtool
