#pragma once

#include "core/pictures/picture.h"
#include "core/study/load_study.h"

namespace banyan::lab {

// The delays of the packets read out since the counting began, as a bar
// chart: the share of the read-outs at each delay (a bar a delay, or a bar
// for each run of delays where they spread wide), on axes with whole ticks.
draw::Picture DelayHistogramPicture(const load::Counters& counted, draw::Box area,
                                    double fontPixels);

}  // namespace banyan::lab
