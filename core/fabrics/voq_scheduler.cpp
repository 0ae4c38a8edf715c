#include "core/fabrics/voq_scheduler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace banyan::load {
namespace {

// A uniform pick among `count` from a 32-bit word.
std::uint32_t Pick(std::uint32_t word, std::uint32_t count) {
  return static_cast<std::uint32_t>((std::uint64_t{word} * count) >> 32);
}

}  // namespace

VoqScheduler::VoqScheduler(std::uint32_t ports, Scheduler kind, int iterations)
    : ports_(ports),
      kind_(kind),
      iterations_count_(std::max(1, iterations)),
      match_(ports, kNone),
      matchedTo_(ports, kNone),
      grant_(ports, 0),
      accept_(ports, 0),
      granted_(ports, kNone) {}

const std::vector<std::uint32_t>& VoqScheduler::Match(const Lengths& length, const Draws& draw,
                                                      int round) {
  std::fill(match_.begin(), match_.end(), kNone);
  std::fill(matchedTo_.begin(), matchedTo_.end(), kNone);
  iterations_.clear();
  if (kind_ == Scheduler::Mwm) {
    MaximumWeight(length);
    return match_;
  }
  for (int iteration = 0; iteration < iterations_count_; ++iteration) {
    Iterate(length, draw, round, iteration);
  }
  return match_;
}

void VoqScheduler::Iterate(const Lengths& length, const Draws& draw, int round, int iteration) {
  const std::uint32_t n = ports_;
  const auto asks = [&](std::uint32_t input, std::uint32_t output) {
    return match_[input] == kNone && matchedTo_[output] == kNone && length(input, output) > 0;
  };
  // Each phase of each iteration of each round draws words of its own.
  const int stage = 1 + 2 * (round * 64 + iteration);
  if (recording_) {
    Iteration record;
    record.Requests.resize(n);
    for (std::uint32_t input = 0; input < n; ++input) {
      for (std::uint32_t output = 0; output < n; ++output) {
        if (asks(input, output)) record.Requests[input].push_back(output);
      }
    }
    iterations_.push_back(std::move(record));
  }

  // Grants: each unmatched output to one of the unmatched inputs asking it.
  std::fill(granted_.begin(), granted_.end(), kNone);
  for (std::uint32_t output = 0; output < n; ++output) {
    if (matchedTo_[output] != kNone) continue;
    if (kind_ == Scheduler::Pim) {
      candidates_.clear();
      for (std::uint32_t input = 0; input < n; ++input) {
        if (asks(input, output)) candidates_.push_back(input);
      }
      if (candidates_.empty()) continue;
      granted_[output] =
          candidates_[Pick(draw(stage, output), static_cast<std::uint32_t>(candidates_.size()))];
      continue;
    }
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t input = (grant_[output] + k) % n;
      if (!asks(input, output)) continue;
      granted_[output] = input;
      // The naive rule: the pointer passes the input granted, accepted or not.
      if (kind_ == Scheduler::Rrm) grant_[output] = (input + 1) % n;
      break;
    }
  }

  // Accepts: each unmatched input takes one of the grants it received.
  std::vector<std::uint32_t> accepted(recording_ ? n : 0, kNone);
  for (std::uint32_t input = 0; input < n; ++input) {
    if (match_[input] != kNone) continue;
    std::uint32_t chosen = kNone;
    if (kind_ == Scheduler::Pim) {
      candidates_.clear();
      for (std::uint32_t output = 0; output < n; ++output) {
        if (granted_[output] == input) candidates_.push_back(output);
      }
      if (candidates_.empty()) continue;
      chosen =
          candidates_[Pick(draw(stage + 1, input), static_cast<std::uint32_t>(candidates_.size()))];
    } else {
      for (std::uint32_t k = 0; k < n && chosen == kNone; ++k) {
        const std::uint32_t output = (accept_[input] + k) % n;
        if (granted_[output] == input) chosen = output;
      }
      if (chosen == kNone) continue;
      if (kind_ == Scheduler::Rrm) {
        accept_[input] = (chosen + 1) % n;
      } else if (iteration == 0) {
        // iSLIP: only a first iteration's accepted grant moves the pointers.
        accept_[input] = (chosen + 1) % n;
        grant_[chosen] = (input + 1) % n;
      }
    }
    match_[input] = chosen;
    if (recording_) accepted[input] = chosen;
  }
  for (std::uint32_t input = 0; input < n; ++input) {
    if (match_[input] != kNone) matchedTo_[match_[input]] = input;
  }
  if (recording_) {
    iterations_.back().Grants = granted_;
    iterations_.back().Accepts = std::move(accepted);
  }
}

// The assignment of greatest total length by the Hungarian method with
// potentials, O(N^3): rows the inputs, columns the outputs, costs the
// lengths negated. Pairs of no length are no match.
void VoqScheduler::MaximumWeight(const Lengths& length) {
  const std::uint32_t n = ports_;
  constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max() / 4;
  std::vector<std::int64_t> u(n + 1, 0);
  std::vector<std::int64_t> v(n + 1, 0);
  std::vector<std::uint32_t> p(n + 1, 0);  // the row of each column, 1-based; 0 none
  std::vector<std::uint32_t> way(n + 1, 0);
  std::vector<std::int64_t> cost(static_cast<std::size_t>(n) * n);
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      cost[static_cast<std::size_t>(i) * n + j] = -static_cast<std::int64_t>(length(i, j));
    }
  }
  std::vector<std::int64_t> least(n + 1);
  std::vector<char> used(n + 1);
  for (std::uint32_t row = 1; row <= n; ++row) {
    p[0] = row;
    std::uint32_t column = 0;
    std::fill(least.begin(), least.end(), kInfinity);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[column] = 1;
      const std::uint32_t i = p[column];
      std::int64_t delta = kInfinity;
      std::uint32_t next = 0;
      for (std::uint32_t j = 1; j <= n; ++j) {
        if (used[j] != 0) continue;
        const std::int64_t reduced =
            cost[static_cast<std::size_t>(i - 1) * n + (j - 1)] - u[i] - v[j];
        if (reduced < least[j]) {
          least[j] = reduced;
          way[j] = column;
        }
        if (least[j] < delta) {
          delta = least[j];
          next = j;
        }
      }
      for (std::uint32_t j = 0; j <= n; ++j) {
        if (used[j] != 0) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          least[j] -= delta;
        }
      }
      column = next;
    } while (p[column] != 0);
    do {
      const std::uint32_t previous = way[column];
      p[column] = p[previous];
      column = previous;
    } while (column != 0);
  }
  for (std::uint32_t j = 1; j <= n; ++j) {
    const std::uint32_t input = p[j] - 1;
    const std::uint32_t output = j - 1;
    if (p[j] != 0 && length(input, output) > 0) {
      match_[input] = output;
      matchedTo_[output] = input;
    }
  }
}

}  // namespace banyan::load
