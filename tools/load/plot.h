#pragma once

#include <string>
#include <vector>

#include "model/load_study.h"

namespace banyan::loadtool {

// Draws throughput against offered load (with Patel's curve for the
// unbuffered network and the crossbar's for reference) and delay against
// throughput, side by side, into an SVG or PNG file chosen by its ending. The
// file is written whole or not at all.
bool WritePlot(const std::string& path, const load::StudySettings& settings,
               const std::vector<load::LoadPointResult>& results, std::string& error);

}  // namespace banyan::loadtool
