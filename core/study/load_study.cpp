#include "core/study/load_study.h"

#include "core/engines/sliced_run.h"
#include "core/fabrics/fabric_table.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

namespace banyan::load {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void Merge(Counters& into, const Counters& from) {
  into.Cycles += from.Cycles;
  into.Copies = from.Copies;  // the same for every batch of a load point
  into.Offered += from.Offered;
  into.Refused += from.Refused;
  into.Accepted += from.Accepted;
  into.Dropped += from.Dropped;
  into.ForbiddenConflicts += from.ForbiddenConflicts;
  into.ReadOut += from.ReadOut;
  into.DelaySum += from.DelaySum;
  if (into.Delays.size() < from.Delays.size()) into.Delays.resize(from.Delays.size(), 0);
  for (std::size_t d = 0; d < from.Delays.size(); ++d) into.Delays[d] += from.Delays[d];
  if (into.Occupancy.size() < from.Occupancy.size()) {
    into.Occupancy.resize(from.Occupancy.size(), 0);
  }
  for (std::size_t s = 0; s < from.Occupancy.size(); ++s) into.Occupancy[s] += from.Occupancy[s];
  into.InFlightAtStart += from.InFlightAtStart;
  into.InFlightAtEnd += from.InFlightAtEnd;
  into.Warmup = std::max(into.Warmup, from.Warmup);
  into.OldestInside = std::max(into.OldestInside, from.OldestInside);
  into.InsideEarly += from.InsideEarly;
  into.InsideLate += from.InsideLate;
}

double Percentile99(const std::vector<std::uint64_t>& delays, std::uint64_t total) {
  if (total == 0) return kNaN;
  const auto needed = static_cast<std::uint64_t>(std::ceil(0.99 * static_cast<double>(total)));
  std::uint64_t seen = 0;
  for (std::size_t d = 0; d < delays.size(); ++d) {
    seen += delays[d];
    if (seen >= needed) return static_cast<double>(d);
  }
  return static_cast<double>(delays.size() - 1);
}

}  // namespace

namespace {

template <typename Run>
Counters RunBatchOn(const StudySettings& settings, double load, std::uint32_t batch,
                    std::uint32_t round, std::atomic<std::uint64_t>* progress,
                    std::atomic<std::uint64_t>* extra) {
  // Each round of a load point draws afresh: its batches' streams follow
  // the earlier rounds' ones.
  Run run(settings, load, batch + round * BatchCount(settings.Cycles));
  constexpr std::uint64_t kReportEvery = 1024;
  std::uint64_t unreported = 0;
  std::uint64_t ranCycles = 0;
  std::uint64_t inside[2] = {0, 0};  // over the early and the late half of the counting
  std::uint64_t countFrom = 0;
  std::uint64_t halfway = 0;
  const std::uint64_t cycles = BatchCycles(settings.Cycles, batch);
  // A step of a run of copies side by side counts a cycle of each: the batch
  // measures its cycles over the copies, rounded up, and the progress counts
  // a measured step as the copies' cycles (the last one as what is left).
  const std::uint64_t copies = run.Copies();
  const std::uint64_t steps = (cycles + copies - 1) / copies;
  const auto runTo = [&](std::uint64_t target) {
    for (; ranCycles < target; ++ranCycles) {
      run.Step();
      std::uint64_t weight = 1;
      if (ranCycles >= countFrom) {
        inside[ranCycles < halfway ? 0 : 1] += run.Count().InFlightAtEnd;
        weight = ranCycles + 1 == countFrom + steps ? cycles - (steps - 1) * copies : copies;
      }
      unreported += weight;
      if (progress != nullptr && unreported >= kReportEvery) {
        progress->fetch_add(unreported, std::memory_order_relaxed);
        unreported = 0;
      }
    }
  };
  const bool extend = settings.ExtendWarmup && !HasNoSteadyState(settings, load);
  std::uint64_t warmup = settings.Warmup;
  // Where the busiest queue's relaxation is known, the warm-up outlasts it
  // from the start: near saturation it fills for longer than any wait it
  // shows in a short run.
  if (extend) {
    warmup = std::max(warmup, std::min(kWarmupRelaxations * RelaxationCycles(settings, load),
                                       settings.MaxWarmup));
  }
  Counters counted;
  for (;;) {
    runTo(warmup);
    run.StartMeasuring();
    inside[0] = inside[1] = 0;
    countFrom = warmup;
    halfway = warmup + steps / 2;
    runTo(warmup + steps);
    counted = run.Count();
    counted.OldestInside = run.OldestAge();
    counted.InsideEarly = inside[0];
    counted.InsideLate = inside[1];
    if (!extend || WarmedUp(counted, TransitStages(settings)) || warmup >= settings.MaxWarmup) {
      break;
    }
    // The measured cycles become part of a warm-up twice as long, and the
    // batch is measured again after it.
    const std::uint64_t next =
        std::max(std::min(2 * std::max<std::uint64_t>(warmup, 1), settings.MaxWarmup), ranCycles);
    if (extra != nullptr) extra->fetch_add(next + cycles - ranCycles, std::memory_order_relaxed);
    warmup = next;
  }
  if (progress != nullptr) progress->fetch_add(unreported, std::memory_order_relaxed);
  return counted;
}

}  // namespace

