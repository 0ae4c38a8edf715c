// Pictures as plain data: their JSON form, the designed scheme's picture and
// the lab's, each checked against what the model holds, and against golden
// files that the page's build is held to as well.
#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/fabrics/crossbar.h"
#include "core/fabrics/delta_network.h"
#include "core/fabrics/voq_crossbar.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_texts.h"
#include "core/lab/scenario.h"
#include "core/pictures/board_picture.h"
#include "core/pictures/delay_histogram.h"
#include "core/pictures/legend.h"
#include "core/pictures/network_picture.h"
#include "core/pictures/picture.h"
#include "core/pictures/scheme_picture.h"
#include "model/messages.h"
#include "model/packet.h"
#include "tests/anchor_probe.h"
#include "tests/run_helpers.h"

namespace banyan::draw {
namespace {

using testing_support::RunFixture;

// Widths of a plausible window font, fixed so that the pictures are the same
// on every machine.
constexpr SchemeTextMetrics kMetrics{34, 8};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The golden file's text; with BANYAN_UPDATE_GOLDEN set, `actual` becomes it.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(BANYAN_SOURCE_DIR) + "/tests/golden/" + name;
  if (std::getenv("BANYAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
  }
  EXPECT_EQ(ReadFile(path), actual) << "differs from " << path;
}

// A design line's pen, decided once for every replayer: its stroke covers
// the pixels from the start up to, not including, the end, and across it the
// line's own row for 1 px, that row and the one before for 2 px.
TEST(PictureTest, ADesignLinesPenCoversThePixelsTheConventionNames) {
  const struct {
    Point from, to;
    double width;
    Point penFrom, penTo;
  } cases[] = {
      {{10, 5}, {20, 5}, 1, {10, 5.5}, {20, 5.5}},  // rightward: columns 10..19 of row 5
      {{20, 5}, {10, 5}, 1, {21, 5.5}, {11, 5.5}},  // leftward: columns 20 down to 11
      {{10, 5}, {20, 5}, 2, {10, 5}, {20, 5}},      // 2 px: rows 4 and 5
      {{3, 0}, {3, 8}, 1, {3.5, 0}, {3.5, 8}},      // downward: rows 0..7 of column 3
      {{3, 8}, {3, 0}, 2, {3, 9}, {3, 1}},          // upward, 2 px: columns 2 and 3
  };
  for (const auto& c : cases) {
    const Segment pen =
        DesignPen(Line{c.from, c.to, kBlack, c.width, Dash::Solid, LineFit::DesignPixels});
    EXPECT_DOUBLE_EQ(pen.From.X, c.penFrom.X) << c.from.X << "," << c.from.Y;
    EXPECT_DOUBLE_EQ(pen.From.Y, c.penFrom.Y) << c.from.X << "," << c.from.Y;
    EXPECT_DOUBLE_EQ(pen.To.X, c.penTo.X) << c.from.X << "," << c.from.Y;
    EXPECT_DOUBLE_EQ(pen.To.Y, c.penTo.Y) << c.from.X << "," << c.from.Y;
  }
}

// The picture every replayer is held to for its anchors and box edges; the
// page reads the same file.
TEST(PictureJsonTest, TheAnchorProbeIsTheGoldenOne) {
  ExpectGolden("anchor-probe.json", ToJson(testing_support::AnchorProbe()));
}

TEST(PictureJsonTest, WritesEveryOperationWithItsFields) {
  Picture picture;
  picture.Add(FillBox{{0, 0.5, 10, 2}, kWhite});
  picture.Add(StrokeBox{{1, 2, 3, 4}, kBlack, 1, true, {1, 2, 255}});
  picture.Add(Line{{0, 0}, {0.1, 2}, {0, 128, 0}, 2, Dash::Dotted, LineFit::DesignPixels});
  picture.Add(Line{{257.52941176470586, -1.23456},
                   {-0.00004, 1e6 / 3},
                   kBlack,
                   1.5,
                   Dash::Solid,
                   LineFit::Smooth});
  picture.Add(Text{{5, 6},
                   "КЭ\"1\\\n",
                   HorizontalAnchor::Centre,
                   VerticalAnchor::Bottom,
                   {12.5, true},
                   kBlack,
                   TextGround::Cleared});
  EXPECT_EQ(
      ToJson(picture),
      "[\n"
      R"({"op":"fill","x":0,"y":0.5,"w":10,"h":2,"fill":"#ffffff"},)"
      "\n"
      R"({"op":"box","x":1,"y":2,"w":3,"h":4,"stroke":"#000000","width":1,"fill":"#0102ff"},)"
      "\n"
      R"({"op":"line","x1":0,"y1":0,"x2":0.1,"y2":2,"stroke":"#008000","width":2,)"
      R"("dash":"dotted","fit":"design","px1":0.0237,"py1":0.0006,"px2":0.1237,"py2":2.0006},)"
      "\n"
      R"({"op":"line","x1":257.5294,"y1":-1.2346,"x2":0,"y2":333333.3333,"stroke":"#000000",)"
      R"("width":1.5,"dash":"solid","fit":"smooth"},)"
      "\n"
      R"({"op":"text","x":5,"y":6,"text":"КЭ\"1\\\u000a","h":"centre","v":"bottom",)"
      R"("size":12.5,"bold":true,"ink":"#000000","ground":"cleared"})"
      "\n]\n");
}

std::vector<Line> LinesOf(const Picture& picture) {
  std::vector<Line> lines;
  for (const Operation& operation : picture.Operations) {
    if (const auto* line = std::get_if<Line>(&operation)) lines.push_back(*line);
  }
  return lines;
}

// Every stub that holds a packet is drawn in that packet's colour, 2 px wide;
// every empty one black and 1 px.
void ExpectStubsColouredByPacket(const Scheme& scheme, const Picture& picture, const std::string& a,
                                 const std::string& b) {
  const std::vector<Line> lines = LinesOf(picture);
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      const Kel& e = scheme(row, stage);
      for (const KNt* c : {&e.In0, &e.In1, &e.Out0, &e.Out1}) {
        const Color expected = c->Packet == a   ? kPacketAColor
                               : c->Packet == b ? kPacketBColor
                                                : kBlack;
        int found = 0;
        for (const Line& line : lines) {
          if (line.Style == Dash::Solid && line.From.X == c->X1 && line.From.Y == c->Y1) {
            ++found;
            EXPECT_EQ(line.Stroke, expected) << "stub of element " << row << stage;
            EXPECT_EQ(line.Width, expected == kBlack ? 1.0 : 2.0);
          }
        }
        EXPECT_GE(found, 1) << "no stub drawn for element " << row << stage;
      }
    }
  }
}

int DottedLinesWithin(const Picture& picture, const Kel& e) {
  int count = 0;
  for (const Line& line : LinesOf(picture)) {
    if (line.Style == Dash::Dotted && line.From.X >= e.X && line.From.X < e.X + e.W &&
        line.From.Y >= e.Y && line.From.Y < e.Y + e.H) {
      ++count;
    }
  }
  return count;
}

