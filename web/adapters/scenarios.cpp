/*
 * Translates between scenario texts and the JSON from which the page sets its controls. Reading
 * parses the text once and branches on the kind of scenario the result holds; writing fills the
 * matching struct and leaves the format to the core's writer.
 */
#include "web/adapters/scenarios.h"

#include "core/lab/scenario.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {

std::string ReadScenario(const std::string& text) {
  const lab::ParsedScenario parsed = lab::ParseScenario(text);
  if (!parsed.Value) return JsonObject().Text("problem", parsed.Problem).Close();
  if (const auto* e = std::get_if<lab::ExerciseScenario>(&*parsed.Value)) {
    JsonObject out;
    out.Text("view", "exercise")
        .Text("inputA", e->InputA)
        .Text("outputA", e->OutputA)
        .Text("infoA", e->InfoA)
        .Text("inputB", e->InputB)
        .Text("outputB", e->OutputB)
        .Text("infoB", e->InfoB);
    // The key is present only if the text carried a cycle, so its absence differs from cycle 0.
    if (e->Cycle) out.Number("cycle", static_cast<double>(*e->Cycle));
    return out.Close();
  }
  if (const auto* l = std::get_if<lab::LabScenario>(&*parsed.Value)) {
    // The lab opens the text itself, as the window does.
    return JsonObject().Text("view", "lab").Text("scenario", lab::WriteScenario(*l)).Close();
  }
  // std::get throws on a mismatch, so a further kind of scenario would need its own branch above
  // this line.
  const auto& study = std::get<lab::StudyScenario>(*parsed.Value);
  return JsonObject().Text("view", "study").Text("args", study.Arguments).Close();
}

std::string WriteExerciseScenario(const std::string& inputA, const std::string& outputA,
                                  const std::string& infoA, const std::string& inputB,
                                  const std::string& outputB, const std::string& infoB, int cycle) {
  lab::ExerciseScenario scenario{inputA, outputA, infoA, inputB, outputB, infoB, std::nullopt};
  // A negative number means no cycle: -1 leaves the field empty, while 0 is stored as a cycle.
  if (cycle >= 0) scenario.Cycle = static_cast<std::uint64_t>(cycle);
  return lab::WriteScenario(scenario);
}

std::string WriteStudyScenario(const std::string& args) {
  return lab::WriteScenario(lab::StudyScenario{args});
}

}  // namespace banyan::web
