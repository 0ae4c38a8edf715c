// The drawing checked pixel by pixel at the coordinates the design fixes.
#include "ui/scheme_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "model/messages.h"
#include "model/run.h"
#include "qt/fonts.h"
#include "qt/picture_painter.h"
#include "tests/anchor_probe.h"
#include "tests/run_helpers.h"
#include "ui/texts.h"

namespace banyan::ui {
namespace {

using testing_support::RunFixture;

const QColor kUntouched(255, 0, 255);  // what the image held before drawing
const std::string kPacketA = "00100001011";
const std::string kPacketB = "10100001000";

QImage Draw(Scheme& scheme, const std::string& fieldA = kPacketA,
            const std::string& fieldB = kPacketB, int devicePixelRatio = 1) {
  QImage image(1323 * devicePixelRatio, 800 * devicePixelRatio, QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(kUntouched);
  QPainter painter(&image);
  SchemePainter(painter, SansFont(13), fieldA, fieldB).DrawScheme(scheme, kDesignPanelHeight);
  return image;
}

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

}  // namespace
}  // namespace banyan::ui

// Failures name colours, not bytes.
QT_BEGIN_NAMESPACE
void PrintTo(const QColor& colour, std::ostream* out) {
  *out << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}
QT_END_NAMESPACE

namespace banyan::ui {
namespace {

// A horizontal wire at y: its pen colour on rows covered, white around them.
void ExpectHorizontalWire(const QImage& image, int x, int y, const QColor& colour, int width) {
  SCOPED_TRACE("wire at " + std::to_string(x) + "," + std::to_string(y));
  EXPECT_EQ(At(image, x, y), colour);
  if (width == 2) {
    EXPECT_EQ(At(image, x, y - 1), colour);
    EXPECT_EQ(At(image, x, y - 2), SchemePainter::kWhite);
  } else {
    EXPECT_EQ(At(image, x, y - 1), SchemePainter::kWhite);
  }
  EXPECT_EQ(At(image, x, y + 1), SchemePainter::kWhite);
}

int CountColour(const QImage& image, QRect area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += At(image, x, y) == colour ? 1 : 0;
  }
  return count;
}

// Text is antialiased: its ink is every dark pixel.
int CountInk(const QImage& image, QRect area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x)
      count += At(image, x, y).lightness() < 128 ? 1 : 0;
  }
  return count;
}

// The pixels strictly inside an element's box, between its outline.
QRect Interior(const Kel& e) {
  return {e.X + 1, e.Y + 1, e.W - 2, e.H - 2};
}

// The row of a straight connection, inside the box.
QRect Row(const Kel& e, int y) {
  return {e.X + 1, y, e.W - 2, 1};
}

class SchemePainterTest : public testing::Test {
 protected:
  RunFixture initial{{1, kPacketA}, {2, kPacketB}};
};

TEST_F(SchemePainterTest, StubsAreColouredByThePacketTheyCarry) {
  const QImage image = Draw(initial.scheme);
  ExpectHorizontalWire(image, 70, 225, SchemePainter::kGreen, 2);   // input 1: packet A
  ExpectHorizontalWire(image, 70, 325, SchemePainter::kBlue, 2);    // input 2: packet B
  ExpectHorizontalWire(image, 70, 205, SchemePainter::kBlack, 1);   // input 0: empty
  ExpectHorizontalWire(image, 147, 205, SchemePainter::kBlack, 1);  // [1,1] Out0
}

TEST_F(SchemePainterTest, StubsSpanTheirContactsExactly) {
  const QImage image = Draw(initial.scheme);
  // Input stubs run from X - 15 to X - 1, output stubs from X + 60 to X + 74.
  EXPECT_EQ(At(image, 65, 205), SchemePainter::kBlack);
  EXPECT_EQ(At(image, 64, 205), SchemePainter::kWhite);
  EXPECT_EQ(At(image, 79, 205), SchemePainter::kBlack);
  EXPECT_EQ(At(image, 140, 205), SchemePainter::kBlack);
  EXPECT_EQ(At(image, 154, 205), SchemePainter::kBlack);
  EXPECT_EQ(At(image, 627, 585), SchemePainter::kBlack) << "[4,3] Out1";
  // A stub drawn towards the box ends one pixel short of it; its outer end is
  // drawn, even with no wire beyond it.
  EXPECT_EQ(At(image, 634, 585), SchemePainter::kBlack);
  EXPECT_EQ(At(image, 635, 585), SchemePainter::kWhite);
  EXPECT_EQ(At(image, 620, 585), SchemePainter::kBlack);
}

