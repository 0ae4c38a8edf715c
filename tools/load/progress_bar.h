#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace banyan::loadtool {

// A progress line on standard error for a run that takes longer than a
// second: the share of cycles done, the configuration under way and the time
// left; erased when the run ends. It draws nothing when switched off (not a
// terminal, or --quiet).
class ProgressBar {
 public:
  ProgressBar(bool enabled, std::uint64_t totalCycles, std::size_t studies);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Cycles done, and cycles added to the total by extended warm-ups.
  std::atomic<std::uint64_t>& Counter() { return done_; }
  std::atomic<std::uint64_t>& Extra() { return extra_; }
  void FinishStudy() { ++finished_; }

 private:
  void Run();
  void Draw(double elapsedSeconds);

  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> extra_{0};
  std::atomic<std::size_t> finished_{0};
  std::uint64_t total_;
  std::size_t studies_;
  bool drawn_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace banyan::loadtool
