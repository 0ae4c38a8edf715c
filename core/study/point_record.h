#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/study/load_study.h"

namespace banyan::loadtool {

// A load point's whole result as one line of numbers, read back exactly: the
// page's workers each run load points of a sweep and hand them over as such
// lines, and the report is made from them as if one process had run it all.
std::string WritePointRecord(const load::LoadPointResult& point);
// The result a line holds, or nothing when it is not one.
std::optional<load::LoadPointResult> ReadPointRecord(std::string_view record);

}  // namespace banyan::loadtool