TEST_F(SchemePainterTest, BoxesCoverSixtyPixelsWithAnOutline) {
  const QImage image = Draw(initial.scheme);
  const Kel& e = initial.scheme(4, 3);  // box at (560, 545)
  for (const QPoint corner :
       {QPoint(560, 545), QPoint(619, 545), QPoint(560, 604), QPoint(619, 604)}) {
    EXPECT_EQ(At(image, corner.x(), corner.y()), SchemePainter::kBlack)
        << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(At(image, 620, 550), SchemePainter::kWhite);
  EXPECT_EQ(At(image, 590, 605), SchemePainter::kWhite);
  EXPECT_EQ(CountColour(image, Interior(e), SchemePainter::kBlack), 0) << "idle: no connections";
}

TEST_F(SchemePainterTest, SchemeAreaIsClearedAndCaptionsLieOutsideIt) {
  const QImage image = Draw(initial.scheme);
  EXPECT_EQ(At(image, 60, 180), SchemePainter::kWhite);
  EXPECT_EQ(At(image, 859, 764), SchemePainter::kWhite);
  EXPECT_EQ(At(image, 860, 500), kUntouched);
  EXPECT_EQ(At(image, 500, 765), kUntouched);
  EXPECT_EQ(At(image, 59, 400), kUntouched);
  // "входы" is written opaquely ending at x = 65, "выходы" starts at x = 634,
  // both at y = 155, above the scheme area.
  EXPECT_NE(At(image, 64, 156), kUntouched);
  EXPECT_EQ(At(image, 65, 156), kUntouched);
  EXPECT_NE(At(image, 634, 156), kUntouched);
  EXPECT_EQ(At(image, 633, 156), kUntouched);
  EXPECT_EQ(At(image, 634, 154), kUntouched);
}

TEST_F(SchemePainterTest, ElementLabelsAreCentredAboveTheirBoxes) {
  const QImage image = Draw(initial.scheme);
  const QFontMetrics metrics(SansFont(13));
  const int w = metrics.horizontalAdvance(QString::fromUtf8(draw::kElementLabelTemplate.data()));
  const int h = metrics.height();
  // The label's cell is white on the white area; its glyphs are black.
  const QRect cell(110 - w / 2, 183 - h,
                   metrics.horizontalAdvance(QString::fromStdString(ElementLabel(1, 1))), h);
  EXPECT_GT(CountInk(image, cell), 10);
  EXPECT_EQ(CountInk(image, QRect(80, 183, 60, 2)), 0) << "2 px gap";
}

TEST_F(SchemePainterTest, ConnectionsFollowStateAndBlocked) {
  RunFixture conflict({0, "00011111111"}, {1, "00111111111"});
  const QImage image = Draw(conflict.scheme, "00011111111", "00111111111");
  const Kel& e = conflict.scheme(1, 1);
  ASSERT_EQ(e.State, Straight);
  ASSERT_EQ(e.Blocked, 1);
  const int upper = CountColour(image, Row(e, e.In0.Y1), SchemePainter::kBlack);
  EXPECT_GT(upper, 10) << "In0 -> Out0 is drawn";
  EXPECT_LT(upper, e.W - 2) << "and dotted";
  EXPECT_EQ(CountColour(image, Row(e, e.In1.Y1), SchemePainter::kBlack), 0) << "In1 waits";

  // Both crossed lines when nothing waits, even with one packet.
  const QImage initialImage = Draw(initial.scheme);
  const Kel& first = initial.scheme(1, 1);
  ASSERT_EQ(first.State, Cross);
  const QRect between(first.X + 1, first.In0.Y1 + 1, first.W - 2, first.In1.Y1 - first.In0.Y1 - 1);
  EXPECT_GT(CountColour(initialImage, between, SchemePainter::kBlack), 10);
  EXPECT_EQ(CountColour(initialImage, Row(first, first.In0.Y1).adjusted(10, 0, -10, 0),
                        SchemePainter::kBlack),
            0)
      << "no straight line when crossed";
}

TEST_F(SchemePainterTest, OnlyTheTwoFirstStageElementsShowConnectionsAfterBuild) {
  const QImage image = Draw(initial.scheme);
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      const int dots =
          CountColour(image, Interior(initial.scheme(row, stage)), SchemePainter::kBlack);
      if (stage == 1 && row <= 2) {
        EXPECT_GT(dots, 10) << row << stage;
      } else {
        EXPECT_EQ(dots, 0) << row << stage;
      }
    }
  }
}

