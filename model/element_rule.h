#pragma once

#include <cstdint>

namespace banyan {

// Element switch settings.
enum SwitchState : std::int32_t { Idle = 0, Straight = 1, Cross = 2 };

// The input that waits in a conflict; kNoWaitingInput when none does.
inline constexpr std::int32_t kNoWaitingInput = -1;

struct ElementSetting {
  std::int32_t State = Idle;
  std::int32_t Blocked = kNoWaitingInput;
};

// The self-routing and contention rule of one 2x2 element, for the packets at
// its two inputs: each packet is known by its address character for this
// element's stage ('0', '1', or anything else for an invalid address), and an
// input without a packet is marked absent. A '0' leads to Out0 and a '1' to
// Out1; in a conflict (equal characters) the input named by the priority goes
// first and the other waits. Both the 8x8 network and the load study route by
// this one rule.
constexpr ElementSetting DecideElement(bool hasIn0, char atIn0, bool hasIn1, char atIn1,
                                       std::int32_t priority) {
  // The setting that sends a packet at In0 with this character on its way: a
  // '0' goes straight to Out0, anything else crosses; at In1 a '1' goes
  // straight to Out1.
  const auto forIn0 = [](char c) { return c == '0' ? Straight : Cross; };
  const auto forIn1 = [](char c) { return c == '1' ? Straight : Cross; };
  const auto isBit = [](char c) { return c == '0' || c == '1'; };
  if (!hasIn0 && !hasIn1) return {Idle, kNoWaitingInput};
  if (!hasIn1) return {forIn0(atIn0), kNoWaitingInput};
  if (!hasIn0) return {forIn1(atIn1), kNoWaitingInput};
  if (atIn0 != atIn1) {
    // Different characters: no conflict. The setting follows In0's packet,
    // unless that one carries no valid bit and In1's does; then a valid
    // address is never sent the wrong way by an invalid one.
    return {!isBit(atIn0) && isBit(atIn1) ? forIn1(atIn1) : forIn0(atIn0), kNoWaitingInput};
  }
  if (priority == 0) return {forIn0(atIn0), 1};
  return {forIn1(atIn1), 0};
}

}  // namespace banyan