TEST(SchemePictureTest, ShowsThePacketsTheSettingsAndABlocking) {
  // Both packets want output 0 of the first element of stage 1: one waits.
  const std::string a = EncodePacket("0", "11");
  const std::string b = EncodePacket("1", "8");
  RunFixture run({0, a}, {1, b});
  const Picture atStart = SchemePicture(run.scheme, kDesignPanelHeight, a, b, kMetrics);
  ExpectStubsColouredByPacket(run.scheme, atStart, a, b);
  ASSERT_NE(run.scheme(1, 1).Blocked, kNoWaitingInput);
  EXPECT_EQ(DottedLinesWithin(atStart, run.scheme(1, 1)), 1) << "the waiting input has none";
  EXPECT_EQ(DottedLinesWithin(atStart, run.scheme(2, 1)), 0) << "an idle element shows none";
  ExpectGolden("scheme-blocked-cycle0.json", ToJson(atStart));

  run.Cycles(2);
  const Picture later = SchemePicture(run.scheme, kDesignPanelHeight, a, b, kMetrics);
  ExpectStubsColouredByPacket(run.scheme, later, a, b);
  ExpectGolden("scheme-blocked-cycle2.json", ToJson(later));
}

TEST(SchemePictureTest, CaptionsAndLabelsStandWhereTheMetricsPutThem) {
  const std::string a = EncodePacket("1", "11");
  const std::string b = EncodePacket("5", "8");
  RunFixture run({1, a}, {2, b});
  const Picture picture = SchemePicture(run.scheme, kDesignPanelHeight, a, b, kMetrics);
  int labels = 0;
  for (const Operation& operation : picture.Operations) {
    const auto* text = std::get_if<Text>(&operation);
    if (text == nullptr) continue;
    EXPECT_EQ(text->Ground, TextGround::Opaque);
    if (text->Value == ElementLabel(2, 3)) {
      ++labels;
      const Kel& e = run.scheme(2, 3);
      EXPECT_EQ(text->At.X, e.X + e.W / 2 - kMetrics.LabelWidth / 2);
      EXPECT_EQ(text->At.Y, e.Y - 2);
      EXPECT_EQ(text->Vertical, VerticalAnchor::Bottom);
    }
    if (text->Value == "101") {
      ++labels;
      EXPECT_EQ(text->At.X, run.scheme.Output(5).X1 + 2 * kMetrics.BoldDigitWidth);
      EXPECT_TRUE(text->Face.Bold);
    }
  }
  EXPECT_EQ(labels, 2);
  ExpectGolden("scheme-default-cycle0.json", ToJson(picture));
}

}  // namespace
}  // namespace banyan::draw

namespace banyan::lab {
namespace {

TEST(NetworkPictureTest, WiresAndMarksCarryTheDestinationAndLossesTheRedCross) {
  LabSettings settings;
  settings.Stages = 2;
  settings.Load = 0;
  settings.Depth = 0;
  LabSession session(settings);
  // Inputs 0 and 1 both want the upper output of their element.
  ASSERT_TRUE(session.PlacePacket(0, 0));
  ASSERT_TRUE(session.PlacePacket(1, 1));
  const NetworkLayout layout(2, {0, 0, 400, 300});
  const auto hasFill = [](const draw::Picture& picture, draw::Color color) {
    for (const draw::Operation& operation : picture.Operations) {
      const auto* fill = std::get_if<draw::FillBox>(&operation);
      if (fill != nullptr && fill->Fill == color && fill->Area.W < 10) return true;
    }
    return false;
  };
  // Each waiting packet's request is a dotted line to the output it asks
  // for: both want the upper output, so the conflict shows as two lines
  // meeting there before the step.
  const auto dotted = [](const draw::Picture& picture) {
    std::vector<draw::Line> lines;
    for (const draw::Operation& operation : picture.Operations) {
      const auto* line = std::get_if<draw::Line>(&operation);
      if (line != nullptr && line->Style == draw::Dash::Dotted) lines.push_back(*line);
    }
    return lines;
  };
  const draw::Picture placed = NetworkPicture(session, layout);
  EXPECT_TRUE(hasFill(placed, DestinationColor(0, 4))) << "the packet for 0 waits, marked";
  EXPECT_TRUE(hasFill(placed, DestinationColor(1, 4))) << "so does the one for 1";
  const draw::Box first = layout.Box(1, 0);
  ASSERT_EQ(dotted(placed).size(), 2U) << "one element holds packets";
  for (const draw::Line& line : dotted(placed)) {
    EXPECT_GT(line.From.X, first.X);
    EXPECT_LT(line.To.X, first.X + first.W);
    EXPECT_EQ(line.To.Y, layout.PortY(0)) << "both ask for the upper output";
  }
  EXPECT_NE(dotted(placed)[0].From.Y, dotted(placed)[1].From.Y) << "from their own inputs";

  session.Step();
  const draw::Picture after = NetworkPicture(session, layout);
  int redLines = 0;
  for (const draw::Operation& operation : after.Operations) {
    const auto* line = std::get_if<draw::Line>(&operation);
    if (line != nullptr && line->Stroke == draw::Color{200, 0, 0}) ++redLines;
  }
  EXPECT_EQ(redLines, 2) << "one packet lost: one cross of two strokes";
  draw::ExpectGolden("network-2-stages-lost.json", draw::ToJson(after));
}

// Every network of two-by-two elements draws a coming conflict the same
// way, before the step: the requests of the two packets meet at one output
// of their element. With no buffer the step then loses exactly one packet
// there, so the lines meeting and the losses after the step must agree in
// every element of every cycle, whichever wiring draws them.
TEST(NetworkPictureTest, EveryTwoByTwoWiringShowsAComingConflictBeforeTheStep) {
  for (const load::Wiring wiring : {load::Wiring::Banyan, load::Wiring::Omega,
                                    load::Wiring::Baseline, load::Wiring::Butterfly}) {
    LabSettings settings;
    settings.Wires = wiring;
    settings.Depth = 0;
    LabSession session(settings);
    ASSERT_TRUE(Place(session, *ParsePermutation("4 1 3 5 7 0 6 2", 8).Value).Placed);
    const NetworkLayout layout(3, {0, 0, 600, 400});
    int conflicts = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
      // The ends of the requests drawn in each element, by stage and row.
      std::map<std::pair<int, std::uint32_t>, std::vector<double>> ends;
      for (const draw::Operation& operation : NetworkPicture(session, layout).Operations) {
        const auto* line = std::get_if<draw::Line>(&operation);
        if (line == nullptr || line->Style != draw::Dash::Dotted) continue;
        for (int stage = 1; stage <= 3; ++stage) {
          for (std::uint32_t row = 0; row < 4; ++row) {
            const draw::Box box = layout.Box(stage, row);
            if (line->From.X > box.X && line->From.X < box.X + box.W && line->From.Y > box.Y &&
                line->From.Y < box.Y + box.H) {
              ends[{stage, row}].push_back(line->To.Y);
            }
          }
        }
      }
      session.Step();
      for (int stage = 1; stage <= 3; ++stage) {
        for (std::uint32_t row = 0; row < 4; ++row) {
          const std::vector<double>& at = ends[{stage, row}];
          const bool meet = at.size() == 2 && at[0] == at[1];
          const bool lost =
              IsTwoByTwoBanyan(settings)
                  ? session.Element(stage, row).Dropped[0] || session.Element(stage, row).Dropped[1]
                  : session.LostAt(stage, 2 * row) || session.LostAt(stage, 2 * row + 1);
          EXPECT_EQ(meet, lost) << "wiring " << static_cast<int>(wiring) << ", cycle " << cycle
                                << ", stage " << stage << ", row " << row;
          conflicts += lost ? 1 : 0;
        }
      }
    }
    EXPECT_GT(conflicts, 0) << "the list blocks in wiring " << static_cast<int>(wiring);
  }
}

// A wire is in a packet's colour for the cycle the packet crossed it, as
// the legend says: when the packet then waits at the wire's end, the wire
// is black again. Inputs 0 and 2 for outputs 0 and 1 part at stage 1 and
// meet at stage 2, where the second waits.
TEST(NetworkPictureTest, AWireIntoAWaitingPacketIsBlack) {
  LabSettings settings;
  settings.Load = 0;
  LabSession session(settings);
  ASSERT_TRUE(session.PlacePacket(0, 0));
  ASSERT_TRUE(session.PlacePacket(2, 1));
  const NetworkLayout layout(3, {0, 0, 600, 400});
  // The colour of the wire from stage 1 into each input of stage 2.
  const auto into = [&](const draw::Picture& picture) {
    std::map<std::uint32_t, draw::Color> wires;
    for (const draw::Operation& operation : picture.Operations) {
      const auto* line = std::get_if<draw::Line>(&operation);
      if (line == nullptr || line->Style != draw::Dash::Solid) continue;
      for (std::uint32_t port = 0; port < 8; ++port) {
        if (line->To.X == layout.Box(2, port / 2).X && line->To.Y == layout.PortY(port)) {
          wires[port] = line->Stroke;
        }
      }
    }
    return wires;
  };
  session.Step();
  std::map<std::uint32_t, draw::Color> crossed = into(NetworkPicture(session, layout));
  int coloured = 0;
  for (const auto& [port, colour] : crossed) coloured += colour == draw::kBlack ? 0 : 1;
  EXPECT_EQ(coloured, 2) << "both crossed into stage 2";
  session.Step();
  ASSERT_TRUE(
      std::any_of(session.LastEvents().begin(), session.LastEvents().end(),
                  [](const CycleEvent& e) { return e.What == CycleEvent::Kind::Blocked; }) ||
      session.Network().InNetwork() == 2);
  for (const auto& [port, colour] : into(NetworkPicture(session, layout))) {
    EXPECT_EQ(colour, draw::kBlack) << "nothing crossed into stage 2 in cycle 2: port " << port;
  }
}

// A slide says what it shows: the network's size and cycle and every
// setting that runs, as the controls show them, across its top in type that
// fits the width, the network below it.
TEST(SlidePictureTest, ACaptionOfTheSettingsAndCycleStandsAboveTheNetwork) {
  LabSettings settings;
  settings.Stages = 4;
  settings.Load = 0.7;
  LabSession session(settings);
  for (int cycle = 0; cycle < 40; ++cycle) session.Step();
  EXPECT_EQ(SlideCaption(session),
            "Сеть 16×16, цикл 40. Тип сети: из элементов; Элементы: 2×2; Соединения: баньян; "
            "Ступеней: 4; Буфер: на один пакет; Приоритет: чередующийся; Нагрузка p: 0.70; "
            "Адреса: равномерный; Зерно: 1");
  const draw::Picture slide = SlidePicture(session, {0, 0, 1600, 900});
  const auto* caption = std::get_if<draw::Text>(&slide.Operations.back());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Value, SlideCaption(session));
  const double letters = 150;  // about as many as the caption has
  EXPECT_LE(caption->Face.Pixels * 0.55 * letters, 1600);
  EXPECT_GE(caption->Face.Pixels, 12) << "readable from the back of the room";
  for (std::size_t i = 0; i + 1 < slide.Operations.size(); ++i) {
    if (const auto* box = std::get_if<draw::StrokeBox>(&slide.Operations[i])) {
      EXPECT_GT(box->Area.Y, caption->At.Y + caption->Face.Pixels / 2) << "below the caption";
    }
  }
  // The hot spot's settings where it runs, and only there.
  settings.Pattern = {load::TrafficKind::Hotspot, 0.25};
  EXPECT_NE(SlideCaption(LabSession(settings)).find("Доля на выход: 0.25"), std::string::npos);
}

