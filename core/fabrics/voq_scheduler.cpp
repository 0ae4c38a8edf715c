#include "core/fabrics/voq_scheduler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace banyan::load {
namespace {

// A uniform pick among `count` from a 32-bit word.
std::uint32_t Pick(std::uint32_t word, std::uint32_t count) {
  return static_cast<std::uint32_t>((std::uint64_t{word} * count) >> 32);
}

// The set bit of `bits` (words of 64) first at or after `from`, round the
// end to the start; kNone when none is set.
std::uint32_t FirstFrom(const std::uint64_t* bits, std::uint32_t words, std::uint32_t from) {
  const std::uint32_t start = from / 64;
  const std::uint64_t head = bits[start] & (~std::uint64_t{0} << (from % 64));
  if (head != 0) return start * 64 + static_cast<std::uint32_t>(std::countr_zero(head));
  for (std::uint32_t k = 1; k <= words; ++k) {
    const std::uint32_t w = (start + k) % words;
    if (bits[w] != 0) return w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits[w]));
  }
  return VoqScheduler::kNone;
}

// The `k`-th set bit of `bits`, counting from 0.
std::uint32_t NthSet(const std::uint64_t* bits, std::uint32_t words, std::uint32_t k) {
  for (std::uint32_t w = 0; w < words; ++w) {
    const auto count = static_cast<std::uint32_t>(std::popcount(bits[w]));
    if (k >= count) {
      k -= count;
      continue;
    }
    std::uint64_t word = bits[w];
    for (; k > 0; --k) word &= word - 1;
    return w * 64 + static_cast<std::uint32_t>(std::countr_zero(word));
  }
  return VoqScheduler::kNone;
}

std::uint32_t CountSet(const std::uint64_t* bits, std::uint32_t words) {
  std::uint32_t count = 0;
  for (std::uint32_t w = 0; w < words; ++w) {
    count += static_cast<std::uint32_t>(std::popcount(bits[w]));
  }
  return count;
}

}  // namespace

VoqScheduler::VoqScheduler(std::uint32_t ports, Scheduler kind, int iterations)
    : ports_(ports),
      words_((ports + 63) / 64),
      kind_(kind),
      iterations_count_(std::max(1, iterations)),
      match_(ports, kNone),
      matchedTo_(ports, kNone),
      grant_(ports, 0),
      accept_(ports, 0),
      granted_(ports, kNone),
      freeInputs_(words_),
      grantsTo_(static_cast<std::size_t>(ports) * words_),
      requests_(static_cast<std::size_t>(ports) * words_) {}

const std::vector<std::uint32_t>& VoqScheduler::Match(const Lengths& length, const Draws& draw,
                                                      int round) {
  std::fill(requests_.begin(), requests_.end(), 0);
  for (std::uint32_t output = 0; output < ports_; ++output) {
    for (std::uint32_t input = 0; input < ports_; ++input) {
      if (length(input, output) > 0) {
        requests_[output * words_ + input / 64] |= std::uint64_t{1} << (input % 64);
      }
    }
  }
  return Match(requests_, length, draw, round);
}

const std::vector<std::uint32_t>& VoqScheduler::Match(const std::vector<std::uint64_t>& requests,
                                                      const Lengths& length, const Draws& draw,
                                                      int round) {
  std::fill(match_.begin(), match_.end(), kNone);
  std::fill(matchedTo_.begin(), matchedTo_.end(), kNone);
  iterations_.clear();
  if (kind_ == Scheduler::Mwm) {
    MaximumWeight(length);
    return match_;
  }
  if (kind_ == Scheduler::Wavefront) {
    Wavefront(requests);
    return match_;
  }
  std::fill(freeInputs_.begin(), freeInputs_.end(), ~std::uint64_t{0});
  if (ports_ % 64 != 0) freeInputs_.back() = (std::uint64_t{1} << (ports_ % 64)) - 1;
  for (int iteration = 0; iteration < iterations_count_; ++iteration) {
    Iterate(requests, draw, round, iteration);
  }
  return match_;
}

