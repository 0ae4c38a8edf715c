/*
 * Draws the counted delays as a bar chart: the title, the axes, then share gridlines, bars and
 * delay ticks. The range of delays met fixes the width of a bar, the counts are summed into shares
 * of the read-outs, and the tallest share fixes the scale both gridlines and bars use. A plot too
 * small, or no packet read out, ends the drawing early with what is there by then.
 */
#include "core/pictures/delay_histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"

namespace banyan::lab {
namespace {

constexpr draw::Color kBar{0, 114, 178};
constexpr draw::Color kGrid{220, 220, 220};
constexpr std::size_t kMostBars = 40;

// Two decimals only for steps finer than a tenth: step 0.05 gives "0.15", step 0.2 gives "0.4".
std::string Share(double value, double step) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, step < 0.1 ? "%.2f" : "%.1f", value);
  return buffer;
}

}  // namespace

draw::Picture DelayHistogramPicture(const load::Counters& counted, draw::Box area,
                                    double fontPixels) {
  draw::Picture p;
  const draw::Font font{fontPixels, false};
  const auto text = [&](draw::Point at, std::string value, draw::HorizontalAnchor h,
                        draw::VerticalAnchor v) {
    p.Add(draw::Text{at, std::move(value), h, v, font, draw::kBlack, draw::TextGround::None});
  };
  text({area.X + area.W / 2, area.Y}, std::string(texts::kHistogramTitle),
       draw::HorizontalAnchor::Centre, draw::VerticalAnchor::Top);
  // The plot inside room for the ticks' labels and the axis' title.
  const draw::Box plot{area.X + 3.5 * fontPixels, area.Y + 1.8 * fontPixels,
                       area.W - 4 * fontPixels, area.H - 4.6 * fontPixels};
  // Under 20 pixels either way only the title is returned, before any axis.
  if (plot.W < 20 || plot.H < 20) return p;
  const double bottom = plot.Y + plot.H;
  p.Add(draw::Line{{plot.X, bottom},
                   {plot.X + plot.W, bottom},
                   draw::kBlack,
                   1,
                   draw::Dash::Solid,
                   draw::LineFit::Crisp});
  p.Add(draw::Line{{plot.X, plot.Y},
                   {plot.X, bottom},
                   draw::kBlack,
                   1,
                   draw::Dash::Solid,
                   draw::LineFit::Crisp});
  text({plot.X + plot.W / 2, area.Y + area.H}, std::string(texts::kHistogramAxis),
       draw::HorizontalAnchor::Centre, draw::VerticalAnchor::Bottom);
  // The axes stay empty then. The two searches below stop only at a delay with a count, and the
  // shares divide by ReadOut.
  if (counted.ReadOut == 0) return p;

  // Delays from the least met to the most, in bars of a whole width.
  std::size_t first = 0;
  while (counted.Delays[first] == 0) ++first;
  std::size_t last = counted.Delays.size() - 1;
  while (counted.Delays[last] == 0) --last;
  const auto width = static_cast<std::size_t>(
      WholeTickStep(static_cast<double>(last - first + 1), static_cast<int>(kMostBars)));
  // Bars start at multiples of their width. With width 5 and delays 12 to 61, first becomes 10 and
  // the bars number (61 - 10) / 5 + 1 = 11.
  first -= first % width;
  const std::size_t bars = (last - first) / width + 1;
  std::vector<double> shares(bars, 0);
  for (std::size_t d = first; d <= last; ++d) {
    shares[(d - first) / width] +=
        static_cast<double>(counted.Delays[d]) / static_cast<double>(counted.ReadOut);
  }
  // The share axis to a tenth (a twentieth below 0.2) above the tallest bar.
  double tallest = 0;
  for (const double share : shares) tallest = std::max(tallest, share);
  // A tallest share of 0.43 takes step 0.1 and top 0.5, so five steps. The 1e-9 drops rounding
  // noise: a share summed to a hair above 0.3 still gets the top 0.3, not 0.4.
  const double step = tallest <= 0.2 ? 0.05 : tallest <= 0.5 ? 0.1 : 0.2;
  const double top = std::min(1.0, std::ceil(tallest / step - 1e-9) * step);
  const auto steps = static_cast<int>(std::lround(top / step));
  for (int i = 0; i <= steps; ++i) {
    const double y = i * step;
    const double at = bottom - plot.H * y / top;
    // At 0 the delay axis already runs, so only the label is added.
    if (y > 0) {
      p.Add(draw::Line{{plot.X + 1, at},
                       {plot.X + plot.W, at},
                       kGrid,
                       1,
                       draw::Dash::Solid,
                       draw::LineFit::Crisp});
    }
    text({plot.X - 4, at}, Share(y, step), draw::HorizontalAnchor::Right,
         draw::VerticalAnchor::Middle);
  }
  const double slot = plot.W / static_cast<double>(bars);
  for (std::size_t b = 0; b < bars; ++b) {
    const double h = plot.H * shares[b] / top;
    // The bar fills the middle 0.8 of its slot, leaving a tenth free on each side.
    p.Add(draw::FillBox{
        {plot.X + static_cast<double>(b) * slot + slot * 0.1, bottom - h, slot * 0.8, h}, kBar});
  }
  // Delay ticks at whole steps, at the bars' left edges.
  const auto span = static_cast<double>(bars * width);
  const auto tick = static_cast<std::size_t>(WholeTickStep(span, 6));
  // Starts at the first multiple of tick not below first: from 10 with tick 4, (10 + 3) / 4 * 4 =
  // 12.
  for (std::size_t d = (first + tick - 1) / tick * tick; d <= first + bars * width; d += tick) {
    const double x = plot.X + slot * static_cast<double>(d - first) / static_cast<double>(width);
    // Half a pixel of slack keeps a tick that rounding puts just past the axis' end.
    if (x > plot.X + plot.W + 0.5) break;
    p.Add(draw::Line{
        {x, bottom}, {x, bottom + 4}, draw::kBlack, 1, draw::Dash::Solid, draw::LineFit::Crisp});
    text({x, bottom + 5}, std::to_string(d), draw::HorizontalAnchor::Centre,
         draw::VerticalAnchor::Top);
  }
  return p;
}

}  // namespace banyan::lab