Counters RunBatch(const StudySettings& settings, double load, std::uint32_t batch,
                  std::atomic<std::uint64_t>* progress, std::atomic<std::uint64_t>* extra,
                  std::uint32_t round) {
  if (EngineFor(settings) == Engine::Fast) {
    return RunBatchOn<SlicedRun>(settings, load, batch, round, progress, extra);
  }
  return RunBatchOn<LoadRun>(settings, load, batch, round, progress, extra);
}

LoadPointResult Summarise(const StudySettings& settings, double load,
                          const std::vector<Counters>& batches) {
  LoadPointResult result;
  result.OfferedLoad = load;
  const double ports = std::ldexp(1.0, PortBits(settings));
  Counters total;
  std::vector<double> throughputs;
  std::vector<double> delays;
  for (const Counters& batch : batches) {
    Merge(total, batch);
    throughputs.push_back(static_cast<double>(batch.ReadOut) /
                          (ports * static_cast<double>(batch.Copies * batch.Cycles)));
    if (batch.ReadOut > 0) {
      delays.push_back(static_cast<double>(batch.DelaySum) / static_cast<double>(batch.ReadOut));
    }
  }
  // Port-cycles over every copy: the copies count as more ports.
  const auto cycles = static_cast<double>(total.Copies * total.Cycles);
  result.Throughput = static_cast<double>(total.ReadOut) / (ports * cycles);
  result.ThroughputCi95 = MeanInterval(throughputs).HalfWidth;
  const auto offered = static_cast<double>(total.Offered);
  result.Refused = total.Offered > 0 ? static_cast<double>(total.Refused) / offered : 0.0;
  result.Dropped = total.Offered > 0 ? static_cast<double>(total.Dropped) / offered : 0.0;
  result.DelayMean = total.ReadOut > 0
                         ? static_cast<double>(total.DelaySum) / static_cast<double>(total.ReadOut)
                         : kNaN;
  result.DelayCi95 = MeanInterval(delays).HalfWidth;
  result.DelayP99 = Percentile99(total.Delays, total.ReadOut);
  // A warm-up shorter than the busiest queue's relaxation leaves its start
  // in the delays, whatever the waits the run met.
  const std::uint64_t relaxed = kWarmupRelaxations * RelaxationCycles(settings, load);
  const bool settled =
      std::all_of(batches.begin(), batches.end(),
                  [&](const Counters& batch) {
                    return WarmedUp(batch, TransitStages(settings)) && batch.Warmup >= relaxed;
                  }) &&
      CountedLongEnough(total, TransitStages(settings));
  if (HasNoSteadyState(settings, load)) {
    // The figures depend on how long the run went on: no interval holds,
    // and no mean delay means anything.
    result.State = Steadiness::Unbounded;
    result.ThroughputCi95 = kNaN;
    result.DelayMean = kNaN;
    result.DelayCi95 = kNaN;
    result.DelayP99 = kNaN;
  } else if (!settled || (HoldsQueues(settings) && StillFilling(batches, Evidence::Shown))) {
    result.State = Steadiness::NotSettled;
  }
  result.DelaySettled = result.State == Steadiness::Settled;
  result.Warmup = total.Warmup;
  result.StillInside = total.InFlightAtEnd;
  result.OldestInside = total.OldestInside;
  for (std::uint64_t sum : total.Occupancy) {
    result.Occupancy.push_back(static_cast<double>(sum) / (ports * cycles));
  }
  result.Patel = PatelThroughput(settings.Stages, load, settings.Radix);
  result.Crossbar = CrossbarThroughput(settings.Stages, load, settings.Radix);
  result.Total = std::move(total);
  return result;
}

