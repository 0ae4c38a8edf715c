#pragma once

#include <string>

namespace banyan::web {

// What a study will run: its configurations and loads, or why it cannot.
std::string StudyPlan(const std::string& text);
// One load point of one configuration, as banyan-load runs it in its sweep,
// as a record; empty when the arguments do not hold it.
std::string StudyPoint(const std::string& text, int study, int loadIndex);
// The report of a whole study from its points' records, in the order the
// plan gave (configuration by configuration, load by load): the table, the
// warnings, the CSV and the charts, as banyan-load writes them.
std::string StudyReport(const std::string& text, const std::string& records);
// The study's form for the arguments, and the arguments after a field is set.
std::string StudyForm(const std::string& text);
std::string WriteStudyForm(const std::string& text, const std::string& key,
                           const std::string& value);

}  // namespace banyan::web
