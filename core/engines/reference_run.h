#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/engines/counters.h"
#include "core/fabrics/fabric.h"
#include "core/fabrics/load_network.h"
#include "core/fabrics/study_settings.h"

namespace banyan::load {

// What a picture of the network hears of a cycle.
class CycleObserver {
 public:
  virtual ~CycleObserver() = default;
  virtual void ReadOut(std::uint32_t output, Cell packet) = 0;
  // Every element that held a packet, as it was carried out, in the
  // banyan of two-by-two elements.
  virtual void Element(int stage, std::uint32_t row, const ElementMoves& moves) = 0;
  // What became of every packet inside, in every other fabric.
  virtual void Move(const PacketMove& /*move*/) {}
};

// One run of the network under traffic at one offered load. Every random draw
// is a counter-based function of (seed, load, batch, cycle, place), so a run
// gives the same result on any thread, in any order, and for the same load
// alone or within a sweep.
class LoadRun {
 public:
  LoadRun(const StudySettings& settings, double load, std::uint32_t batch);
  // A run copied goes on as the original would, on a fabric of its own.

  // One cycle: the packet cycle (read-outs, transfers, blockings, drops),
  // then the arrivals. Each element is set by the element rule just before
  // it is carried out.
  void Step();
  // The same cycle, telling `observer` of every read-out and of every element
  // that held a packet, for a picture of the network.
  void Step(CycleObserver& observer);
  // Offers a packet at an input now, between cycles, as an arrival of the
  // cycle just run (the traffic's own arrivals are stamped so): counted as
  // offered, and as accepted or refused. Its delay then follows the
  // study's convention, the stages and the read-out when it never waits.
  bool Place(std::uint32_t input, std::uint32_t destination);
  // The stamp a packet placed now carries. Stamps and ages are counted
  // modulo 2^32, so a packet placed before the first cycle is one cycle old
  // when that cycle runs, as the traffic's are.
  std::uint32_t PlacedStamp() const { return cycle_ - 1; }
  // Forgets the counters, not the packets in flight: the end of the warm-up.
  void StartMeasuring();

  const Counters& Count() const { return count_; }
  // One network, not copies side by side.
  static constexpr std::uint32_t Copies() { return 1; }
  // How long the oldest packet still inside has been there: the cycles since
  // its arrival, counting the one about to run; 0 when none is inside.
  std::uint32_t OldestAge() const;
  // The two-by-two banyan, for settings it runs (RunsOnBanyanNetwork).
  const BanyanNetwork& Network() const { return static_cast<const BanyanNetwork&>(*fabric_); }
  const SwitchFabric& Fabric() const { return *fabric_; }
  // For a picture's records of what the fabric did (a scheduler's phases).
  SwitchFabric& MutableFabric() { return *fabric_; }
  // The random word the next cycle draws for the contentions of one place
  // of one stage (FabricSink::Draw), known before it runs.
  std::uint32_t ComingDraw(int stage, std::uint32_t place) const;
  std::uint32_t Ports() const { return ports_; }

 private:
  void Cycle(CycleObserver* observer);
  // The four random words of a place's stream in a cycle.
  std::array<std::uint32_t, 4> Draw(std::uint32_t cycle, std::uint32_t place,
                                    std::uint32_t stream) const;
  bool Arrive(std::uint32_t input, std::uint32_t destination, std::uint32_t stamp);
  std::uint32_t UniformDestination(std::uint32_t random) const;
  std::uint64_t InNetwork() const;
  std::uint64_t Dropped() const;
  const std::vector<std::uint64_t>& Occupied() const;

  StudySettings settings_;
  std::uint32_t ports_;
  OwnedFabric fabric_;
  std::uint64_t arrivalThreshold_;  // an arrival when a 32-bit draw is below it
  std::uint64_t hotThreshold_;
  std::uint32_t batch_;
  std::uint32_t cycle_ = 0;
  std::vector<std::uint32_t> permutation_;
  // Bursty traffic: each input's burst under way, and its destination; the
  // chance that an idle input starts one, and that a burst ends after a
  // packet, each as a threshold on a 32-bit draw.
  std::vector<std::uint8_t> inBurst_;
  std::vector<std::uint32_t> burstDestination_;
  std::uint64_t burstStart_ = 0;
  std::uint64_t burstEnd_ = 0;
  Counters count_;
  std::uint64_t droppedBefore_ = 0;
  std::uint64_t conflictsBefore_ = 0;
  std::uint64_t cyclesRun_ = 0;
};

}  // namespace banyan::load
