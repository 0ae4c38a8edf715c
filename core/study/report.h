#pragma once

#include <string>
#include <vector>

#include "core/study/load_options.h"
#include "core/study/load_study.h"

namespace banyan::loadtool {

// One configuration's settings and what each of its load points gave.
struct StudyResults {
  load::StudySettings Settings;
  std::vector<load::LoadPointResult> Points;
};

// What a configuration is, in a line: "8x8 banyan network, buffer single, ...".
std::string DescribeNetwork(const load::StudySettings& settings);
std::string TrafficName(const load::Traffic& traffic);
// settled, not-settled or unbounded, as the CSV writes it.
std::string StateName(load::Steadiness state);

// A table for people: for each configuration a heading and one row per
// offered load, with the reference figures; a delay that has not settled is
// marked, and explained under its table.
// In Russian, as the page shows it, each configuration's heading and the
// columns' names are the charts' words; the figures are the same.
std::string FormatTable(const std::vector<StudyResults>& studies,
                        Language language = Language::English);
// One row per configuration and offered load: the measured columns first,
// then the reference figures, the configuration, the warm-up and whether the
// delays settled, and the occupancy of each stage (empty past a network's
// last stage).
std::string FormatCsv(const std::vector<StudyResults>& studies);
// One warning line for each configuration whose delays did not settle, or
// nothing.
std::string UnsettledWarnings(const std::vector<StudyResults>& studies);

}  // namespace banyan::loadtool