bool HoldsQueues(const StudySettings& settings) {
  return settings.Depth > 1 || RulesOf(settings.Fabric).OutputQueued;
}

QueueArrivals BusiestOutputArrivals(const StudySettings& settings, double load) {
  if (!RulesOf(settings.Fabric).OutputQueued) return {};
  const double ports = std::ldexp(1.0, PortBits(settings));
  // Each input sends the queue a packet with probability `each`.
  double each = 0;
  switch (settings.Pattern.Kind) {
    case TrafficKind::Uniform:
      each = load / ports;
      break;
    case TrafficKind::Hotspot: {
      // The hot output takes the hot fraction of every input's packets and
      // its share of the rest.
      const double hot = settings.Pattern.HotFraction;
      each = load * (hot + (1.0 - hot) / ports);
      break;
    }
    case TrafficKind::Bursty:
      // Each input's packets go to each output alike in the long run; the
      // bursts make the arrivals of one cycle follow those of the last,
      // which this sum of independent ones leaves out.
      each = load / ports;
      break;
    case TrafficKind::Diagonal: {
      // Two inputs feed an output: its own with 2/3 of its load, the one
      // before with 1/3.
      const double own = load * 2 / 3;
      const double next = load / 3;
      return {own + next, own * (1 - own) + next * (1 - next)};
    }
    case TrafficKind::Unbalanced: {
      const double share = settings.Pattern.HotFraction;
      const double own = load * (share + (1 - share) / ports);
      const double other = load * (1 - share) / ports;
      return {own + (ports - 1) * other, own * (1 - own) + (ports - 1) * other * (1 - other)};
    }
    default:
      // One input a destination: at most one packet a cycle, none waits.
      return {load, load * (1.0 - load)};
  }
  return {ports * each, ports * each * (1.0 - each)};
}

namespace {
// Whether packets for one output can come faster than it sends them on: not
// under a permutation, which gives each output one input.
bool OutputsQueue(const StudySettings& settings) {
  return RulesOf(settings.Fabric).OutputQueued &&
         settings.Pattern.Kind != TrafficKind::Permutation &&
         settings.Pattern.Kind != TrafficKind::Identity &&
         settings.Pattern.Kind != TrafficKind::Reversal &&
         settings.Pattern.Kind != TrafficKind::Shuffle;
}
}  // namespace

bool HasNoSteadyState(const StudySettings& settings, double load) {
  return OutputsQueue(settings) && BusiestOutputArrivals(settings, load).Mean >= 1.0;
}

std::uint64_t RelaxationCycles(const StudySettings& settings, double load) {
  const QueueArrivals arrivals = BusiestOutputArrivals(settings, load);
  if (!OutputsQueue(settings) || arrivals.Mean <= 0 || arrivals.Mean >= 1.0) return 0;
  const double left = 1.0 - arrivals.Mean;
  return static_cast<std::uint64_t>(std::ceil(2.0 * arrivals.Variance / (left * left)));
}

std::optional<std::uint64_t> LongerWarmup(const StudySettings& settings, double load,
                                          const std::vector<Counters>& batches,
                                          std::uint32_t round) {
  if (!settings.ExtendWarmup || !HoldsQueues(settings) || HasNoSteadyState(settings, load)) {
    return std::nullopt;
  }
  std::uint64_t longest = 0;
  for (const Counters& batch : batches) longest = std::max(longest, batch.Warmup);
  if (longest >= settings.MaxWarmup) return std::nullopt;
  // A hint comes by chance in one point of ten where nothing fills: hints
  // in a row would take such a point to the longest warm-up for nothing.
  if (!StillFilling(batches, round == 0 ? Evidence::Suspected : Evidence::Shown)) {
    return std::nullopt;
  }
  return std::min(4 * std::max<std::uint64_t>(longest, 1), settings.MaxWarmup);
}

