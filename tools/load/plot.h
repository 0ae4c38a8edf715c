#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/study/chart_model.h"
#include "core/study/load_options.h"
#include "core/study/report.h"

namespace banyan::loadtool {

// Draws the charts of BuildCharts, titled with the configuration, into an SVG
// or PNG file chosen by its ending. The file is written whole or not at all.
bool WritePlot(const std::string& path, const std::vector<StudyResults>& studies, Language language,
               std::string& error);
// Any page of charts, built once the toolkit runs (its texts are measured
// in its fonts), into an SVG or PNG file: two panels to a row, or one
// panel alone.
bool WritePage(const std::string& path, const std::function<ChartPage()>& build,
               std::string& error);

}  // namespace banyan::loadtool
