#pragma once

#include <string>

namespace banyan::web {

// Opens a scenario text: which view, and its state as JSON the page sets
// its controls from; or the problem.
std::string ReadScenario(const std::string& text);
std::string WriteExerciseScenario(const std::string& inputA, const std::string& outputA,
                                  const std::string& infoA, const std::string& inputB,
                                  const std::string& outputB, const std::string& infoB, int cycle);
std::string WriteStudyScenario(const std::string& args);

}  // namespace banyan::web
