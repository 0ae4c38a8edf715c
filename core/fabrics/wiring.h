#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace banyan::load {

// How the stages of a network of k x k elements are wired. Every wiring here
// routes by the destination's base-k digits, the most significant first, one
// per stage: an element sends a packet to its output named by the digit.
// - Banyan: the window's network generalised: output port p of stage s leads
//   to p with its low s+1 digits rotated left by one.
// - Omega: a perfect shuffle (all n digits rotated left by one) ahead of every
//   stage, the first included.
// - Baseline: after stage s the low n-s+1 digits rotated right by one, so that
//   each stage halves (splits by k) the network below it.
// - Butterfly: after stage s digit 0 and digit n-s swapped.
enum class Wiring { Banyan, Omega, Baseline, Butterfly };

// The wiring's arithmetic on port numbers of n base-k digits.
class DigitWiring {
 public:
  DigitWiring(Wiring wiring, int radix, int stages);

  int Radix() const { return radix_; }
  int Stages() const { return stages_; }
  std::uint32_t Ports() const { return std::uint32_t{1} << (digitBits_ * stages_); }
  // The input port of stage 1 that network input `input` enters at.
  std::uint32_t First(std::uint32_t input) const;
  // The input port of stage+1 that output port `port` of stage `stage`
  // (1..n-1) leads to.
  std::uint32_t Next(int stage, std::uint32_t port) const;
  // The digit of `destination` that stage `stage` (1..n) routes by.
  std::uint32_t Digit(std::uint32_t destination, int stage) const {
    return (destination >> (digitBits_ * (stages_ - stage))) &
           (static_cast<std::uint32_t>(radix_) - 1);
  }
  // The output port of the element holding `port` that leads digit `digit` on.
  std::uint32_t Output(std::uint32_t port, std::uint32_t digit) const {
    return (port & ~(static_cast<std::uint32_t>(radix_) - 1)) | digit;
  }

 private:
  std::uint32_t RotateLeft(std::uint32_t port, int digits) const;
  std::uint32_t RotateRight(std::uint32_t port, int digits) const;

  Wiring wiring_;
  int radix_;
  int stages_;
  int digitBits_;
};

// Where a permutation placed at once on the network first has two packets
// want one element output: the first stage where it happens, the output port
// (the first such in port order) and the network inputs of every packet
// that wants it, in order. `destination[i]` is input i's output, or
// kNoDestination for an input left empty. Nothing when all pass.
inline constexpr std::uint32_t kNoDestination = 0xffffffffU;
struct Meeting {
  int Stage = 0;
  std::uint32_t Port = 0;
  std::vector<std::uint32_t> Inputs;
};
std::optional<Meeting> FirstMeeting(const DigitWiring& wires,
                                    const std::vector<std::uint32_t>& destination);
// Every such meeting, stage by stage, each packet going on by its address
// digits as if it had not met another: where a banyan would block the
// permutation, all at once, before anything runs.
std::vector<Meeting> AllMeetings(const DigitWiring& wires,
                                 const std::vector<std::uint32_t>& destination);

}  // namespace banyan::load
