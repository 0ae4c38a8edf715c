#include "model/evaluation.h"

namespace banyan {
namespace {

// Packet texts always hold 11 characters; a shorter text handed to the model
// reads as having no routing character rather than reading past its end.
char StageCharacter(const std::string& packet, std::size_t index) {
  return index < packet.size() ? packet[index] : '\0';
}

bool IsBit(char c) {
  return c == '0' || c == '1';
}

// The setting that sends a packet at In0 with this character on its way:
// a '0' goes straight to Out0, anything else crosses.
std::int32_t SettingForIn0(char c) {
  return c == '0' ? Straight : Cross;
}

// The same for a packet at In1: a '1' goes straight to Out1.
std::int32_t SettingForIn1(char c) {
  return c == '1' ? Straight : Cross;
}

}  // namespace

void EvaluateElement(Kel& element, int stage) {
  const std::string& a = element.In0.Packet;
  const std::string& b = element.In1.Packet;
  const auto index = static_cast<std::size_t>(stage - 1);
  const char atIn0 = StageCharacter(a, index);
  const char atIn1 = StageCharacter(b, index);
  std::int32_t blocked = kNoInput;

  if (a.empty() && b.empty()) {
    element.State = Idle;
  } else if (b.empty()) {
    element.State = SettingForIn0(atIn0);
  } else if (a.empty()) {
    element.State = SettingForIn1(atIn1);
  } else if (atIn0 != atIn1) {
    // Different characters: no conflict. The setting follows In0's packet,
    // unless that one carries no valid bit and In1's does; then a valid
    // address is never sent the wrong way by an invalid one.
    element.State = !IsBit(atIn0) && IsBit(atIn1) ? SettingForIn1(atIn1) : SettingForIn0(atIn0);
  } else if (element.Priority == 0) {
    element.State = SettingForIn0(atIn0);
    blocked = 1;
  } else {
    element.State = SettingForIn1(atIn1);
    blocked = 0;
  }
  element.Blocked = blocked;
}

void EvaluateScheme(Scheme& scheme) {
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      EvaluateElement(scheme(row, stage), stage);
    }
  }
}

}  // namespace banyan
