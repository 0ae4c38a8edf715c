#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace banyan::loadtool {

// A progress line on standard error for a run that takes longer than a
// second: the share of cycles done, the load point under way and the time
// left. It draws nothing when switched off (not a terminal, or --quiet).
class ProgressBar {
 public:
  ProgressBar(bool enabled, std::uint64_t totalCycles, std::uint64_t cyclesPerLoad,
              std::size_t loads);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  std::atomic<std::uint64_t>& Counter() { return done_; }

 private:
  void Run();
  void Draw(double elapsedSeconds);

  std::atomic<std::uint64_t> done_{0};
  std::uint64_t total_;
  std::uint64_t perLoad_;
  std::size_t loads_;
  bool drawn_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace banyan::loadtool
