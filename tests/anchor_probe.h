#pragma once

#include "core/pictures/picture.h"

namespace banyan::testing_support {

// A picture of every kind of anchoring, for the replayers to be held to one
// placement: a 1-px box in the corner, and the letter Ж anchored each of the
// nine ways at the centres of a 3 x 3 grid of 400 x 300 pixels, in 24-px
// type. Its JSON is a golden file the page draws too.
//
// What every replayer shows of it: the box's edges on the pixel columns 2
// and 12 and rows 2 and 10, and nothing beside them; each letter's ink, in
// its cell, starting at a left anchor, ending at a right one, centred on a
// centre one; below a top anchor, above a bottom one, by at most the font's
// leading and descent, and centred on a middle one.
inline constexpr draw::Box kProbeBox{2, 2, 10, 8};
inline constexpr double kProbeColumns[] = {70, 200, 330};
inline constexpr double kProbeRows[] = {50, 150, 250};

inline draw::Picture AnchorProbe() {
  draw::Picture picture;
  picture.Add(draw::StrokeBox{kProbeBox, draw::kBlack, 1.0, false, draw::kWhite});
  const draw::HorizontalAnchor across[] = {
      draw::HorizontalAnchor::Left, draw::HorizontalAnchor::Centre, draw::HorizontalAnchor::Right};
  const draw::VerticalAnchor down[] = {draw::VerticalAnchor::Top, draw::VerticalAnchor::Middle,
                                       draw::VerticalAnchor::Bottom};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      picture.Add(draw::Text{{kProbeColumns[column], kProbeRows[row]},
                             "Ж",
                             across[column],
                             down[row],
                             draw::Font{24, false},
                             draw::kBlack,
                             draw::TextGround::None});
    }
  }
  return picture;
}

}  // namespace banyan::testing_support