TEST_F(SchemePainterTest, WiresBetweenStagesFollowTheirPackets) {
  initial.Cycle();
  const QImage image = Draw(initial.scheme);
  ExpectHorizontalWire(image, 230, 205, SchemePainter::kGreen, 2);  // [1,1] Out0 -> [1,2] In0
  ExpectHorizontalWire(image, 230, 345, SchemePainter::kBlue, 2);   // [2,1] Out1 -> [2,2] In1
  ExpectHorizontalWire(image, 147, 205, SchemePainter::kGreen, 2);  // both stubs too
  ExpectHorizontalWire(image, 312, 205, SchemePainter::kGreen, 2);
  ExpectHorizontalWire(image, 70, 225, SchemePainter::kBlack, 1);  // input 1 is empty now
}

TEST_F(SchemePainterTest, ColourFollowsTheCurrentFieldTexts) {
  // Equal fields: A is compared first, so nothing is blue.
  QImage image = Draw(initial.scheme, kPacketB, kPacketB);
  ExpectHorizontalWire(image, 70, 325, SchemePainter::kGreen, 2);
  // A field edited after the build no longer matches its packet.
  image = Draw(initial.scheme, "00100001111", kPacketB);
  ExpectHorizontalWire(image, 70, 225, SchemePainter::kBlack, 1);
  ExpectHorizontalWire(image, 70, 325, SchemePainter::kBlue, 2);
}

TEST_F(SchemePainterTest, DrawingEvaluatesEveryElement) {
  Kel& e = initial.scheme(1, 1);
  e.State = Idle;
  e.Blocked = 0;
  Draw(initial.scheme);
  EXPECT_EQ(e.State, Cross);
  EXPECT_EQ(e.Blocked, kNoWaitingInput);
}

TEST_F(SchemePainterTest, HighResolutionScalesEveryWidthWithTheDesign) {
  // At a device-pixel ratio of 2 each design pixel is 2 x 2 device pixels.
  initial.Cycle();
  const QImage image = Draw(initial.scheme, kPacketA, kPacketB, 2);
  const auto column = [&image](int x, int fromY, int toY) {
    std::vector<QColor> colours;
    for (int y = fromY; y <= toY; ++y) colours.push_back(At(image, x, y));
    return colours;
  };
  const QColor w = SchemePainter::kWhite;
  const QColor k = SchemePainter::kBlack;
  const QColor g = SchemePainter::kGreen;
  const QColor b = SchemePainter::kBlue;
  // A 1-px empty stub at design y 205 covers device rows 410 and 411.
  EXPECT_EQ(column(142, 409, 412), (std::vector<QColor>{w, k, k, w}));
  // A 2-px wire carrying A at design y 205 covers design rows 204 and 205.
  EXPECT_EQ(column(460, 407, 412), (std::vector<QColor>{w, g, g, g, g, w}));
  EXPECT_EQ(column(460, 687, 692), (std::vector<QColor>{w, b, b, b, b, w}));
  // Box outlines are one design pixel wide.
  EXPECT_EQ(At(image, 160, 380), k);
  EXPECT_EQ(At(image, 161, 380), k);
  EXPECT_EQ(At(image, 162, 380), w);
}

