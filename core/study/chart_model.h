#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/study/load_options.h"
#include "core/study/report.h"

namespace banyan::loadtool {

// What the charts show, decided apart from how Qt draws them: every series
// with its legend name, its kind of line and its points.

// Measured: a solid line with a marker at each point and its interval;
// Percentile and Secondary: a dashed and a dash-dotted line with markers;
// Theory: a thin dashed line drawn above the rest, with no markers.
enum class LineKind { Measured, Percentile, Secondary, Theory };

struct ChartPoint {
  double X = 0;
  double Y = 0;
  // The 95% interval, where there is one.
  double Low = std::numeric_limits<double>::quiet_NaN();
  double High = std::numeric_limits<double>::quiet_NaN();
};

struct ChartSeries {
  std::string Name;
  LineKind Kind = LineKind::Measured;
  // Which configuration: its colour and marker shape. For theory, which
  // dash pattern: Patel's curves from 0 up, the crossbar's from -1 down.
  int Style = 0;
  std::vector<ChartPoint> Points;
};

struct ChartPanel {
  std::string Title;
  std::string XTitle;
  std::string YTitle;
  double XMin = 0;
  double XMax = 1;
  double YMax = 1;
  bool WholeX = false;  // ticks at whole numbers (stages)
  bool LogY = false;    // delays that span more than a decade
  std::vector<ChartSeries> Series;
};

struct ChartPage {
  std::string Title;  // what the configurations have in common
  std::vector<ChartPanel> Panels;
};

// Throughput, delay, losses and stage occupancy against the offered load (the
// occupancy by stage at the highest load), each configuration a series of its
// own, with the theory beside them.
ChartPage BuildCharts(const std::vector<StudyResults>& studies, Language language);
// One configuration in a line of the charts' words: "Баньян-сеть 8×8: буфер
// на один пакет, равномерный трафик, приоритет чередуется, 100 000 циклов
// на точку".
std::string DescribeConfiguration(const load::StudySettings& settings, Language language);

}  // namespace banyan::loadtool
