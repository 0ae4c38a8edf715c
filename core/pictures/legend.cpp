/*
 * Draws the legend as one column of rows, with a sample mark on the left and its words on the
 * right. A single running height, y, ties the rows together: marks are placed around it, and
 * writing the words then moves it down one row. So each row adds its marks first and its words
 * last, and the final y gives the legend's height.
 */
#include "core/pictures/legend.h"

#include <string>

#include "core/lab/lab_texts.h"
#include "core/pictures/board_picture.h"
#include "core/pictures/network_picture.h"

namespace banyan::lab {
namespace {}  // namespace

// Row height, mark width and cell size are multiples of the font size, while line thicknesses and
// small gaps stay fixed in pixels. A font of 10 gives rows of 22, marks 50 wide and cells of 8;
// the examples below use these numbers.
Legend LegendPicture(double fontPixels) {
  Legend legend;
  draw::Picture& p = legend.Picture;
  const double row = fontPixels * 2.2;
  const double markWidth = fontPixels * 5;
  const double cell = fontPixels * 0.8;
  const draw::Color colour = DestinationColor(5, 8);
  // The middle of the current row, not its top, so the first row spans 0 to row.
  double y = row / 2;
  // Ends the row: y is captured by reference and advanced here, so a mark added after this call
  // lands in the next row.
  const auto text = [&](std::string_view words) {
    p.Add(draw::Text{{markWidth + fontPixels, y},
                     std::string(words),
                     draw::HorizontalAnchor::Left,
                     draw::VerticalAnchor::Middle,
                     draw::Font{fontPixels, false},
                     draw::kBlack,
                     draw::TextGround::None});
    y += row;
  };
  const auto line = [&](double x1, double y1, double x2, double y2, draw::Color stroke,
                        double thickness, draw::Dash dash) {
    p.Add(draw::Line{{x1, y1}, {x2, y2}, stroke, thickness, dash, draw::LineFit::Smooth});
  };

  line(0, y, markWidth, y, colour, 3, draw::Dash::Solid);
  text(texts::kLegendBusyWire);
  line(0, y, markWidth, y, draw::kBlack, 1, draw::Dash::Solid);
  text(texts::kLegendFreeWire);
  // Squares run from right to left with one pixel between them: left edges at 41, 32 and 23.
  for (int i = 0; i < 3; ++i) {
    const draw::Box spot{markWidth - (i + 1) * (cell + 1), y - cell / 2, cell, cell};
    p.Add(draw::FillBox{spot, DestinationColor(static_cast<std::uint32_t>(2 * i + 1), 8)});
  }
  text(texts::kLegendPacket);
  // The colours of the digits, each with its digit beside it.
  for (std::uint32_t digit = 0; digit < 8; ++digit) {
    // Eight swatches share the mark's width: a step of 6.25 and a swatch of 4.8 leave a small gap
    // between neighbours.
    const double x = digit * (markWidth / 8);
    p.Add(draw::FillBox{{x, y - cell / 2, cell * 0.6, cell}, DigitColor(digit)});
  }
  text(texts::kLegendDigits);
  p.Add(draw::FillBox{{markWidth - cell, y - cell / 2, cell, cell}, colour});
  // Starts at 1 because the rightmost place is taken by the coloured square above.
  for (int i = 1; i < 3; ++i) {
    p.Add(draw::FillBox{{markWidth - (i + 1) * (cell + 1), y - cell / 2, cell, cell}, kPaleOther});
  }
  text(texts::kLegendHighlight);
  for (int i = 0; i < 2; ++i) {
    p.Add(draw::FillBox{{markWidth - (i + 1) * (cell + 1), y - cell / 2, cell, cell}, colour});
  }
  // Anchored at its right end, two pixels left of the leftmost square (at 30, the square starting
  // at 32), so a longer text would grow leftwards, away from the squares.
  p.Add(draw::Text{{markWidth - 2 * (cell + 1) - 2, y},
                   "+12",
                   draw::HorizontalAnchor::Right,
                   draw::VerticalAnchor::Middle,
                   draw::Font{fontPixels * 0.8, false},
                   draw::kBlack,
                   draw::TextGround::None});
  text(texts::kLegendMore);
  // A box with a packet's way across it, as the crossbar and an element of a
  // rearrangeable network draw it.
  const auto crossedBox = [&] {
    p.Add(draw::StrokeBox{{markWidth * 0.2, y - row * 0.4, markWidth * 0.6, row * 0.8},
                          draw::kBlack,
                          1,
                          true,
                          draw::kWhite});
    line(markWidth * 0.2, y - row * 0.25, markWidth * 0.8, y + row * 0.25, colour, 3,
         draw::Dash::Solid);
  };
  crossedBox();
  text(texts::kLegendCrossbar);
  p.Add(draw::StrokeBox{
      {0, y - row * 0.4, markWidth * 0.35, row * 0.8}, draw::kBlack, 1, true, draw::kWhite});
  p.Add(draw::StrokeBox{{markWidth * 0.65, y - row * 0.4, markWidth * 0.35, row * 0.8},
                        draw::kBlack,
                        1,
                        true,
                        draw::kWhite});
  // Joins the facing sides of the two boxes, from 17.5 to 32.5, rising because y grows downwards.
  line(markWidth * 0.35, y + row * 0.25, markWidth * 0.65, y - row * 0.25, colour, 3,
       draw::Dash::Solid);
  text(texts::kLegendSorter);
  // An element of a rearrangeable network, crossed: one packet's path
  // through it, the other input's setting in grey.
  crossedBox();
  // Mirrors the diagonal of crossedBox, so the two lines cross at the box's centre; it must come
  // before the words, while y is still this row's.
  line(markWidth * 0.2, y + row * 0.25, markWidth * 0.8, y - row * 0.25, kEmptySlot, 1,
       draw::Dash::Solid);
  text(texts::kLegendBenes);
  // The board: a chosen input's frame, a call not yet routed.
  p.Add(draw::StrokeBox{{0, y - cell / 2, cell * 1.6, cell}, kChosenFrame, 2, false, draw::kWhite});
  line(cell * 2, y, markWidth, y, colour, 1.5, draw::Dash::Dotted);
  text(texts::kLegendBoard);
  // An input's queues, one for each output: two holding packets, one empty.
  for (int q = 0; q < 3; ++q) {
    // Unlike the packet squares above, these run from left to right, starting at 0, 9 and 18.
    const draw::Box slot{q * (cell + 1), y - cell / 2, cell, cell};
    if (q == 1) {
      p.Add(draw::StrokeBox{slot, kEmptySlot, 1, false, draw::kWhite});
    } else {
      p.Add(draw::FillBox{slot, DestinationColor(static_cast<std::uint32_t>(q), 8)});
    }
  }
  text(texts::kLegendVoq);
  // The ends lie one cell above and below the middle, 8 of the 11 pixels available, so the
  // crossing lines stay inside their row.
  line(0, y - cell, markWidth, y + cell, draw::kBlack, 1, draw::Dash::Dotted);
  line(0, y + cell, markWidth, y - cell, draw::kBlack, 1, draw::Dash::Solid);
  text(texts::kLegendPhases);
  // One box serves both the fill and the frame, which keeps them aligned.
  const draw::Box waiting{markWidth - cell, y - cell / 2, cell, cell};
  p.Add(draw::FillBox{waiting, colour});
  AddWaitFrame(p, waiting);
  text(texts::kLegendWaiting);
  p.Add(draw::StrokeBox{
      {markWidth - cell, y - cell / 2, cell, cell}, kEmptySlot, 1, false, draw::kWhite});
  text(texts::kLegendFreeSlot);
  // The fill takes the right-hand 60 percent, from 20 to 50, and the outline spans the full width.
  p.Add(draw::FillBox{{markWidth * 0.4, y - cell / 2, markWidth * 0.6, cell}, kQueueFill});
  p.Add(draw::StrokeBox{{0, y - cell / 2, markWidth, cell}, kEmptySlot, 1, false, draw::kWhite});
  text(texts::kLegendBar);
  line(0, y - cell, markWidth, y, draw::kBlack, 1, draw::Dash::Dotted);
  line(0, y + cell, markWidth, y, draw::kBlack, 1, draw::Dash::Dotted);
  text(texts::kLegendRequest);
  const draw::Box lost{markWidth / 2 - cell / 2, y - cell / 2, cell, cell};
  p.Add(draw::FillBox{lost, colour});
  AddLossCross(p, lost);
  text(texts::kLegendLost);
  p.Add(draw::FillBox{{0, y - cell / 2, cell, cell}, colour});
  p.Add(draw::Text{{cell + 3, y},
                   "101: 17",
                   draw::HorizontalAnchor::Left,
                   draw::VerticalAnchor::Middle,
                   draw::Font{fontPixels, false},
                   draw::kBlack,
                   draw::TextGround::None});
  text(texts::kLegendOutput);
  // After the last words y is the middle of a row that is not drawn, so half a row is taken off:
  // 18 rows leave y at 407, and the height is 396.
  legend.Height = y - row / 2;
  return legend;
}

}  // namespace banyan::lab