TEST(SchemePainterEmptyTest, EmptyNetworkShowsBoxesAndBlackWiresOnly) {
  Scheme scheme;
  BuildScheme(scheme, kDesignPanelHeight);
  const QImage image = Draw(scheme);
  const QRect area(60, 165, 800, 600);
  EXPECT_EQ(CountColour(image, area, SchemePainter::kGreen), 0);
  EXPECT_EQ(CountColour(image, area, SchemePainter::kBlue), 0);
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      EXPECT_EQ(CountColour(image, Interior(scheme(row, stage)), SchemePainter::kBlack), 0);
    }
  }
}

// Where each text of the scheme is written, from the design's coordinates
// alone: an element at row r, stage s has its box at (80 + 240 (s - 1),
// 185 + 120 (r - 1)), 60 px square, with its stubs 15 px long at 20 and 40 px
// below its top. Each text is drawn again, by itself, at its designed place on
// a white page, and its cell (its advance by the font's height) must match the
// drawing pixel for pixel.
struct PlacedText {
  QString text;
  int x;
  int y;  // the top-left of the text's cell
  bool bold;
};

std::vector<PlacedText> DesignedTexts() {
  const QFont normal = SansFont(13);
  const QFont bold = SansFont(13, true);
  const QFontMetrics n(normal);
  const QFontMetrics b(bold);
  const QString element = QString::fromUtf8(u8"КЭ");
  std::vector<PlacedText> texts;
  const int labelWidth = n.horizontalAdvance(element + "44");
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      const int x = 80 + 240 * (stage - 1);
      const int y = 185 + 120 * (row - 1);
      texts.push_back({element + QString::number(row) + QString::number(stage),
                       x + 30 - labelWidth / 2, y - n.height() - 2, false});
      const int outer = x + 74;  // the output stubs' outer end
      texts.push_back({"0", outer - n.horizontalAdvance("0") - 1, y + 20 - n.height() - 2, false});
      texts.push_back({"1", outer - n.horizontalAdvance("1") - 1, y + 40 + 2, false});
    }
  }
  const QString inputs = QString::fromUtf8(u8"входы");
  texts.push_back({inputs, 65 - b.horizontalAdvance(inputs), 155, true});
  texts.push_back({QString::fromUtf8(u8"выходы"), 634, 155, true});
  const int w0 = b.horizontalAdvance("0");
  const char* binary[] = {"000", "001", "010", "011", "100", "101", "110", "111"};
  for (int port = 0; port < 8; ++port) {
    const int y = 185 + 120 * (port / 2) + (port % 2 == 0 ? 20 : 40);  // its stub's height
    texts.push_back({QString::number(port), 65 - 3 * w0, y - b.height() / 2, true});
    texts.push_back({QString::fromLatin1(binary[port]), 634 + 2 * w0, y - b.height() / 2, true});
  }
  return texts;
}

TEST_F(SchemePainterTest, EveryTextIsWrittenAtItsDesignedPlace) {
  const QImage drawn = Draw(initial.scheme);
  for (const PlacedText& t : DesignedTexts()) {
    const QFont font = SansFont(13, t.bold);
    const QFontMetrics metrics(font);
    QImage reference(drawn.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    QPainter painter(&reference);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(t.x, t.y + metrics.ascent(), t.text);
    painter.end();
    const QRect cell(t.x, t.y, metrics.horizontalAdvance(t.text), metrics.height());
    ASSERT_GT(CountInk(reference, cell), 0) << t.text.toStdString();
    int differing = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        differing += drawn.pixel(x, y) != reference.pixel(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << "\"" << t.text.toStdString() << "\" at " << t.x << "," << t.y;
  }
}

// A crossed element in a conflict shows the winner's dotted line only: with
// priority 0 In0 goes first and In1 waits, with priority 1 the other way.
TEST(SchemePainterConflictTest, ACrossedElementShowsOnlyTheWinnersConnection) {
  struct Case {
    const char* packets;  // both packets' text: the same first bit makes a conflict
    std::int32_t priority;
    bool in0Drawn;
  };
  for (const Case& c : {Case{"10011111111", 0, true}, Case{"00011111111", 1, false}}) {
    SCOPED_TRACE(std::string(c.packets) + ", priority " + std::to_string(c.priority));
    Scheme scheme;
    BuildScheme(scheme, kDesignPanelHeight);
    Kel& e = scheme(1, 1);
    PlaceAtInput(scheme, 0, c.packets);
    PlaceAtInput(scheme, 1, c.packets);
    e.Priority = c.priority;
    const QImage image = Draw(scheme, c.packets, "");
    ASSERT_EQ(e.State, Cross);
    ASSERT_EQ(e.Blocked, c.in0Drawn ? 1 : 0);
    // In the box's left quarter In0 -> Out1 runs near the top, In1 -> Out0
    // near the bottom.
    const int fromIn0 = CountColour(image, QRect(e.X + 1, e.In0.Y1, 15, 6), SchemePainter::kBlack);
    const int fromIn1 =
        CountColour(image, QRect(e.X + 1, e.In1.Y1 - 5, 15, 6), SchemePainter::kBlack);
    EXPECT_EQ(fromIn0 > 0, c.in0Drawn) << fromIn0;
    EXPECT_EQ(fromIn1 > 0, !c.in0Drawn) << fromIn1;
  }
}

}  // namespace
}  // namespace banyan::ui