std::uint64_t StudyCycles(const StudySettings& settings, std::size_t loadCount) {
  return loadCount * (BatchCount(settings.Cycles) * settings.Warmup + settings.Cycles);
}

std::vector<LoadPointResult> RunStudy(const StudySettings& settings,
                                      const std::vector<double>& loads, unsigned threads,
                                      std::atomic<std::uint64_t>* progress,
                                      std::atomic<std::uint64_t>* extra) {
  const std::uint32_t batches = BatchCount(settings.Cycles);
  std::vector<Counters> counted(loads.size() * batches);
  // Each round runs the batches of the load points in `pending`, every one
  // from its start, after the warm-up `warmups` gives its load point.
  std::vector<std::size_t> pending(loads.size());
  std::iota(pending.begin(), pending.end(), std::size_t{0});
  std::vector<std::uint64_t> warmups(loads.size(), settings.Warmup);
  std::vector<std::uint32_t> rounds(loads.size(), 0);
  // A load point warmed up longer because its queues still grew is measured
  // once more on fresh streams after that warm-up, so that the figures it
  // reports are not the ones the choice was made on (which, chosen for
  // seeming not to grow, would lean the other way).
  enum class Next { Decide, Confirm, Done };
  std::vector<Next> stepOf(loads.size(), Next::Decide);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failure;
  std::exception_ptr firstFailure;
  const auto work = [&] {
    try {
      const std::size_t tasks = pending.size() * batches;
      for (std::size_t task = next++; task < tasks && !failed; task = next++) {
        const std::size_t loadIndex = pending[task / batches];
        const auto batch = static_cast<std::uint32_t>(task % batches);
        StudySettings point = settings;
        point.Warmup = warmups[loadIndex];
        counted[loadIndex * batches + batch] =
            RunBatch(point, loads[loadIndex], batch, progress, extra, rounds[loadIndex]);
      }
    } catch (const std::exception&) {
      // Out of memory, or a batch that cannot go on: every other thread
      // stops at its next batch, and the caller hears of the first failure
      // once they have.
      const std::lock_guard<std::mutex> lock(failure);
      if (!firstFailure) firstFailure = std::current_exception();
      failed = true;
    }
  };
  const auto runRound = [&] {
    next = 0;
    std::vector<std::thread> pool;
    const std::size_t workers =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(pending.size() * batches, 1));
    for (std::size_t t = 1; t < workers; ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for: the results are the same
      }
    }
    work();
    for (std::thread& thread : pool) thread.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
  };
  const auto batchesOf = [&](std::size_t i) {
    const auto first = counted.begin() + static_cast<std::ptrdiff_t>(i * batches);
    return std::vector<Counters>(first, first + static_cast<std::ptrdiff_t>(batches));
  };
  while (!pending.empty()) {
    runRound();
    std::vector<std::size_t> again;
    for (const std::size_t i : pending) {
      const std::vector<Counters> ran = batchesOf(i);
      std::uint64_t longest = 0;
      for (const Counters& batch : ran) longest = std::max(longest, batch.Warmup);
      if (stepOf[i] == Next::Confirm) {
        stepOf[i] = Next::Done;
        continue;
      }
      if (const auto longer = LongerWarmup(settings, loads[i], ran, rounds[i])) {
        warmups[i] = *longer;
      } else if (rounds[i] > 0) {
        warmups[i] = std::max(warmups[i], longest);
        stepOf[i] = Next::Confirm;
      } else {
        continue;
      }
      ++rounds[i];
      if (extra != nullptr) {
        extra->fetch_add(batches * warmups[i] + settings.Cycles, std::memory_order_relaxed);
      }
      again.push_back(i);
    }
    pending = std::move(again);
  }

  std::vector<LoadPointResult> results;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    results.push_back(Summarise(settings, loads[i], batchesOf(i)));
  }
  return results;
}

}  // namespace banyan::load
