#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/fabrics/cell.h"

namespace banyan::load {

// What became of one packet in a cycle, for a picture and a log: it crossed
// from a port of its level to a port of the next, it waited where it was
// (it lost its output, or found no room beyond it), or it was lost.
// Levels are those of Occupied(): a network's stages 1..n, and a crossbar's
// (or the sorter's) inputs as stage 1; an output queue's packet going to
// its output crosses from that output's queue.
struct PacketMove {
  enum class Kind : std::uint8_t { Crossed, Waited, Lost };
  Cell Packet = 0;
  std::uint32_t From = 0;
  std::uint32_t To = 0;  // crossed: where it is now, a port of the next level
  int Stage = 1;
  Kind What = Kind::Crossed;
};

// What a fabric hears from the run that drives it: where packets leave, and
// random words for its contentions.
class FabricSink {
 public:
  virtual ~FabricSink() = default;
  virtual void ReadOut(std::uint32_t output, Cell packet) = 0;
  // A random word for the contentions of one place (an element, an output)
  // of one stage in this cycle.
  virtual std::uint32_t Draw(int stage, std::uint32_t place) = 0;
  // Whether the sink hears every element of a network of two-by-two
  // elements as it is carried out (a picture does; the study does not), and
  // what each did.
  virtual bool HearsElements() const { return false; }
  virtual void Element(int /*stage*/, std::uint32_t /*row*/, const ElementMoves& /*moves*/) {}
  // Whether the sink hears what became of every packet that was at a
  // fabric's inputs or inside it (the banyan of two-by-two elements tells
  // its elements instead).
  virtual bool HearsMoves() const { return false; }
  virtual void Move(const PacketMove& /*move*/) {}
};

// A switching fabric under traffic, as the load study runs it: packets are
// offered at its inputs, and every cycle carries them on and reads out the
// ones at its outputs. Every fabric of N = k^n ports takes the same arrivals.
class SwitchFabric {
 public:
  virtual ~SwitchFabric() = default;
  // A copy of the fabric as it stands, packets, pointers and counts: a
  // lab's step back returns to one.
  virtual std::unique_ptr<SwitchFabric> Clone() const = 0;
  virtual std::uint32_t Ports() const = 0;
  // Places a packet at a network input; false, placing nothing, when the
  // input has no room for it.
  virtual bool Offer(std::uint32_t input, Cell packet) = 0;
  // One cycle: the packets at the outputs are read out, and every other
  // packet moves on as far as the fabric lets it.
  virtual void RunCycle(FabricSink& sink) = 0;
  // Packets now at the inputs of each of its stages.
  virtual const std::vector<std::uint64_t>& Occupied() const = 0;
  virtual std::uint64_t InNetwork() const = 0;
  // How long the oldest packet still inside has been there at cycle `now`
  // (now less its arrival stamp); 0 when the fabric is empty.
  virtual std::uint32_t OldestAge(std::uint32_t now) const = 0;
  // Packets lost inside the fabric so far: losers of conflicts where nothing
  // holds them, and arrivals at a full output queue.
  virtual std::uint64_t Dropped() const = 0;
  // Conflicts met so far where the fabric's design says there are none: the
  // banyan behind a sorting network. Zero for every other fabric.
  virtual std::uint64_t ForbiddenConflicts() const { return 0; }
};

// A fabric held by value: copying it copies the fabric.
class OwnedFabric {
 public:
  OwnedFabric() = default;
  explicit OwnedFabric(std::unique_ptr<SwitchFabric> fabric) : fabric_(std::move(fabric)) {}
  OwnedFabric(const OwnedFabric& other)
      : fabric_(other.fabric_ ? other.fabric_->Clone() : nullptr) {}
  OwnedFabric& operator=(const OwnedFabric& other) {
    if (this != &other) fabric_ = other.fabric_ ? other.fabric_->Clone() : nullptr;
    return *this;
  }
  OwnedFabric(OwnedFabric&&) noexcept = default;
  OwnedFabric& operator=(OwnedFabric&&) noexcept = default;
  ~OwnedFabric() = default;

  SwitchFabric& operator*() const { return *fabric_; }
  SwitchFabric* operator->() const { return fabric_.get(); }
  explicit operator bool() const { return fabric_ != nullptr; }

 private:
  std::unique_ptr<SwitchFabric> fabric_;
};

}  // namespace banyan::load
