// The network under traffic: element-cycles per second on one core, against
// a floor that only moves every packet through the wiring, and a sweep of
// load points on one core against all of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "core/engines/cpu_builds.h"
#include "core/engines/sliced_run.h"
#include "core/fabrics/benes.h"
#include "core/fabrics/clos.h"
#include "core/study/load_study.h"

namespace {

using banyan::load::Buffering;
using banyan::load::Cell;
using banyan::load::Contention;
using banyan::load::LoadRun;
using banyan::load::StudySettings;

double ElementsOf(int stages) {
  return static_cast<double>(stages) * static_cast<double>(1U << (stages - 1));
}

// Whole cycles of an engine at offered load 1, every figure of the output
// counted: the packet cycle with every element's decision, the arrivals and
// the counting. The reference engine (LoadRun) draws a Philox word per pair
// of inputs; the fast, bit-sliced one (SlicedRun) whole words of arrivals.
template <typename Run>
void RunCycles(benchmark::State& state, const StudySettings& settings) {
  Run run(settings, 1.0, 0);
  // A step of the fast engine runs a cycle of each copy it packs.
  const auto copies = static_cast<double>(run.Copies());
  // A full network, as in a measurement, and on the fast engine stamps as
  // wide as its oldest packets have needed in a measurement's first 16,000
  // or more cycles.
  const int warmup = std::max(200, 1 << (24 - settings.Stages));
  for (int c = 0; c < warmup; ++c) run.Step();
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    run.Step();
  }
  benchmark::DoNotOptimize(run.Count().ReadOut);
  state.counters["element_cycles_per_s"] = benchmark::Counter(
      ElementsOf(settings.Stages) * copies * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["copies"] = copies;
}
// Batches as long as a load point of ten million cycles has, so that the
// fast engine packs a small network's copies as far as it goes.
template <typename Run>
void BM_Cycle(benchmark::State& state) {
  StudySettings settings;
  settings.Stages = static_cast<int>(state.range(0));
  settings.Cycles = 10'000'000;
  RunCycles<Run>(state, settings);
}
// The default load point, 100,000 cycles: batches of 10,000, which leave
// room for fewer copies.
void BM_SlicedCycleDefault(benchmark::State& state) {
  StudySettings settings;
  settings.Stages = static_cast<int>(state.range(0));
  RunCycles<banyan::load::SlicedRun>(state, settings);
}
void BM_LoadCycle(benchmark::State& state) {
  BM_Cycle<LoadRun>(state);
}
void BM_SlicedCycle(benchmark::State& state) {
  BM_Cycle<banyan::load::SlicedRun>(state);
}
BENCHMARK(BM_LoadCycle)->Arg(3)->Arg(10)->Arg(16);
BENCHMARK(BM_SlicedCycle)->Arg(3)->Arg(6)->Arg(10)->Arg(16)->Arg(20);
BENCHMARK(BM_SlicedCycleDefault)->Arg(3)->Arg(6);

// The fast engine off the uniform banyan: the other wirings of 2x2 elements,
// and every other traffic on the banyan.
struct Variant {
  banyan::load::Wiring wiring;
  banyan::load::Traffic traffic;
};
constexpr Variant kVariants[] = {
    {banyan::load::Wiring::Omega, {}},
    {banyan::load::Wiring::Baseline, {}},
    {banyan::load::Wiring::Butterfly, {}},
    {banyan::load::Wiring::Banyan, {banyan::load::TrafficKind::Hotspot, 0.1}},
    {banyan::load::Wiring::Banyan, {banyan::load::TrafficKind::Permutation, 0}},
    {banyan::load::Wiring::Banyan, {banyan::load::TrafficKind::Identity, 0}},
    {banyan::load::Wiring::Banyan, {banyan::load::TrafficKind::Reversal, 0}},
    {banyan::load::Wiring::Banyan, {banyan::load::TrafficKind::Shuffle, 0}},
};
void BM_SlicedVariant(benchmark::State& state) {
  StudySettings settings;
  settings.Stages = static_cast<int>(state.range(0));
  const Variant& variant = kVariants[state.range(1)];
  settings.Wires = variant.wiring;
  settings.Pattern = variant.traffic;
  RunCycles<banyan::load::SlicedRun>(state, settings);
}
BENCHMARK(BM_SlicedVariant)->ArgsProduct({{10, 16}, {0, 1, 2, 3, 4, 5, 6, 7}});

// The fast engine's floor: every word of its state, as large as a run's
// after the same warm-up, read and written once a cycle, four words at a
// time in the build the CPU picks, as the engine's own loops are.
using Quad = std::uint64_t __attribute__((vector_size(32)));
BANYAN_ALWAYS_INLINE void Touch(std::vector<std::uint64_t>& words, std::uint64_t key) {
  std::uint64_t* const data = words.data();
  for (std::size_t i = 0; i + 4 <= words.size(); i += 4) {
    Quad quad;
    std::memcpy(&quad, data + i, sizeof quad);
    quad ^= key;
    std::memcpy(data + i, &quad, sizeof quad);
  }
}
void TouchBaseline(std::vector<std::uint64_t>& words, std::uint64_t key) {
  Touch(words, key);
}
#if BANYAN_HAS_V3
BANYAN_TARGET_V3 void TouchV3(std::vector<std::uint64_t>& words, std::uint64_t key) {
  Touch(words, key);
}
#endif
void TouchEveryWord(std::vector<std::uint64_t>& words, std::uint64_t key) {
#if BANYAN_HAS_V3
  if (banyan::load::BestCpuLevel() == banyan::load::CpuLevel::X86_64_V3) {
    TouchV3(words, key);
    return;
  }
#endif
  TouchBaseline(words, key);
}
void BM_SlicedFloor(benchmark::State& state) {
  StudySettings settings;
  settings.Stages = static_cast<int>(state.range(0));
  settings.Cycles = 10'000'000;  // packed as BM_SlicedCycle
  banyan::load::SlicedRun run(settings, 1.0, 0);
  const int warmup = std::max(200, 1 << (24 - settings.Stages));
  for (int c = 0; c < warmup; ++c) run.Step();
  std::vector<std::uint64_t> words((run.Network().StateWords() + 3) / 4 * 4, 0);
  std::uint64_t key = 0;
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    TouchEveryWord(words, ++key);
    benchmark::ClobberMemory();
  }
  state.counters["element_cycles_per_s"] = benchmark::Counter(
      ElementsOf(settings.Stages) * run.Copies() * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlicedFloor)->Arg(3)->Arg(6)->Arg(10)->Arg(16)->Arg(20);

// The unavoidable work of a cycle on the same contacts: every contact read
// and written once, each packet carried straight through the wiring to the
// next stage, the outputs emptied and the inputs refilled; no decisions.
void BM_LoadFloor(benchmark::State& state) {
  const auto stages = static_cast<int>(state.range(0));
  const std::uint32_t ports = 1U << stages;
  std::vector<std::vector<Cell>> levels(static_cast<std::size_t>(stages) + 1,
                                        std::vector<Cell>(ports, 0));
  const Cell packet = banyan::load::MakeCell(1, 0);
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::vector<Cell>& outputs = levels[static_cast<std::size_t>(stages)];
    for (Cell& cell : outputs) {
      benchmark::DoNotOptimize(cell);
      cell = 0;
    }
    for (int stage = stages; stage >= 1; --stage) {
      Cell* in = levels[static_cast<std::size_t>(stage) - 1].data();
      Cell* out = levels[static_cast<std::size_t>(stage)].data();
      const std::uint32_t mask = (2U << stage) - 1;
      for (std::uint32_t port = 0; port < ports; ++port) {
        std::uint32_t to = port;
        if (stage < stages) {
          const std::uint32_t low = port & mask;
          to = (port & ~mask) | (((low << 1) | (low >> stage)) & mask);
        }
        out[to] = in[port];
        in[port] = 0;
      }
    }
    for (Cell& cell : levels[0]) cell = packet;
    benchmark::ClobberMemory();
  }
  state.counters["element_cycles_per_s"] = benchmark::Counter(
      ElementsOf(stages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadFloor)->Arg(3)->Arg(10)->Arg(16);

// A sweep of 20 load points on one thread and on every core: of the 64 x 64
// network on either engine, and of the 4096 x 4096 one on the fast engine,
// whose state no longer fits a core's first cache.
void BM_Sweep(benchmark::State& state) {
  StudySettings settings;
  settings.Simulator =
      state.range(1) != 0 ? banyan::load::Engine::Fast : banyan::load::Engine::Reference;
  settings.Stages = static_cast<int>(state.range(2));
  settings.Cycles = settings.Stages <= 6 ? 20'000 : 4'000;
  settings.Warmup = 200;
  std::vector<double> loads;
  for (int i = 1; i <= 20; ++i) loads.push_back(0.05 * i);
  const auto threads = static_cast<unsigned>(state.range(0));
  // The loop variable only drives the iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::load::RunStudy(settings, loads, threads));
  }
}
const int kCores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
BENCHMARK(BM_Sweep)
    ->Args({1, 0, 6})
    ->Args({kCores, 0, 6})
    ->Args({1, 1, 6})
    ->Args({kCores, 1, 6})
    ->Args({1, 1, 12})
    ->Args({kCores, 1, 12})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The crossbar with virtual output queues under uniform traffic at load 0.9
// (below every scheduler's saturation but RRM's), 64 packets a queue:
// port-cycles per second for each scheduler, with one and four iterations
// (MWM, 3, and the wavefront arbiter, 4, with none),
// against the FIFO crossbar of the same size (scheduler -1). Arguments:
// stages, scheduler (Scheduler's number, -1 the FIFO crossbar), iterations.
void BM_VoqCycle(benchmark::State& state) {
  StudySettings settings;
  settings.Stages = static_cast<int>(state.range(0));
  settings.Depth = 64;
  if (state.range(1) < 0) {
    settings.Fabric = banyan::load::FabricKind::CrossbarInput;
  } else {
    settings.Fabric = banyan::load::FabricKind::CrossbarVoq;
    settings.Schedule = static_cast<banyan::load::Scheduler>(state.range(1));
    settings.Iterations = static_cast<int>(state.range(2));
  }
  LoadRun run(settings, 0.9, 0);
  for (int c = 0; c < 2000; ++c) run.Step();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    run.Step();
  }
  benchmark::DoNotOptimize(run.Count().ReadOut);
  state.counters["port_cycles_per_s"] = benchmark::Counter(
      static_cast<double>(1U << settings.Stages) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoqCycle)
    ->ArgsProduct({{4, 6, 8}, {-1, 0, 1, 2}, {1, 4}})
    ->Args({4, 3, 1})
    ->Args({5, 3, 1})
    ->ArgsProduct({{4, 6, 8}, {4}, {1}})
    ->Unit(benchmark::kMicrosecond);

namespace {

// A random whole permutation of `ports` ports, the same for every run.
std::vector<std::uint32_t> ShuffledPorts(std::uint32_t ports) {
  std::vector<std::uint32_t> permutation(ports);
  std::iota(permutation.begin(), permutation.end(), 0U);
  std::mt19937 random(ports);
  std::shuffle(permutation.begin(), permutation.end(), random);
  return permutation;
}

}  // namespace

// The routing of one whole permutation: the Beneš network's looping
// algorithm (N log2 N: each level's loops visit every port once), and the
// edge colouring of the Clos network C(n, n, N/n) with n = sqrt N (each
// connection's alternating path is at most 2r long). Argument: log2 N.
void BM_BenesRoute(benchmark::State& state) {
  const std::uint32_t ports = std::uint32_t{1} << state.range(0);
  const std::vector<std::uint32_t> permutation = ShuffledPorts(ports);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::load::RouteBenes(permutation));
  }
  state.counters["ns_per_port_stage"] =
      benchmark::Counter(static_cast<double>(ports) * static_cast<double>(state.range(0)) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BenesRoute)->DenseRange(4, 16, 2)->Unit(benchmark::kMicrosecond);

void BM_ClosRoute(benchmark::State& state) {
  const std::uint32_t ports = std::uint32_t{1} << state.range(0);
  const int n = 1 << (state.range(0) / 2);
  const banyan::load::ClosShape shape{n, n, static_cast<int>(ports) / n};
  const std::vector<std::uint32_t> permutation = ShuffledPorts(ports);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(banyan::load::RouteClos(shape, permutation));
  }
  state.counters["ns_per_port"] =
      benchmark::Counter(static_cast<double>(ports) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClosRoute)->DenseRange(4, 16, 2)->Unit(benchmark::kMicrosecond);