// The ports are headed "входы" and "выходы" as in the designed window, and
// each output is written in binary, the first stage's bit leftmost, with its
// read-outs beside.
TEST(NetworkPictureTest, OutputsAreWrittenInBinaryUnderTheirHeadings) {
  LabSettings settings;
  settings.Stages = 3;
  const LabSession session(settings);
  const draw::Picture picture = NetworkPicture(session, NetworkLayout(3, {0, 0, 600, 400}));
  std::vector<std::string> texts;
  for (const draw::Operation& operation : picture.Operations) {
    if (const auto* text = std::get_if<draw::Text>(&operation)) texts.push_back(text->Value);
  }
  const auto has = [&texts](std::string_view wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
  };
  EXPECT_TRUE(has(draw::kInputsCaption));
  EXPECT_TRUE(has(draw::kOutputsCaption));
  EXPECT_TRUE(has("000: 0"));
  EXPECT_TRUE(has("110: 0")) << "output 6 is reached by the bits 1, 1, 0";
  EXPECT_FALSE(has("6: 0"));
}

// Every element is named as the designed window and the log name it, its row
// and then its stage, at every size: the stage is the last digit.
TEST(NetworkPictureTest, ElementsAreNamedAsTheLogNamesThem) {
  for (const int stages : {2, 6}) {
    LabSettings settings;
    settings.Stages = stages;
    const LabSession session(settings);
    const NetworkLayout layout(stages, {0, 0, 1000, stages == 2 ? 300.0 : 820.0});
    ASSERT_GE(layout.Pitch(), 12) << "labels are drawn";
    std::set<std::string> names;
    for (const draw::Operation& operation : NetworkPicture(session, layout).Operations) {
      if (const auto* text = std::get_if<draw::Text>(&operation)) names.insert(text->Value);
    }
    const auto rows = static_cast<int>(layout.Ports() / 2);
    for (int stage = 1; stage <= stages; ++stage) {
      for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(names.count(ElementLabel(row, stage)), 1U) << row << ", " << stage;
      }
    }
  }
}

