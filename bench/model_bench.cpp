#include <benchmark/benchmark.h>

#include <string>

#include "model/cycle.h"
#include "model/evaluation.h"
#include "model/log.h"
#include "model/packet.h"
#include "model/run.h"
#include "tests/run_helpers.h"

namespace {

void BM_EncodePacket(benchmark::State& state) {
  const std::string output = "5";
  const std::string info = " 200 ";
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::EncodePacket(output, info));
  }
}
BENCHMARK(BM_EncodePacket);

void BM_EncodePacketLongField(benchmark::State& state) {
  // A pasted field: the encoding must stay linear in its length.
  const std::string info = std::string(static_cast<std::size_t>(state.range(0)), '0') + "7";
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::EncodePacket("3", info));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EncodePacketLongField)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_EvaluateAndCycle(benchmark::State& state) {
  banyan::Scheme scheme;
  // A log that keeps nothing, so the measurement is the model alone.
  banyan::testing_support::DiscardingLog log;
  const banyan::Placement a{0, "01100000001"};
  const banyan::Placement b{4, "01100000010"};
  int cycle = 0;
  banyan::StartRun(scheme, banyan::kDesignPanelHeight, a, b, log);
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    banyan::EvaluateScheme(scheme);
    banyan::RunCycle(scheme, log);
    if (++cycle == 5) {  // a whole run with a conflict, then again
      state.PauseTiming();
      banyan::StartRun(scheme, banyan::kDesignPanelHeight, a, b, log);
      cycle = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EvaluateAndCycle);

}  // namespace
