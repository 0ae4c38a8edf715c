/*
 * Limits the thread count to what memory can hold. Each source of a limit yields a figure or
 * nothing, the smallest figure wins, and main passes it on with the size of its largest study,
 * giving up when the answer is 0 threads.
 */
#include "tools/load/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace banyan::loadtool {
namespace {

// A thread's stack and what its allocations leave unused beside the network.
constexpr std::uint64_t kThreadOverhead = 16ULL << 20;

std::optional<std::uint64_t> ReadNumber(const char* path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

std::optional<std::uint64_t> AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  const std::uint64_t mapped = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Both figures are unsigned, so subtracting past the limit would wrap to a huge value.
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

std::optional<std::uint64_t> SystemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    std::uint64_t kibibytes = 0;
    if (fields >> kibibytes) return kibibytes * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> GroupLeft() {
  // cgroup v2; "max" reads as no number.
  const auto limit = ReadNumber("/sys/fs/cgroup/memory.max");
  if (!limit) return std::nullopt;
  // Usage that cannot be read counts as 0, leaving the whole limit.
  const std::uint64_t used = ReadNumber("/sys/fs/cgroup/memory.current").value_or(0);
  return *limit > used ? *limit - used : 0;
}

}  // namespace

std::optional<std::uint64_t> AvailableMemory() {
  std::optional<std::uint64_t> least;
  for (const auto& figure : {AddressSpaceLeft(), SystemAvailable(), GroupLeft()}) {
    if (figure && (!least || *figure < *least)) least = figure;
  }
  return least;
}

unsigned ThreadsForMemory(unsigned threads, std::uint64_t perRun, std::uint64_t available) {
  // An eighth is added for slack: a run of 80 MiB counts as 80 + 10 + 16 = 106 MiB, so 1000 MiB
  // hold 9 threads. The minimum is taken in 64 bits, so the narrowed result fits.
  const std::uint64_t perThread = perRun + perRun / 8 + kThreadOverhead;
  return static_cast<unsigned>(std::min<std::uint64_t>(threads, available / perThread));
}

}  // namespace banyan::loadtool