// Every box of a fabric's picture is where its layout puts it: a network's
// k x k elements k ports tall, a crossbar's one box; each input shows a cell
// for every packet its queue can hold; and a packet that crossed a crossbar
// in the last cycle is drawn across its box, from its input to its output,
// in its colour.
TEST(FabricPictureTest, BoxesQueuesAndCrossingsAreWhereTheFabricHasThem) {
  const auto boxes = [](const draw::Picture& picture) {
    std::vector<draw::Box> found;
    for (const draw::Operation& operation : picture.Operations) {
      const auto* box = std::get_if<draw::StrokeBox>(&operation);
      if (box != nullptr && box->Stroke == draw::kBlack) found.push_back(box->Area);
    }
    return found;
  };
  const auto freeSlots = [](const draw::Picture& picture) {
    int count = 0;
    for (const draw::Operation& operation : picture.Operations) {
      const auto* box = std::get_if<draw::StrokeBox>(&operation);
      if (box != nullptr && box->Stroke == kEmptySlot && box->Area.W < 20) ++count;
    }
    return count;
  };
  LabSettings network;
  network.Radix = 4;
  network.Stages = 2;
  network.Depth = 3;
  network.Load = 0;
  LabSession empty(network);
  const NetworkLayout layout(network, {0, 0, 1200, 700});
  const std::vector<draw::Box> elements = boxes(NetworkPicture(empty, layout));
  ASSERT_EQ(elements.size(), 8U) << "two stages of four 4x4 elements";
  for (const draw::Box& box : elements)
    EXPECT_NEAR(box.H, 4 * layout.Pitch(), layout.Pitch() * 0.31);
  EXPECT_EQ(freeSlots(NetworkPicture(empty, layout)), 2 * 16 * 3) << "every place of every queue";
  // However narrow the boxes, a queue stays inside its own.
  for (const draw::Box area : {draw::Box{0, 0, 1200, 700}, draw::Box{0, 0, 420, 500}}) {
    const NetworkLayout sized(network, area);
    const std::vector<draw::Box> inside = boxes(NetworkPicture(empty, sized));
    for (const draw::Operation& operation : NetworkPicture(empty, sized).Operations) {
      const auto* slot = std::get_if<draw::StrokeBox>(&operation);
      if (slot == nullptr || slot->Stroke != kEmptySlot) continue;
      const bool held = std::any_of(inside.begin(), inside.end(), [&](const draw::Box& box) {
        return slot->Area.X >= box.X && slot->Area.X + slot->Area.W <= box.X + box.W &&
               slot->Area.Y >= box.Y && slot->Area.Y + slot->Area.H <= box.Y + box.H;
      });
      ASSERT_TRUE(held) << "a queue's place at x " << slot->Area.X << " in a " << area.W
                        << "-wide picture";
    }
  }
  ASSERT_TRUE(empty.PlacePacket(5, 9));
  EXPECT_EQ(freeSlots(NetworkPicture(empty, layout)), 2 * 16 * 3 - 1) << "one taken";

  LabSettings crossbar;
  crossbar.Fabric = load::FabricKind::CrossbarInput;
  crossbar.Stages = 3;
  crossbar.Load = 0;
  LabSession session(crossbar);
  ASSERT_TRUE(session.PlacePacket(2, 6));
  const NetworkLayout wide(crossbar, {0, 0, 1200, 700});
  ASSERT_EQ(boxes(NetworkPicture(session, wide)).size(), 1U);
  session.Step();
  const draw::Color colour = DestinationColor(6, 8);
  bool crossed = false;
  for (const draw::Operation& operation : NetworkPicture(session, wide).Operations) {
    const auto* line = std::get_if<draw::Line>(&operation);
    if (line != nullptr && line->Stroke == colour && line->From.Y == wide.PortY(2) &&
        line->To.Y == wide.PortY(6)) {
      crossed = true;
    }
  }
  EXPECT_TRUE(crossed) << "input 2 to output 6, across the crossbar";
}

// Coloured by the next address digit, every packet's mark takes the colour
// of the digit its element routes it by, from a palette of k colours; a
// highlighted destination keeps its colour and every other packet is pale.
TEST(FabricPictureTest, PacketsAreColouredByTheirNextDigitOrHighlighted) {
  for (const int radix : {2, 4}) {
    LabSettings settings;
    settings.Radix = radix;
    settings.Stages = radix == 2 ? 3 : 2;
    settings.Load = 0.9;
    settings.Depth = radix == 2 ? 1 : 4;
    LabSession session(settings);
    for (int i = 0; i < 20; ++i) session.Step();
    const NetworkLayout layout(settings, {0, 0, 1200, 700});
    std::vector<PacketSpot> spots;
    const draw::Picture picture =
        NetworkPicture(session, layout, {Colouring::NextDigit, std::nullopt, std::nullopt}, &spots);
    ASSERT_GT(spots.size(), 5U);
    const int bits = std::countr_zero(static_cast<unsigned>(radix));
    for (const PacketSpot& spot : spots) {
      const std::uint32_t digit =
          (load::Destination(spot.Packet) >> (bits * (settings.Stages - spot.Column))) &
          static_cast<std::uint32_t>(radix - 1);
      bool drawn = false;
      for (const draw::Operation& operation : picture.Operations) {
        const auto* fill = std::get_if<draw::FillBox>(&operation);
        if (fill != nullptr && fill->Area.X == spot.Area.X && fill->Area.Y == spot.Area.Y) {
          drawn = fill->Fill == DigitColor(digit);
        }
      }
      EXPECT_TRUE(drawn) << "radix " << radix << ", column " << spot.Column;
    }
    const std::uint32_t chosen = load::Destination(spots.front().Packet);
    NetworkPicture(session, layout, {Colouring::Destination, chosen, std::nullopt}, &spots);
    const draw::Picture highlighted =
        NetworkPicture(session, layout, {Colouring::Destination, chosen, std::nullopt});
    for (const draw::Operation& operation : highlighted.Operations) {
      const auto* fill = std::get_if<draw::FillBox>(&operation);
      if (fill == nullptr || fill->Area.W >= 20) continue;
      bool isSpot = false;
      bool isChosen = false;
      for (const PacketSpot& spot : spots) {
        if (spot.Area.X == fill->Area.X && spot.Area.Y == fill->Area.Y) {
          isSpot = true;
          isChosen = load::Destination(spot.Packet) == chosen;
        }
      }
      if (!isSpot) continue;  // an output's key
      if (isChosen) {
        EXPECT_EQ(fill->Fill, DestinationColor(chosen, Ports(settings)));
      } else {
        EXPECT_EQ(fill->Fill, (draw::Color{215, 215, 215})) << "the other packets pale";
      }
    }
  }
  // The palette's colours differ from each other.
  for (std::uint32_t a = 0; a < 8; ++a) {
    for (std::uint32_t b = a + 1; b < 8; ++b) EXPECT_FALSE(DigitColor(a) == DigitColor(b));
  }
}

