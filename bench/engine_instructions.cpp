// Runs an engine's cycles for callgrind to count: `engine_instructions
// fast|reference STAGES WARMUP CYCLES [WIRING [TRAFFIC]]` warms a network at
// load 1 up, then runs CYCLES cycles inside RunMeasured, the one function the
// count is taken in. WIRING is banyan (the default), omega, baseline or
// butterfly; TRAFFIC uniform (the default), hotspot (a tenth to output 0),
// permutation, identity, reversal or shuffle.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/engines/sliced_run.h"
#include "core/fabrics/fabric_table.h"
#include "core/study/load_study.h"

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
  // Wirings and traffics by the load study's names; a hot spot sends a
  // tenth of the packets to output 0.
  const auto wiring = argc > 5 ? banyan::load::WiringNamed(argv[5]) : banyan::load::Wiring{};
  const auto traffic =
      argc > 6 ? banyan::load::TrafficNamed(argv[6]) : banyan::load::TrafficKind::Uniform;
  if (argc < 5 || argc > 7 || !wiring || !traffic) {
    std::fputs(
        "usage: engine_instructions fast|reference STAGES WARMUP CYCLES [WIRING [TRAFFIC]]\n",
        stderr);
    return 2;
  }
  banyan::load::StudySettings settings;
  settings.Wires = *wiring;
  settings.Pattern = {*traffic, *traffic == banyan::load::TrafficKind::Hotspot ? 0.1 : 0.0};
  settings.Stages = std::atoi(argv[2]);
  const long warmup = std::atol(argv[3]);
  const long cycles = std::atol(argv[4]);
  if (std::string(argv[1]) == "fast") {
    return Measure<banyan::load::SlicedRun>(settings, warmup, cycles);
  }
  return Measure<banyan::load::LoadRun>(settings, warmup, cycles);
}
