/*
 * Port numbers are treated as strings of base-k digits, and each wiring rotates or swaps those
 * digits with shifts and masks. Meetings takes a whole permutation through First, Output and Next,
 * stage by stage, and collects the outputs wanted by more than one packet. FirstMeeting stops it
 * at the first such output, while AllMeetings lets it run through the last stage.
 */
#include "core/fabrics/wiring.h"

#include <algorithm>
#include <bit>

namespace banyan::load {

// The radix must be a power of two, as its trailing zeros give the bits of a digit: radix 4 gives
// 2. The bits of all stages together must stay below 32, or the shifts that build masks and
// Ports() are undefined.
DigitWiring::DigitWiring(Wiring wiring, int radix, int stages)
    : wiring_(wiring),
      radix_(radix),
      stages_(stages),
      digitBits_(std::countr_zero(static_cast<unsigned>(radix))) {}

// The top one of the low digits comes round to digit 0 and the digits above stay put: at radix 2
// over 3 digits, 0b1110 becomes 0b1101.
std::uint32_t DigitWiring::RotateLeft(std::uint32_t port, int digits) const {
  if (digits <= 1) return port;
  const int width = digitBits_ * digits;
  const std::uint32_t mask = (std::uint32_t{1} << width) - 1;
  const std::uint32_t low = port & mask;
  return (port & ~mask) | (((low << digitBits_) | (low >> (width - digitBits_))) & mask);
}

// Undoes RotateLeft over the same digits: at radix 2 over 3 digits, 0b1101 goes back to 0b1110.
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
      // With 3 stages, the wires after stage 1 rotate 3 digits and those after stage 2 the low 2.
      return RotateRight(port, stages_ - stage + 1);
    case Wiring::Butterfly: {
      const int far = digitBits_ * (stages_ - stage);
      const std::uint32_t digitMask = static_cast<std::uint32_t>(radix_) - 1;
      const std::uint32_t low = port & digitMask;
      const std::uint32_t high = (port >> far) & digitMask;
      // Both digits are cleared, then written back crossed: at radix 2 with 3 stages, stage 1 has
      // far = 2, so 0b001 leads to 0b100.
      return (port & ~digitMask & ~(digitMask << far)) | (low << far) | high;
    }
  }
  return port;
}

namespace {

// The meetings of each stage in turn, until `enough` says to stop.
template <typename Enough>
std::vector<Meeting> Meetings(const DigitWiring& wires,
                              const std::vector<std::uint32_t>& destination, Enough enough) {
  const std::uint32_t ports = wires.Ports();
  std::vector<Meeting> meetings;
  // Where each packet is, port by port, stage by stage: it leaves its element
  // by the output its address digit names, and no two may share one.
  std::vector<std::uint32_t> at(ports);
  for (std::uint32_t input = 0; input < ports; ++input) at[input] = wires.First(input);
  std::vector<std::uint32_t> askers(ports);
  std::vector<std::uint32_t> wants(ports);
  for (int stage = 1; stage <= wires.Stages(); ++stage) {
    std::fill(askers.begin(), askers.end(), 0U);
    for (std::uint32_t input = 0; input < ports; ++input) {
      if (destination[input] == kNoDestination) continue;
      wants[input] = wires.Output(at[input], wires.Digit(destination[input], stage));
      ++askers[wants[input]];
    }
    for (std::uint32_t port = 0; port < ports; ++port) {
      if (askers[port] < 2) continue;
      Meeting meeting{stage, port, {}};
      for (std::uint32_t input = 0; input < ports; ++input) {
        // An empty input's entry in wants is never written and stays 0, so without the destination
        // test it would be listed as asking for port 0.
        if (destination[input] != kNoDestination && wants[input] == port) {
          meeting.Inputs.push_back(input);
        }
      }
      meetings.push_back(std::move(meeting));
      if (enough(meetings)) return meetings;
    }
    for (std::uint32_t input = 0; input < ports; ++input) {
      if (destination[input] != kNoDestination) {
        // Packets that met both go on from the same port, so they meet again at the next stage if
        // their next digits agree. No wiring follows the last stage, so the port stands as it is.
        at[input] = stage < wires.Stages() ? wires.Next(stage, wants[input]) : wants[input];
      }
    }
  }
  return meetings;
}

}  // namespace

std::optional<Meeting> FirstMeeting(const DigitWiring& wires,
                                    const std::vector<std::uint32_t>& destination) {
  std::vector<Meeting> first =
      Meetings(wires, destination, [](const std::vector<Meeting>&) { return true; });
  if (first.empty()) return std::nullopt;
  return std::move(first.front());
}

std::vector<Meeting> AllMeetings(const DigitWiring& wires,
                                 const std::vector<std::uint32_t>& destination) {
  return Meetings(wires, destination, [](const std::vector<Meeting>&) { return false; });
}

}  // namespace banyan::load
