#include "model/evaluation.h"

namespace banyan {
namespace {

// Packet texts always hold 11 characters; a shorter text handed to the model
// reads as having no routing character rather than reading past its end.
char StageCharacter(const std::string& packet, std::size_t index) {
  return index < packet.size() ? packet[index] : '\0';
}

}  // namespace

void EvaluateElement(Kel& element, int stage) {
  const auto index = static_cast<std::size_t>(stage - 1);
  const std::string& a = element.In0.Packet;
  const std::string& b = element.In1.Packet;
  const ElementSetting setting = DecideElement(!a.empty(), StageCharacter(a, index), !b.empty(),
                                               StageCharacter(b, index), element.Priority);
  element.State = setting.State;
  element.Blocked = setting.Blocked;
}

void EvaluateScheme(Scheme& scheme) {
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      EvaluateElement(scheme(row, stage), stage);
    }
  }
}

}  // namespace banyan