namespace banyan::ui {
namespace {

// The painter's ink of the anchor probe, on a white image.
struct Ink {
  int Left = 1 << 20;
  int Right = -1;  // the last dark column
  int Top = 1 << 20;
  int Bottom = -1;
};

Ink InkAround(const QImage& image, double x, double y) {
  Ink ink;
  for (int py = static_cast<int>(y) - 45; py <= static_cast<int>(y) + 45; ++py) {
    for (int px = static_cast<int>(x) - 50; px <= static_cast<int>(x) + 50; ++px) {
      if (qGray(image.pixel(px, py)) >= 128) continue;
      ink.Left = std::min(ink.Left, px);
      ink.Right = std::max(ink.Right, px);
      ink.Top = std::min(ink.Top, py);
      ink.Bottom = std::max(ink.Bottom, py);
    }
  }
  return ink;
}

// The Qt replayer, on the desktop and in its slides, places every anchor and
// box edge where the picture says (the canvas and the page's SVG are held to
// the same probe in the page's tests).
TEST(PicturePainterTest, TextsAndBoxesStandWhereTheirAnchorsAre) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintPicture(painter, testing_support::AnchorProbe(), SansFont(13));
  }
  const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  const draw::Box box = testing_support::kProbeBox;
  const int left = static_cast<int>(box.X);
  const int right = static_cast<int>(box.X + box.W);
  const int top = static_cast<int>(box.Y);
  const int bottom = static_cast<int>(box.Y + box.H);
  for (const int x : {left, right}) {
    EXPECT_TRUE(dark(x, 6)) << "column " << x;
    EXPECT_FALSE(dark(x - 1, 6) || dark(x + 1, 6)) << "beside column " << x;
  }
  for (const int y : {top, bottom}) {
    EXPECT_TRUE(dark(7, y)) << "row " << y;
    EXPECT_FALSE(dark(7, y - 1) || dark(7, y + 1)) << "beside row " << y;
  }
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const double x = testing_support::kProbeColumns[column];
      const double y = testing_support::kProbeRows[row];
      const Ink ink = InkAround(image, x, y);
      const std::string where = "anchor " + std::to_string(column) + "," + std::to_string(row);
      ASSERT_GE(ink.Right, ink.Left) << where;
      if (column == 0) {
        EXPECT_NEAR(ink.Left, x, 3) << where;
      }
      if (column == 1) {
        EXPECT_NEAR((ink.Left + ink.Right + 1) / 2.0, x, 2) << where;
      }
      if (column == 2) {
        EXPECT_NEAR(ink.Right + 1, x, 3) << where;
      }
      if (row == 0) {
        EXPECT_GE(ink.Top, y) << where;
        EXPECT_LE(ink.Top, y + 9) << where;
      }
      if (row == 1) {
        EXPECT_NEAR((ink.Top + ink.Bottom + 1) / 2.0, y, 4) << where;
      }
      if (row == 2) {
        EXPECT_LE(ink.Bottom + 1, y) << where;
        EXPECT_GE(ink.Bottom + 1, y - 9) << where;
      }
    }
  }
}

}  // namespace
}  // namespace banyan::ui
