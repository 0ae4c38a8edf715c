/*
 * A background thread redraws one status line on standard error about every 200 ms, from atomic
 * counters that other threads can advance without waiting for the drawing. The destructor raises
 * stopping_ under the mutex, wakes the thread, joins it and only then erases the line, if one was
 * drawn.
 */
#include "tools/load/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace banyan::loadtool {

// A total of at least 1 keeps the division in Draw defined when no cycles are announced.
ProgressBar::ProgressBar(bool enabled, std::uint64_t totalCycles, std::size_t studies)
    : total_(std::max<std::uint64_t>(totalCycles, 1)), studies_(studies) {
  if (enabled) thread_ = std::thread([this] { Run(); });
}

ProgressBar::~ProgressBar() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // After the join no other thread touches drawn_, so it needs no lock here.
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void ProgressBar::Run() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  // Quiet for the first second: a short run needs no bar.
  if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return;
  do {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Draw(elapsed.count());
  } while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; }));
}

void ProgressBar::Draw(double elapsedSeconds) {
  const std::uint64_t total = total_ + extra_.load(std::memory_order_relaxed);
  // The counters are read at slightly different moments; the cap keeps the share at 1 or less, so
  // the bar never outgrows kWidth.
  const std::uint64_t done = std::min(done_.load(std::memory_order_relaxed), total);
  const double share = static_cast<double>(done) / static_cast<double>(total);
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(share * kWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  char study[48] = "";
  if (studies_ > 1) {
    std::snprintf(study, sizeof study, "  configuration %zu/%zu",
                  std::min(finished_.load() + 1, studies_), studies_);
  }
  char left[32] = "?";
  if (done > 0) {
    // Extrapolates the pace so far: a share of 0.25 after 10 s gives 10 * 0.75 / 0.25 = 30 s. At
    // zero done this would divide by zero, so the "?" stays.
    const double seconds = elapsedSeconds * (1.0 - share) / share;
    std::snprintf(left, sizeof left, "%.0f s left", seconds);
  }
  std::fprintf(stderr, "\r\033[K[%s] %3.0f%%%s  %.1fM of %.1fM cycles  %s", bar.c_str(),
               share * 100, study, static_cast<double>(done) / 1e6,
               static_cast<double>(total) / 1e6, left);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace banyan::loadtool
