#include "core/fabrics/wiring.h"

#include <algorithm>
#include <bit>

namespace banyan::load {

DigitWiring::DigitWiring(Wiring wiring, int radix, int stages)
    : wiring_(wiring),
      radix_(radix),
      stages_(stages),
      digitBits_(std::countr_zero(static_cast<unsigned>(radix))) {}

std::uint32_t DigitWiring::RotateLeft(std::uint32_t port, int digits) const {
  if (digits <= 1) return port;
  const int width = digitBits_ * digits;
  const std::uint32_t mask = (std::uint32_t{1} << width) - 1;
  const std::uint32_t low = port & mask;
  return (port & ~mask) | (((low << digitBits_) | (low >> (width - digitBits_))) & mask);
}

std::uint32_t DigitWiring::RotateRight(std::uint32_t port, int digits) const {
  if (digits <= 1) return port;
  const int width = digitBits_ * digits;
  const std::uint32_t mask = (std::uint32_t{1} << width) - 1;
  const std::uint32_t low = port & mask;
  const std::uint32_t lowest = low & (static_cast<std::uint32_t>(radix_) - 1);
  return (port & ~mask) | (low >> digitBits_) | (lowest << (width - digitBits_));
}

std::uint32_t DigitWiring::First(std::uint32_t input) const {
  return wiring_ == Wiring::Omega ? RotateLeft(input, stages_) : input;
}

std::uint32_t DigitWiring::Next(int stage, std::uint32_t port) const {
  switch (wiring_) {
    case Wiring::Banyan:
      return RotateLeft(port, stage + 1);
    case Wiring::Omega:
      return RotateLeft(port, stages_);
    case Wiring::Baseline:
      return RotateRight(port, stages_ - stage + 1);
    case Wiring::Butterfly: {
      const int far = digitBits_ * (stages_ - stage);
      const std::uint32_t digitMask = static_cast<std::uint32_t>(radix_) - 1;
      const std::uint32_t low = port & digitMask;
      const std::uint32_t high = (port >> far) & digitMask;
      return (port & ~digitMask & ~(digitMask << far)) | (low << far) | high;
    }
  }
  return port;
}

std::optional<Meeting> FirstMeeting(const DigitWiring& wires,
                                    const std::vector<std::uint32_t>& destination) {
  const std::uint32_t ports = wires.Ports();
  // Where each packet is, port by port, stage by stage: it leaves its element
  // by the output its address digit names, and no two may share one.
  std::vector<std::uint32_t> at(ports);
  for (std::uint32_t input = 0; input < ports; ++input) at[input] = wires.First(input);
  std::vector<std::uint32_t> takenBy(ports);
  std::vector<std::uint32_t> wants(ports);
  for (int stage = 1; stage <= wires.Stages(); ++stage) {
    std::fill(takenBy.begin(), takenBy.end(), kNoDestination);
    std::optional<std::uint32_t> contested;
    for (std::uint32_t input = 0; input < ports; ++input) {
      if (destination[input] == kNoDestination) continue;
      const std::uint32_t out = wires.Output(at[input], wires.Digit(destination[input], stage));
      wants[input] = out;
      if (takenBy[out] != kNoDestination && !contested) contested = out;
      takenBy[out] = input;
    }
    if (contested) {
      Meeting meeting{stage, *contested, {}};
      for (std::uint32_t input = 0; input < ports; ++input) {
        if (destination[input] != kNoDestination && wants[input] == *contested) {
          meeting.Inputs.push_back(input);
        }
      }
      return meeting;
    }
    for (std::uint32_t input = 0; input < ports; ++input) {
      if (destination[input] != kNoDestination) {
        at[input] = stage < wires.Stages() ? wires.Next(stage, wants[input]) : wants[input];
      }
    }
  }
  return std::nullopt;
}

}  // namespace banyan::load