void VoqScheduler::Iterate(const std::vector<std::uint64_t>& requests, const Draws& draw, int round,
                           int iteration) {
  const std::uint32_t n = ports_;
  const std::uint32_t words = words_;
  // Each phase of each iteration of each round draws words of its own.
  const int stage = 1 + 2 * (round * 64 + iteration);
  std::vector<std::uint64_t> asking(words);  // one output's requests from unmatched inputs
  const auto askingFor = [&](std::uint32_t output) {
    const std::uint64_t* row = requests.data() + static_cast<std::size_t>(output) * words;
    for (std::uint32_t w = 0; w < words; ++w) asking[w] = row[w] & freeInputs_[w];
  };
  if (recording_) {
    Iteration record;
    record.Requests.resize(n);
    for (std::uint32_t output = 0; output < n; ++output) {
      if (matchedTo_[output] != kNone) continue;
      askingFor(output);
      for (std::uint32_t input = 0; input < n; ++input) {
        if (((asking[input / 64] >> (input % 64)) & 1U) != 0) {
          record.Requests[input].push_back(output);
        }
      }
    }
    iterations_.push_back(std::move(record));
  }

  // Grants: each unmatched output to one of the unmatched inputs asking it.
  std::fill(granted_.begin(), granted_.end(), kNone);
  for (const std::uint32_t input : granting_) {
    std::fill_n(grantsTo_.data() + std::size_t{input} * words, words, 0);
  }
  granting_.clear();
  for (std::uint32_t output = 0; output < n; ++output) {
    if (matchedTo_[output] != kNone) continue;
    askingFor(output);
    std::uint32_t input = kNone;
    if (kind_ == Scheduler::Pim) {
      const std::uint32_t count = CountSet(asking.data(), words);
      if (count == 0) continue;
      input = NthSet(asking.data(), words, Pick(draw(stage, output), count));
    } else {
      input = FirstFrom(asking.data(), words, grant_[output]);
      if (input == kNone) continue;
      // The naive rule: the pointer passes the input granted, accepted or not.
      if (kind_ == Scheduler::Rrm) grant_[output] = (input + 1) % n;
    }
    granted_[output] = input;
    std::uint64_t* grants = grantsTo_.data() + static_cast<std::size_t>(input) * words;
    if (CountSet(grants, words) == 0) granting_.push_back(input);
    grants[output / 64] |= std::uint64_t{1} << (output % 64);
  }

  // Accepts: each input granted takes one of its grants.
  std::sort(granting_.begin(), granting_.end());
  std::vector<std::uint32_t> accepted(recording_ ? n : 0, kNone);
  for (const std::uint32_t input : granting_) {
    const std::uint64_t* grants = grantsTo_.data() + static_cast<std::size_t>(input) * words;
    std::uint32_t chosen = kNone;
    if (kind_ == Scheduler::Pim) {
      chosen = NthSet(grants, words, Pick(draw(stage + 1, input), CountSet(grants, words)));
    } else {
      chosen = FirstFrom(grants, words, accept_[input]);
      if (kind_ == Scheduler::Rrm) {
        accept_[input] = (chosen + 1) % n;
      } else if (iteration == 0) {
        // iSLIP: only a first iteration's accepted grant moves the pointers.
        accept_[input] = (chosen + 1) % n;
        grant_[chosen] = (input + 1) % n;
      }
    }
    match_[input] = chosen;
    matchedTo_[chosen] = input;
    freeInputs_[input / 64] &= ~(std::uint64_t{1} << (input % 64));
    if (recording_) accepted[input] = chosen;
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

void VoqScheduler::Wavefront(const std::vector<std::uint64_t>& requests) {
  const std::uint32_t n = ports_;
  const std::uint32_t words = words_;
  // The outputs still asked for by a free input, and the free inputs, a bit
  // each (the requests are kept a bit an input for each output): a wave
  // looks at the outputs waiting alone, and the waves end when none is.
  std::fill(freeInputs_.begin(), freeInputs_.end(), ~std::uint64_t{0});
  if (n % 64 != 0) freeInputs_.back() = (std::uint64_t{1} << (n % 64)) - 1;
  const auto asked = [&](std::uint32_t output) {
    const std::uint64_t* row = requests.data() + static_cast<std::size_t>(output) * words;
    for (std::uint32_t w = 0; w < words; ++w) {
      if ((row[w] & freeInputs_[w]) != 0) return true;
    }
    return false;
  };
  std::vector<std::uint32_t> waiting;
  for (std::uint32_t output = 0; output < n; ++output) {
    if (asked(output)) waiting.push_back(output);
  }
  for (std::uint32_t wave = 0; wave < n && !waiting.empty(); ++wave) {
    // The pairs (input i, output i + d mod N) of diagonal d.
    const std::uint32_t diagonal = (diagonal_ + wave) % n;
    bool matchedAny = false;
    std::size_t kept = 0;
    for (const std::uint32_t output : waiting) {
      const std::uint32_t input = (output + n - diagonal) % n;
      const std::uint64_t bit = std::uint64_t{1} << (input % 64);
      const std::uint64_t word = requests[static_cast<std::size_t>(output) * words + input / 64];
      if ((word & freeInputs_[input / 64] & bit) != 0) {
        match_[input] = output;
        matchedTo_[output] = input;
        freeInputs_[input / 64] &= ~bit;
        matchedAny = true;
        continue;
      }
      waiting[kept++] = output;
    }
    waiting.resize(kept);
    if (!matchedAny) continue;
    // Those no free input asks for any more wait no more.
    kept = 0;
    for (const std::uint32_t output : waiting) {
      if (asked(output)) waiting[kept++] = output;
    }
    waiting.resize(kept);
  }
  diagonal_ = (diagonal_ + 1) % n;
}

}  // namespace banyan::load
