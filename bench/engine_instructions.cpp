// Runs an engine's cycles for callgrind to count: `engine_instructions
// fast|reference STAGES WARMUP CYCLES` warms a network at load 1 up, then runs
// CYCLES cycles inside RunMeasured, the one function the count is taken in.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "load/load_study.h"
#include "load/sliced_run.h"

namespace {

template <typename Run>
[[gnu::noinline]] std::uint64_t RunMeasured(Run& run, long cycles) {
  for (long c = 0; c < cycles; ++c) run.Step();
  return run.Count().ReadOut;
}

template <typename Run>
int Measure(const banyan::load::StudySettings& settings, long warmup, long cycles) {
  Run run(settings, 1.0, 0);
  for (long c = 0; c < warmup; ++c) run.Step();
  std::printf("%llu\n", static_cast<unsigned long long>(RunMeasured(run, cycles)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: engine_instructions fast|reference STAGES WARMUP CYCLES\n", stderr);
    return 2;
  }
  banyan::load::StudySettings settings;
  settings.Stages = std::atoi(argv[2]);
  const long warmup = std::atol(argv[3]);
  const long cycles = std::atol(argv[4]);
  if (std::string(argv[1]) == "fast") {
    return Measure<banyan::load::SlicedRun>(settings, warmup, cycles);
  }
  return Measure<banyan::load::LoadRun>(settings, warmup, cycles);
}
