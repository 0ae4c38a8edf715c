#pragma once

#include "core/pictures/picture.h"

namespace banyan::lab {

// Every mark and colour the lab's pictures use, each drawn as the pictures
// draw it beside what it means, a row each. Returns the picture and the
// height it takes.
struct Legend {
  draw::Picture Picture;
  double Height = 0;
};
Legend LegendPicture(double fontPixels);

}  // namespace banyan::lab
