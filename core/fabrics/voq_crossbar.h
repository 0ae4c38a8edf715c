#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fabrics/fabric.h"
#include "core/fabrics/fifos.h"
#include "core/fabrics/voq_scheduler.h"

namespace banyan::load {

// An N x N crossbar with a queue of `depth` packets for each output at each
// input (virtual output queues), an arrival to a full queue refused, and a
// scheduler that matches inputs to outputs every cycle: no packet waits
// behind one for another output. With a speed-up S the scheduler matches S
// times a cycle and the outputs queue what comes faster than they send it
// (up to kOutputQueue packets, an arrival beyond lost). As every crossbar, a
// packet crosses in one cycle and is read out at its output in the next.
class VoqCrossbar final : public SwitchFabric {
 public:
  static constexpr std::size_t kOutputQueue = 4096;

  VoqCrossbar(std::uint32_t ports, int depth, Scheduler scheduler, int iterations, int speedup);

  std::unique_ptr<SwitchFabric> Clone() const override {
    return std::make_unique<VoqCrossbar>(*this);
  }
  std::uint32_t Ports() const override { return ports_; }
  bool Offer(std::uint32_t input, Cell packet) override;
  void RunCycle(FabricSink& sink) override;
  // The packets in the inputs' queues, then those at or queued for the
  // outputs.
  const std::vector<std::uint64_t>& Occupied() const override { return occupied_; }
  std::uint64_t InNetwork() const override { return occupied_[0] + occupied_[1]; }
  std::uint32_t OldestAge(std::uint32_t now) const override;
  std::uint64_t Dropped() const override { return dropped_; }

  // For a picture: the queue of input i for output o, the scheduler, and
  // the last cycle's matchings (each round's output for each input).
  std::uint32_t QueueLength(std::uint32_t input, std::uint32_t output) const {
    return queues_.Count(input * ports_ + output);
  }
  const Fifos& Queues() const { return queues_; }
  const VoqScheduler& Schedule() const { return scheduler_; }
  VoqScheduler& Schedule() { return scheduler_; }
  const std::vector<std::vector<std::uint32_t>>& LastMatchings() const { return matchings_; }
  // For each output, a bit per input whose queue for it holds packets.
  const std::vector<std::uint64_t>& Requests() const { return requests_; }

 private:
  std::uint32_t ports_;
  int speedup_;
  Fifos queues_;  // input i's queue for output o at i * N + o
  VoqScheduler scheduler_;
  std::vector<Cell> outputs_;              // speed-up 1: what crossed last cycle
  std::vector<GrowingFifo> outputQueues_;  // a speed-up beyond 1
  std::vector<std::vector<std::uint32_t>> matchings_;
  // For each output, a bit per input whose queue for it holds packets.
  std::vector<std::uint64_t> requests_;
  void Mark(std::uint32_t input, std::uint32_t output, bool holds);
  std::vector<std::uint64_t> occupied_;
  std::uint64_t dropped_ = 0;
};

}  // namespace banyan::load