// Pointing at a packet tells where it came in, where it goes with the bits
// already routed by in brackets, and its age as the delay is counted.
TEST(FabricPictureTest, PointingAtAPacketTellsItsWay) {
  LabSettings settings;
  settings.Stages = 3;
  settings.Load = 0;
  LabSession session(settings);
  ASSERT_TRUE(session.PlacePacket(5, 6));
  session.Step();
  const NetworkLayout layout(settings, {0, 0, 900, 500});
  std::vector<PacketSpot> spots;
  NetworkPicture(session, layout, {}, &spots);
  ASSERT_EQ(spots.size(), 1U);
  EXPECT_EQ(spots[0].Column, 2) << "one stage crossed";
  const draw::Point middle{spots[0].Area.X + spots[0].Area.W / 2,
                           spots[0].Area.Y + spots[0].Area.H / 2};
  const std::optional<PacketSpot> found = SpotAt(spots, middle);
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(SpotAt(spots, {1, 1}).has_value());
  EXPECT_EQ(DescribePacket(session, layout, *found),
            Fill(texts::kInspectPacket, {"5", "6", "[1]10", "1", "3", "2"}));

  // A crossbar routes by no bit of the address: none is said to be passed.
  for (const load::FabricKind fabric :
       {load::FabricKind::Crossbar, load::FabricKind::Benes, load::FabricKind::Clos}) {
    LabSettings whole = settings;
    whole.Fabric = fabric;
    LabSession crossing(whole);
    ASSERT_TRUE(crossing.PlacePacket(5, 6));
    const NetworkLayout across(whole, {0, 0, 900, 500});
    std::vector<PacketSpot> at;
    NetworkPicture(crossing, across, {}, &at);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(DescribePacket(crossing, across, at.front()),
              Fill(texts::kInspectPacketWhole, {"5", "6", "110", "1"}))
        << load::FabricName(fabric);
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// What pointing at each packet of a busy network tells, as the desktop's
// build gives it: the page's inspector is held to the same file, point for
// point.
TEST(FabricPictureTest, EveryPacketPointedAtIsTheDesktopsOwn) {
  const char* settings = "view=lab&stages=4&buffer=4&load=0.8&seed=3";
  constexpr int kCycles = 20;
  const ParsedScenario parsed = ParseScenario(settings);
  ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
  LabSession session(std::get<LabScenario>(*parsed.Value).Settings);
  for (int i = 0; i < kCycles; ++i) session.Step();
  const NetworkLayout layout(session.Settings(), {0, 0, 900, 500});
  std::vector<PacketSpot> spots;
  NetworkPicture(session, layout, {}, &spots);
  ASSERT_GT(spots.size(), 30U);
  std::string all = std::string("# ") + settings + " " + std::to_string(kCycles) + "\n";
  std::set<std::string> told;
  for (const PacketSpot& spot : spots) {
    const draw::Point middle{spot.Area.X + spot.Area.W / 2, spot.Area.Y + spot.Area.H / 2};
    const std::optional<PacketSpot> found = SpotAt(spots, middle);
    ASSERT_TRUE(found.has_value());
    const std::string text = DescribePacket(session, layout, *found);
    told.insert(text);
    all += std::to_string(middle.X) + " " + std::to_string(middle.Y) + " " +
           std::to_string(load::Destination(found->Packet)) + " " + text + "\n";
  }
  EXPECT_EQ(told.size(), spots.size()) << "every packet told apart";
  draw::ExpectGolden("lab-inspector.txt", all);
}

// The legend explains every mark the pictures draw: each of its texts, the
// colours of the digits, the highlight's pale packets, a loss's red, the
// queues' greys, a long output queue's "+N", the boxes of a crossbar and a
// sorter.
TEST(LegendTest, EveryMarkOfThePicturesIsExplained) {
  const Legend legend = LegendPicture(14);
  std::set<std::string> words;
  std::set<std::uint32_t> fills;
  int boxes = 0;
  bool more = false;
  const auto rgb = [](draw::Color c) {
    return (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
  };
  for (const draw::Operation& operation : legend.Picture.Operations) {
    if (const auto* text = std::get_if<draw::Text>(&operation)) {
      words.insert(text->Value);
      more = more || text->Value.rfind('+', 0) == 0;
    }
    if (const auto* fill = std::get_if<draw::FillBox>(&operation)) fills.insert(rgb(fill->Fill));
    if (const auto* box = std::get_if<draw::StrokeBox>(&operation)) {
      fills.insert(rgb(box->Stroke));
      boxes += box->Stroke == draw::kBlack && box->Width == 1 ? 1 : 0;
    }
    if (const auto* line = std::get_if<draw::Line>(&operation)) fills.insert(rgb(line->Stroke));
  }
  for (const std::string_view text :
       {texts::kLegendBusyWire, texts::kLegendFreeWire, texts::kLegendPacket, texts::kLegendDigits,
        texts::kLegendHighlight, texts::kLegendMore, texts::kLegendCrossbar, texts::kLegendSorter,
        texts::kLegendVoq, texts::kLegendWaiting, texts::kLegendFreeSlot, texts::kLegendBar,
        texts::kLegendRequest, texts::kLegendLost, texts::kLegendOutput}) {
    EXPECT_EQ(words.count(std::string(text)), 1U) << text;
  }
  for (std::uint32_t digit = 0; digit < 8; ++digit) {
    EXPECT_EQ(fills.count(rgb(DigitColor(digit))), 1U) << "digit " << digit;
  }
  for (const draw::Color colour : {kPaleOther, kDropRed, kQueueFill, kEmptySlot}) {
    EXPECT_EQ(fills.count(rgb(colour)), 1U) << int{colour.R} << "," << int{colour.G};
  }
  EXPECT_TRUE(more) << "a long output queue's count";
  EXPECT_GE(boxes, 3) << "the crossbar's box and the sorter's before a banyan";
  EXPECT_NE(std::string(texts::kHelpKeys).find("Ctrl++"), std::string::npos) << "the zoom keys";
  EXPECT_NE(std::string(texts::kHelpKeysPage).find("Ctrl++"), std::string::npos);
}

// The lab's figures after a run, for settings of every kind, as the
// desktop's build gives them; the page's build is held to the same file.
TEST(LabFiguresTest, AfterARunAreTheDesktopsOwn) {
  const struct {
    const char* settings;
    int cycles;
  } cases[] = {
      {"view=lab&stages=3&buffer=none&load=1&seed=1", 20000},
      {"view=lab&stages=6&buffer=single&priority=random&load=0.8&traffic=hotspot&hot=0.2&seed=7",
       3000},
      {"view=lab&stages=4&buffer=none&priority=alternate&load=0.5&traffic=permutation&seed=99",
       5000},
      {"view=lab&stages=1&load=0.3&seed=123456789", 100},
      // The textbook's fabrics, each with its own theory.
      {"view=lab&fabric=crossbar-input&stages=4&buffer=4&load=1&seed=5", 4000},
      {"view=lab&radix=4&stages=2&buffer=16&wiring=butterfly&load=0.9&seed=2", 3000},
      {"view=lab&fabric=crossbar-output&stages=3&load=0.8&seed=3", 3000},
      {"view=lab&fabric=batcher-banyan&radix=8&stages=2&buffer=none&load=1&seed=4", 2000},
  };
  std::string all;
  for (const auto& c : cases) {
    const ParsedScenario parsed = ParseScenario(c.settings);
    ASSERT_TRUE(parsed.Value.has_value()) << parsed.Problem;
    LabSession session(std::get<LabScenario>(*parsed.Value).Settings);
    for (int i = 0; i < c.cycles; ++i) session.Step();
    const std::vector<std::string> lines = FigureLines(session);
    EXPECT_EQ(lines.front().find("цикл " + std::to_string(c.cycles)) != std::string::npos, true)
        << lines.front();
    all += std::string("# ") + c.settings + " " + std::to_string(c.cycles) + "\n";
    for (const std::string& line : lines) all += line + "\n";
  }
  draw::ExpectGolden("lab-figures.txt", all);
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

std::vector<draw::FillBox> Bars(const draw::Picture& picture) {
  std::vector<draw::FillBox> bars;
  for (const draw::Operation& operation : picture.Operations) {
    if (const auto* fill = std::get_if<draw::FillBox>(&operation)) bars.push_back(*fill);
  }
  return bars;
}

// A bar a delay, as tall as its share of the read-outs, the tallest up to the
// top of the share axis; delays spread wide share bars, never more than
// forty; with nothing read out, axes and no bars.
TEST(DelayHistogramTest, BarsAreTheSharesOfTheDelays) {
  load::Counters counted;
  counted.Delays = {0, 0, 0, 5, 3, 2};
  counted.ReadOut = 10;
  const draw::Box area{0, 0, 400, 250};
  const std::vector<draw::FillBox> bars = Bars(DelayHistogramPicture(counted, area, 12));
  ASSERT_EQ(bars.size(), 3U);
  EXPECT_NEAR(bars[1].Area.H / bars[0].Area.H, 0.6, 1e-9);
  EXPECT_NEAR(bars[2].Area.H / bars[0].Area.H, 0.4, 1e-9);
  EXPECT_LT(bars[0].Area.X, bars[1].Area.X);
  std::set<std::string> labels;
  for (const draw::Operation& operation : DelayHistogramPicture(counted, area, 12).Operations) {
    if (const auto* text = std::get_if<draw::Text>(&operation)) labels.insert(text->Value);
  }
  for (const char* wanted : {"3", "4", "5", "0.0", "0.5"}) {
    EXPECT_EQ(labels.count(wanted), 1U) << wanted;
  }

  counted.Delays.assign(1001, 0);
  counted.Delays[4] = 90;
  counted.Delays[1000] = 10;
  counted.ReadOut = 100;
  const std::vector<draw::FillBox> wide = Bars(DelayHistogramPicture(counted, area, 12));
  EXPECT_LE(wide.size(), 40U);
  EXPECT_GE(wide.size(), 20U);

  EXPECT_TRUE(Bars(DelayHistogramPicture(load::Counters{}, area, 12)).empty());
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// A packet that waited in the last cycle has a frame round its mark, and
// one that has just arrived or moved on has none: in the window's network
// and in a crossbar alike.
TEST(FabricPictureTest, AWaitingPacketIsFramedAndAnArrivedOneIsNot) {
  const auto frames = [](const draw::Picture& picture) {
    int count = 0;
    for (const draw::Operation& operation : picture.Operations) {
      const auto* box = std::get_if<draw::StrokeBox>(&operation);
      if (box != nullptr && box->Stroke == draw::kBlack && box->Width == 1.5) ++count;
    }
    return count;
  };
  for (const load::FabricKind fabric :
       {load::FabricKind::Banyan, load::FabricKind::CrossbarInput}) {
    LabSettings settings;
    settings.Fabric = fabric;
    settings.Stages = 3;
    settings.Load = 0;
    LabSession session(settings);
    // Both want output 0: one goes, the other waits.
    ASSERT_TRUE(session.PlacePacket(0, 0));
    ASSERT_TRUE(session.PlacePacket(1, 1));
    const NetworkLayout layout(settings, {0, 0, 900, 500});
    EXPECT_EQ(frames(NetworkPicture(session, layout)), 0) << "just placed, nothing waited";
    if (fabric == load::FabricKind::CrossbarInput) {
      ASSERT_TRUE(session.PlacePacket(2, 0));
    }
    session.Step();
    EXPECT_EQ(frames(NetworkPicture(session, layout)), 1) << static_cast<int>(fabric);
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

template <typename Mark>
std::vector<Mark> MarksOf(const draw::Picture& picture) {
  std::vector<Mark> found;
  for (const draw::Operation& operation : picture.Operations) {
    if (const auto* mark = std::get_if<Mark>(&operation)) found.push_back(*mark);
  }
  return found;
}

// A long queue drawn as a bar is filled from its head's end as far as the
// queue is full: every queue that holds packets, at its own stage and port.
TEST(FabricPictureTest, ALongQueuesBarIsFilledAsFarAsItIsFull) {
  LabSettings settings;
  settings.Stages = 6;
  settings.Depth = 64;
  settings.Load = 1;
  LabSession session(settings);
  for (int cycle = 0; cycle < 150; ++cycle) session.Step();
  const NetworkLayout layout(settings, {0, 0, 900, 600});
  const draw::Picture picture = NetworkPicture(session, layout);
  const auto fills = MarksOf<draw::FillBox>(picture);
  const auto frames = MarksOf<draw::StrokeBox>(picture);
  const auto* network = dynamic_cast<const load::DeltaNetwork*>(&session.Fabric());
  ASSERT_NE(network, nullptr);
  int queues = 0;
  for (int stage = 1; stage <= 6; ++stage) {
    const load::Fifos& level = network->Level(stage - 1);
    for (std::uint32_t port = 0; port < 64; ++port) {
      if (level.Count(port) == 0) continue;
      ++queues;
      const draw::Box element = layout.Box(stage, port / 2);
      const auto inside = [&](const draw::Box& b) {
        return b.X >= element.X && Right(b) <= Right(element) &&
               std::abs(b.Y + b.H / 2 - layout.PortY(port)) < 0.01;
      };
      const auto bar = std::find_if(frames.begin(), frames.end(), [&](const draw::StrokeBox& b) {
        return b.Stroke == kEmptySlot && inside(b.Area);
      });
      const auto full = std::find_if(fills.begin(), fills.end(), [&](const draw::FillBox& b) {
        return b.Fill == kQueueFill && inside(b.Area);
      });
      ASSERT_NE(bar, frames.end()) << "stage " << stage << ", port " << port;
      ASSERT_NE(full, fills.end()) << "stage " << stage << ", port " << port;
      EXPECT_NEAR(full->Area.W / bar->Area.W, level.Count(port) / 64.0, 1e-9)
          << "stage " << stage << ", port " << port;
      EXPECT_NEAR(Right(full->Area), Right(bar->Area), 1e-9) << "filled from the head's end";
    }
  }
  EXPECT_GT(queues, 20) << "a full network's queues";
}

// A queue's cells hold its packets head first, from the right where they
// leave; the head's request runs to the output of its box that its next
// digit names.
TEST(FabricPictureTest, QueuedPacketsStandInTheirOrderAndAskForTheirOwnOutput) {
  LabSettings crossbar;
  crossbar.Fabric = load::FabricKind::CrossbarInput;
  crossbar.Depth = 4;
  crossbar.Load = 1;
  LabSession session(crossbar);
  for (int cycle = 0; cycle < 30; ++cycle) session.Step();
  const NetworkLayout layout(crossbar, {0, 0, 1200, 700});
  std::vector<PacketSpot> spots;
  NetworkPicture(session, layout, {}, &spots);
  const auto* fabric = dynamic_cast<const load::Crossbar*>(&session.Fabric());
  ASSERT_NE(fabric, nullptr);
  int longQueues = 0;
  for (std::uint32_t port = 0; port < 8; ++port) {
    std::vector<PacketSpot> queue;
    for (const PacketSpot& spot : spots) {
      if (spot.Column == 1 && spot.Port == port) queue.push_back(spot);
    }
    std::sort(queue.begin(), queue.end(),
              [](const PacketSpot& a, const PacketSpot& b) { return a.Area.X > b.Area.X; });
    const load::Fifos& inputs = fabric->InputQueues();
    ASSERT_EQ(queue.size(), inputs.Count(port));
    if (queue.size() > 1) ++longQueues;
    for (std::uint32_t i = 0; i < queue.size(); ++i) {
      EXPECT_EQ(queue[i].Packet, inputs.At(port, i)) << "input " << port << ", place " << i;
    }
  }
  EXPECT_GT(longQueues, 2);

  LabSettings network;
  network.Radix = 4;
  network.Stages = 2;
  network.Depth = 3;
  network.Load = 0;
  LabSession placed(network);
  ASSERT_TRUE(placed.PlacePacket(9, 14));  // element 3, digit 3: its port 11
  ASSERT_TRUE(placed.PlacePacket(4, 1));   // element 2, digit 0: its port 4
  const NetworkLayout grid(network, {0, 0, 1200, 700});
  std::map<double, double> requests;  // from y to y
  for (const draw::Line& line : MarksOf<draw::Line>(NetworkPicture(placed, grid))) {
    if (line.Style == draw::Dash::Dotted) requests[line.From.Y] = line.To.Y;
  }
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[grid.PortY(9)], grid.PortY(11));
  EXPECT_EQ(requests[grid.PortY(4)], grid.PortY(4));
}

// The keyboard reads the packets as a page is read: column by column from
// the inputs, each column from the top, a queue from its head; the steps go
// round at the ends.
TEST(FabricPictureTest, TheKeyboardReadsThePacketsInOrder) {
  LabSettings settings;
  settings.Depth = 4;
  settings.Load = 0.9;
  LabSession session(settings);
  for (int cycle = 0; cycle < 30; ++cycle) session.Step();
  const NetworkLayout layout(settings, {0, 0, 900, 500});
  std::vector<PacketSpot> spots;
  NetworkPicture(session, layout, {}, &spots);
  const std::vector<PacketSpot> ordered = InReadingOrder(spots);
  ASSERT_GT(ordered.size(), 10U);
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    const PacketSpot& a = ordered[i - 1];
    const PacketSpot& b = ordered[i];
    EXPECT_LE(a.Column, b.Column) << "from the inputs on: " << i;
    if (a.Column == b.Column) {
      EXPECT_LE(a.Area.Y, b.Area.Y) << "from the top: " << i;
      if (a.Port == b.Port) {
        EXPECT_GT(a.Area.X, b.Area.X) << "from the head: " << i;
      }
    }
  }
  EXPECT_EQ(StepFocus(std::nullopt, 5, 1), 0U) << "the first, where none was reached";
  EXPECT_EQ(StepFocus(4U, 5, 1), 0U);
  EXPECT_EQ(StepFocus(0U, 5, -1), 4U);
  EXPECT_EQ(StepFocus(2U, 5, 0), 2U);
  EXPECT_EQ(StepFocus(2U, 0, 1), std::nullopt);
}

// A red cross marks a packet lost in the last cycle, and only that: a
// packet that waits is framed, in every way a queue is drawn.
TEST(FabricPictureTest, ARedCrossIsALossAndNeverAWait) {
  const auto crosses = [](const draw::Picture& picture) {
    int lines = 0;
    for (const draw::Line& line : MarksOf<draw::Line>(picture)) lines += line.Stroke == kDropRed;
    return lines / 2;
  };
  struct Case {
    const char* what;
    load::FabricKind fabric;
    int radix;
    int depth;
    int crosses;
  };
  const Case cases[] = {
      {"2x2, a single buffer", load::FabricKind::Banyan, 2, 1, 0},
      {"2x2, unbuffered", load::FabricKind::Banyan, 2, 0, 1},
      {"2x2, FIFOs", load::FabricKind::Banyan, 2, 3, 0},
      {"4x4, FIFOs", load::FabricKind::Banyan, 4, 3, 0},
      {"4x4, unbuffered", load::FabricKind::Banyan, 4, 0, 1},
      {"crossbar, input FIFOs", load::FabricKind::CrossbarInput, 2, 3, 0},
      {"crossbar, unbuffered", load::FabricKind::Crossbar, 2, 0, 1},
  };
  for (const Case& c : cases) {
    LabSettings settings;
    settings.Fabric = c.fabric;
    settings.Radix = c.radix;
    settings.Stages = c.radix == 2 ? 3 : 2;
    settings.Depth = c.depth;
    settings.Load = 0;
    LabSession session(settings);
    // Both for output 0 at once: one goes, the other waits or is lost.
    ASSERT_TRUE(session.PlacePacket(0, 0)) << c.what;
    ASSERT_TRUE(session.PlacePacket(1, c.fabric == load::FabricKind::Banyan ? 1 : 0)) << c.what;
    session.Step();
    const NetworkLayout layout(settings, {0, 0, 900, 500});
    EXPECT_EQ(crosses(NetworkPicture(session, layout)), c.crosses) << c.what;
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

std::size_t LettersOf(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// At every zoom step and size a class may see, the picture's texts stay in
// it and the port numbers stand apart: each number at least its type's
// height from the next, and every text (a letter taken as 0.62 of its type,
// an estimate on the wide side) within the picture's width.
TEST(NetworkPictureTest, NoTextRunsOffThePictureOrOverItsNeighbourAtAnyZoom) {
  const struct {
    const char* scenario;
    double width, height;
  } cases[] = {{"view=lab&stages=6&buffer=8&load=0.9", 330, 540},
               {"view=lab&stages=6&buffer=none&load=0.9", 560, 250},
               {"view=lab&stages=3&buffer=8&load=0.9", 330, 540},
               {"view=lab&radix=4&stages=2&buffer=4&load=0.9", 900, 900},
               {"view=lab&fabric=crossbar-output&stages=5&load=0.9", 600, 400},
               {"view=lab&fabric=benes&stages=6&buffer=none&load=0.9", 560, 540},
               {"view=lab&fabric=clos&stages=4&clos_n=2&clos_m=3&load=0.9", 330, 540}};
  for (const auto& c : cases) {
    const ParsedScenario parsed = ParseScenario(c.scenario);
    ASSERT_TRUE(parsed.Value) << parsed.Problem;
    LabSession session(std::get<LabScenario>(*parsed.Value).Settings);
    for (int i = 0; i < 40; ++i) session.Step();
    for (const double zoom : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5}) {
      const NetworkLayout layout(session.Settings(), {0, 0, c.width, c.height}, zoom);
      std::vector<double> numbers;                     // the inputs' numbers, top to bottom
      std::vector<std::pair<double, double>> headers;  // the columns' headings, left and right
      const draw::Box strip = layout.StageHeader(1);
      for (const draw::Operation& operation : NetworkPicture(session, layout).Operations) {
        const auto* text = std::get_if<draw::Text>(&operation);
        if (text == nullptr) continue;
        const double wide = 0.62 * text->Face.Pixels * static_cast<double>(LettersOf(text->Value));
        const double left = text->Horizontal == draw::HorizontalAnchor::Left ? text->At.X
                            : text->Horizontal == draw::HorizontalAnchor::Right
                                ? text->At.X - wide
                                : text->At.X - wide / 2;
        if (text->Horizontal == draw::HorizontalAnchor::Centre && text->At.Y < strip.Y + strip.H) {
          for (const auto& [otherLeft, otherRight] : headers) {
            EXPECT_TRUE(left + wide <= otherLeft || left >= otherRight)
                << c.scenario << " at " << zoom << ": «" << text->Value << "» over a heading";
          }
          headers.emplace_back(left, left + wide);
        }
        EXPECT_GE(left, -1) << c.scenario << " at " << zoom << ": «" << text->Value << "»";
        EXPECT_LE(left + wide, c.width + 1)
            << c.scenario << " at " << zoom << ": «" << text->Value << "»";
        if (text->Horizontal == draw::HorizontalAnchor::Right && text->At.X < layout.InputX()) {
          numbers.push_back(text->At.Y);
          EXPECT_LE(text->Face.Pixels, layout.FontPixels());
        }
      }
      ASSERT_GE(numbers.size(), 2U) << c.scenario;
      for (std::size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_GE(numbers[i] - numbers[i - 1], layout.FontPixels() - 1e-9)
            << c.scenario << " at " << zoom << ": numbers " << i - 1 << " and " << i;
      }
    }
  }
}

}  // namespace
}  // namespace banyan::lab

namespace banyan::lab {
namespace {

// The crossbar with virtual output queues is drawn as it stands: a cell in
// its output's colour for each queue that holds packets, an empty slot for
// each that does not, and the last cycle's matching across the box, one line
// for each output a packet crossed to.
TEST(NetworkPictureTest, TheVoqCrossbarShowsEveryQueueAndTheLastMatching) {
  const ParsedScenario parsed = ParseScenario("view=lab&fabric=crossbar-voq&buffer=4&load=0.9");
  ASSERT_TRUE(parsed.Value) << parsed.Problem;
  LabSession session(std::get<LabScenario>(*parsed.Value).Settings);
  for (int i = 0; i < 30; ++i) session.Step();
  const NetworkLayout layout(session.Settings(), {0, 0, 900, 500});
  const draw::Box box = layout.Box(1, 0);
  const auto& fabric = dynamic_cast<const load::VoqCrossbar&>(session.Fabric());
  std::uint32_t holding = 0;
  for (std::uint32_t i = 0; i < 8; ++i) {
    for (std::uint32_t o = 0; o < 8; ++o) holding += fabric.QueueLength(i, o) > 0 ? 1U : 0U;
  }
  std::uint32_t crossed = 0;
  for (const std::uint32_t from : session.CrossedFrom()) crossed += from != kNoPacket ? 1U : 0U;
  ASSERT_GT(holding, 0U);
  ASSERT_GT(crossed, 0U);
  std::uint32_t cells = 0;
  std::uint32_t slots = 0;
  std::uint32_t crossings = 0;
  const auto inside = [&](double x) { return x > box.X && x < box.X + box.W; };
  for (const draw::Operation& operation : NetworkPicture(session, layout).Operations) {
    if (const auto* fill = std::get_if<draw::FillBox>(&operation)) {
      cells += inside(fill->Area.X) && fill->Area.W <= 14 ? 1U : 0U;
    } else if (const auto* stroke = std::get_if<draw::StrokeBox>(&operation)) {
      slots += inside(stroke->Area.X) && stroke->Area.W <= 14 ? 1U : 0U;
    } else if (const auto* line = std::get_if<draw::Line>(&operation)) {
      crossings += inside(line->From.X) && line->Stroke != draw::kBlack ? 1U : 0U;
    }
  }
  ASSERT_GT(cells + slots, 0U) << "box " << box.X << " " << box.W;
  EXPECT_EQ(cells, holding);
  EXPECT_EQ(slots, 64 - holding);
  EXPECT_EQ(crossings, crossed);

  // Phase by phase, the coming matching in place of the last: its requests
  // dotted, then its grants as thin lines, then the accepted pairs in their
  // packets' colours, with the pointers iSLIP starts from.
  const std::optional<LabSession::MatchingPreview> coming = session.ComingMatching();
  ASSERT_TRUE(coming.has_value());
  const load::VoqScheduler::Iteration& first = coming->Iterations.front();
  std::uint32_t requests = 0;
  for (const auto& asked : first.Requests) requests += static_cast<std::uint32_t>(asked.size());
  std::uint32_t grants = 0;
  for (const std::uint32_t input : first.Grants)
    grants += input != load::VoqScheduler::kNone ? 1U : 0U;
  std::uint32_t accepts = 0;
  for (const std::uint32_t output : first.Accepts) {
    accepts += output != load::VoqScheduler::kNone ? 1U : 0U;
  }
  ASSERT_GT(requests, grants);
  const auto lines = [&](int phase) {
    PictureOptions options;
    options.Phase = phase;
    std::array<std::uint32_t, 3> counted{};  // dotted, thin black, coloured
    std::uint32_t pointers = 0;
    for (const draw::Operation& operation : NetworkPicture(session, layout, options).Operations) {
      if (const auto* line = std::get_if<draw::Line>(&operation);
          line != nullptr && inside(line->From.X)) {
        if (line->Style == draw::Dash::Dotted) {
          ++counted[0];
        } else if (line->Stroke == draw::kBlack) {
          ++counted[1];
        } else {
          ++counted[2];
        }
      } else if (const auto* text = std::get_if<draw::Text>(&operation)) {
        pointers += text->Value.rfind("р→", 0) == 0 || text->Value.rfind("с→", 0) == 0 ? 1U : 0U;
      }
    }
    EXPECT_EQ(pointers, 16U) << "phase " << phase << ": a grant and an accept pointer a port";
    return counted;
  };
  EXPECT_EQ(lines(0), (std::array<std::uint32_t, 3>{requests, 0, 0}));
  EXPECT_EQ(lines(1), (std::array<std::uint32_t, 3>{0, grants, 0}));
  EXPECT_EQ(lines(2), (std::array<std::uint32_t, 3>{0, 0, accepts}));
}

// The board draws every meeting of a banyan's packets at once, a red frame
// at each element output two of them want, and none for a permutation the
// banyan passes; each connection's path ends at the output the setting
// leads it to, a cross where that is not its own.
TEST(BoardPictureTest, EveryMeetingAndEveryPacketAstrayIsMarked) {
  LabSettings banyan;
  banyan.Stages = 3;
  const NetworkLayout layout(banyan, {0, 0, 900, 600});
  const auto count = [](const draw::Picture& picture, draw::Color stroke) {
    return std::count_if(picture.Operations.begin(), picture.Operations.end(),
                         [&](const draw::Operation& operation) {
                           const auto* box = std::get_if<draw::StrokeBox>(&operation);
                           return box != nullptr && box->Stroke == stroke && !box->Filled;
                         });
  };
  const auto crosses = [](const draw::Picture& picture) {
    return std::count_if(picture.Operations.begin(), picture.Operations.end(),
                         [](const draw::Operation& operation) {
                           const auto* line = std::get_if<draw::Line>(&operation);
                           return line != nullptr && line->Stroke == kDropRed;
                         }) /
           2;
  };
  ElementBoard board(banyan);
  const Permutation identity = {0, 1, 2, 3, 4, 5, 6, 7};
  board.Draw(identity);
  const auto meetings = load::AllMeetings(load::DigitWiring(load::Wiring::Banyan, 2, 3), identity);
  ASSERT_FALSE(meetings.empty());
  const draw::Picture blocked = BoardPicture(board, layout);
  EXPECT_EQ(count(blocked, kDropRed), static_cast<long>(meetings.size()));
  // A permutation a setting realises meets nowhere; under that setting every
  // packet arrives, and one element turned sends two astray.
  ASSERT_TRUE(board.ReadSetting("101101100011"));
  board.Draw(board.Realised());
  const draw::Picture passing = BoardPicture(board, layout);
  EXPECT_EQ(count(passing, kDropRed), 0);
  EXPECT_EQ(crosses(passing), 0);
  board.Act({HandBoard::Target::Kind::Element, 2, 1});
  EXPECT_EQ(crosses(BoardPicture(board, layout)), 2);
}

}  // namespace
}  // namespace banyan::lab
