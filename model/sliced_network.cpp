#include "model/sliced_network.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace banyan::load {
namespace {

// Storage positions with bit d of the index clear, for a swap inside words.
constexpr std::uint64_t kLowHalves[6] = {0x5555555555555555U, 0x3333333333333333U,
                                         0x0F0F0F0F0F0F0F0FU, 0x00FF00FF00FF00FFU,
                                         0x0000FFFF0000FFFFU, 0x00000000FFFFFFFFU};

inline unsigned Popcount(std::uint64_t word) {
  return static_cast<unsigned>(std::popcount(word));
}

}  // namespace

// The hot loops are built twice, for the baseline amd64 and for CPUs with
// AVX2 and the bit instructions beside it (x86-64-v3: Haswell, Zen and later); the loader
// picks one as the program starts, so the package runs on every amd64.
#define BANYAN_HOT __attribute__((target_clones("arch=x86-64-v3", "default")))

SlicedNetwork::SlicedNetwork(int stages, Buffering buffering, Contention contention)
    : stages_(stages),
      ports_(std::uint32_t{1} << stages),
      words_(std::max<std::size_t>(1, (ports_ / 2) / 64)),
      lastWordMask_(ports_ / 2 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (ports_ / 2)) - 1),
      buffering_(buffering),
      contention_(contention) {
  levels_.resize(static_cast<std::size_t>(stages) + 1);
  for (Level& level : levels_) level.bits.assign(Group() * words_, 0);
  priority_.assign(static_cast<std::size_t>(stages), std::vector<std::uint64_t>(words_, 0));
  out_.assign(Group() * words_, 0);
  free_.assign(2 * words_, 0);
  occupied_.assign(static_cast<std::size_t>(stages) + 1, 0);
  // Where each row bit is stored, stage by stage: stage 1 in the natural
  // order; each next stage's order turns the wiring into one butterfly.
  const int rowBits = stages - 1;
  std::vector<int> at(static_cast<std::size_t>(rowBits));
  for (int j = 0; j < rowBits; ++j) at[static_cast<std::size_t>(j)] = j;
  for (int s = 1; s <= stages; ++s) {
    rowBitAt_.push_back(at);
    if (s == stages) break;
    wiringBit_.push_back(at[static_cast<std::size_t>(s) - 1]);
    std::vector<int> next = at;
    next[0] = at[static_cast<std::size_t>(s) - 1];
    for (int j = 1; j <= s - 1; ++j) {
      next[static_cast<std::size_t>(j)] = at[static_cast<std::size_t>(j) - 1];
    }
    at = next;
  }
}

std::uint32_t SlicedNetwork::StoredRow(int stage, std::uint32_t row) const {
  std::uint32_t stored = 0;
  const auto& at = rowBitAt_[static_cast<std::size_t>(stage) - 1];
  for (std::size_t j = 0; j < at.size(); ++j) stored |= ((row >> j) & 1U) << at[j];
  return stored;
}

SlicedNetwork::Draws SlicedNetwork::MakeDraws() const {
  Draws draws;
  draws.arrive.assign(2 * words_, 0);
  draws.destination.assign(static_cast<std::size_t>(stages_) * 2 * words_, 0);
  draws.coins.assign(static_cast<std::size_t>(stages_) * words_, 0);
  return draws;
}

std::uint64_t SlicedNetwork::At(int stage) const {
  return occupied_[static_cast<std::size_t>(stage) - 1];
}

BANYAN_HOT void SlicedNetwork::ReadOut(std::uint32_t cycle, CycleCount& count,
                                       std::vector<std::uint64_t>& delays) {
  Level& outputs = levels_[static_cast<std::size_t>(stages_)];
  const std::size_t stampAt = 2 * (1 + static_cast<std::size_t>(stages_));
  for (std::size_t w = 0; w < words_; ++w) {
    std::uint64_t* const group = Word(outputs, w);
    for (std::size_t side = 0; side < 2; ++side) {
      const std::uint64_t here = group[side];
      if (here == 0) continue;
      // The delays of 64 packets at once, as bit-planes: the cycle less the
      // stamp, modulo 2^16, one borrow plane carried from bit to bit.
      std::uint64_t delay[kStampBits];
      std::uint64_t borrow = 0;
      int top = 0;
      for (std::size_t k = 0; k < kStampBits; ++k) {
        const std::uint64_t now = ((cycle >> k) & 1U) != 0 ? ~std::uint64_t{0} : 0;
        const std::uint64_t stamp = group[stampAt + 2 * k + side];
        delay[k] = (now ^ stamp ^ borrow) & here;
        borrow = (~now & stamp) | (~(now ^ stamp) & borrow);
        count.DelaySum += std::uint64_t{Popcount(delay[k])} << k;
        if (delay[k] != 0) top = static_cast<int>(k) + 1;
      }
      // Each packet's delay for the histogram, from as many planes as the
      // longest delay of the word needs.
      for (std::uint64_t left = here; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        std::size_t value = 0;
        for (int k = 0; k < top; ++k) {
          value |= static_cast<std::size_t>((delay[k] >> bit) & 1U) << k;
        }
        if (delays.size() <= value) delays.resize(value + 1, 0);
        ++delays[value];
      }
      count.ReadOut += Popcount(here);
      group[side] = 0;
    }
  }
}

BANYAN_HOT void SlicedNetwork::RunStage(int stage, const Draws& draws, CycleCount& count) {
  Level& in = levels_[static_cast<std::size_t>(stage) - 1];
  Level& next = levels_[static_cast<std::size_t>(stage)];
  const bool last = stage == stages_;
  const std::size_t group = Group();
  const std::size_t routing = 2 * (1 + static_cast<std::size_t>(stages_ - stage));
  const bool coins = contention_ == Contention::Random;
  const bool drop = buffering_ == Buffering::None;
  // Which output wires are free, in this stage's own storage order: the
  // next level's contacts through the wiring. The wiring is a butterfly on
  // storage bit d: the contact at side o, index i goes to side i_d, index i
  // with bit d set to o, and it is its own inverse.
  std::uint64_t* const free = free_.data();
  for (std::size_t w = 0; w < words_; ++w) {
    const std::uint64_t* const target = Word(next, w);
    free[2 * w] = last ? ~std::uint64_t{0} : ~target[0];
    free[2 * w + 1] = last ? ~std::uint64_t{0} : ~target[1];
  }
  if (!last) {
    const int d = WiringBit(stage);
    if (d < 6) {
      const std::uint64_t low = kLowHalves[d];
      const unsigned shift = 1U << d;
      for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t a = free[2 * w];
        const std::uint64_t b = free[2 * w + 1];
        free[2 * w] = (a & low) | ((b & low) << shift);
        free[2 * w + 1] = ((a & ~low) >> shift) | (b & ~low);
      }
    } else {
      const std::size_t apart = std::size_t{1} << (d - 6);
      for (std::size_t w = 0; w < words_; ++w) {
        if ((w & apart) == 0) std::swap(free[2 * w + 1], free[2 * (w + apart)]);
      }
    }
  }

  std::uint64_t* const priority = priority_[static_cast<std::size_t>(stage) - 1].data();
  const std::uint64_t* const coin =
      draws.coins.data() + (static_cast<std::size_t>(stage) - 1) * words_;
  std::uint64_t dropped = 0;
  for (std::size_t w = 0; w < words_; ++w) {
    std::uint64_t* const from = Word(in, w);
    std::uint64_t* const to = out_.data() + w * group;
    const std::uint64_t hasA = from[0];
    const std::uint64_t hasB = from[1];
    const std::uint64_t bitA = from[routing];
    const std::uint64_t bitB = from[routing + 1];
    const std::uint64_t rank = coins ? coin[w] : priority[w];
    // The element rule on 64 elements at once: a conflict is two packets
    // for one output; priority 0 lets In0 go first, 1 lets In1.
    const std::uint64_t conflict = hasA & hasB & ~(bitA ^ bitB);
    const std::uint64_t waitA = conflict & rank;
    const std::uint64_t waitB = conflict & ~rank;
    // In0's packet sets the element unless it waits or is absent: a '1'
    // crosses; In1's crosses with a '0'.
    const std::uint64_t crossed = (hasA & (bitA ^ waitA)) | (~hasA & hasB & ~bitB);
    const std::uint64_t free0 = free[2 * w];
    const std::uint64_t free1 = free[2 * w + 1];
    const std::uint64_t moveA = hasA & ~waitA & ((crossed & free1) | (~crossed & free0));
    const std::uint64_t moveB = hasB & ~waitB & ((crossed & free0) | (~crossed & free1));
    const std::uint64_t dropA = drop ? waitA : 0;
    const std::uint64_t dropB = drop ? waitB : 0;
    dropped += Popcount(dropA) + Popcount(dropB);
    const std::uint64_t a0 = moveA & ~crossed;
    const std::uint64_t a1 = moveA & crossed;
    const std::uint64_t b0 = moveB & crossed;
    const std::uint64_t b1 = moveB & ~crossed;
    to[0] = a0 | b0;
    to[1] = a1 | b1;
    for (std::size_t p = 2; p < group; p += 2) {
      const std::uint64_t xA = from[p];
      const std::uint64_t xB = from[p + 1];
      to[p] = (xA & a0) | (xB & b0);
      to[p + 1] = (xA & a1) | (xB & b1);
    }
    from[0] = hasA & ~(moveA | dropA);
    from[1] = hasB & ~(moveB | dropB);
    priority[w] ^= (hasA | hasB) & lastWordMask_;
  }
  count.Dropped += dropped;

  // Onto the next level through the wiring's butterfly, into free contacts:
  // the occupancy planes first, since the arriving packets mark what the
  // other planes take.
  const int d = last ? -1 : WiringBit(stage);
  std::uint64_t placed = 0;
  const auto place = [&](std::uint64_t * target, auto&& source) __attribute__((always_inline)) {
    const auto [arriving0, arriving1] = source(0);
    for (std::size_t p = 2; p < group; p += 2) {
      const auto [s0, s1] = source(p);
      target[p] = (target[p] & ~arriving0) | s0;
      target[p + 1] = (target[p + 1] & ~arriving1) | s1;
    }
    target[0] |= arriving0;
    target[1] |= arriving1;
    placed += Popcount(target[0]) + Popcount(target[1]);
  };
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  if (d < 0) {
    for (std::size_t w = 0; w < words_; ++w) {
      const std::uint64_t* const here = out_.data() + w * group;
      place(
          Word(next, w), [here](std::size_t p) __attribute__((always_inline)) {
            return Pair{here[p], here[p + 1]};
          });
    }
  } else if (d < 6) {
    const std::uint64_t low = kLowHalves[d];
    const unsigned shift = 1U << d;
    for (std::size_t w = 0; w < words_; ++w) {
      const std::uint64_t* const here = out_.data() + w * group;
      place(
          Word(next, w), [ here, low, shift ](std::size_t p) __attribute__((always_inline)) {
            const std::uint64_t a = here[p];
            const std::uint64_t b = here[p + 1];
            return Pair{(a & low) | ((b & low) << shift), ((a & ~low) >> shift) | (b & ~low)};
          });
    }
  } else {
    const std::size_t apart = std::size_t{1} << (d - 6);
    for (std::size_t w = 0; w < words_; ++w) {
      // Side 0 of a group with the bit clear stays and side 1 comes from
      // side 0 of the group `apart` above; with the bit set, side 0 comes
      // from side 1 of the group below and side 1 stays.
      const bool upper = (w & apart) != 0;
      const std::uint64_t* const from0 =
          out_.data() + (upper ? w - apart : w) * group + (upper ? 1 : 0);
      const std::uint64_t* const from1 =
          out_.data() + (upper ? w : w + apart) * group + (upper ? 1 : 0);
      place(
          Word(next, w), [ from0, from1 ](std::size_t p) __attribute__((always_inline)) {
            return Pair{from0[p], from1[p]};
          });
    }
  }
  occupied_[static_cast<std::size_t>(stage)] = placed;
}

BANYAN_HOT void SlicedNetwork::Arrive(std::uint32_t cycle, const Draws& draws, CycleCount& count) {
  Level& inputs = levels_[0];
  const std::size_t stampAt = 2 * (1 + static_cast<std::size_t>(stages_));
  std::uint64_t waiting = 0;
  for (std::size_t w = 0; w < words_; ++w) {
    std::uint64_t* const group = Word(inputs, w);
    for (std::size_t side = 0; side < 2; ++side) {
      const std::uint64_t arriving = draws.arrive[side * words_ + w] & lastWordMask_;
      const std::uint64_t accepted = arriving & ~group[side];
      count.Offered += Popcount(arriving);
      count.Accepted += Popcount(accepted);
      count.Refused += Popcount(arriving & group[side]);
      group[side] |= accepted;
      waiting += Popcount(group[side]);
      for (std::size_t bit = 0; bit < static_cast<std::size_t>(stages_); ++bit) {
        std::uint64_t& plane = group[2 * (1 + bit) + side];
        const std::uint64_t drawn = draws.destination[(bit * 2 + side) * words_ + w];
        plane = (plane & ~accepted) | (drawn & accepted);
      }
      for (std::size_t k = 0; k < kStampBits; ++k) {
        std::uint64_t& plane = group[stampAt + 2 * k + side];
        plane = (plane & ~accepted) | (((cycle >> k) & 1U) != 0 ? accepted : 0);
      }
    }
  }
  occupied_[0] = waiting;
}

void SlicedNetwork::Cycle(std::uint32_t cycle, const Draws& draws, CycleCount& count,
                          std::vector<std::uint64_t>& delays,
                          std::vector<std::uint64_t>& occupancy) {
  ReadOut(cycle, count, delays);
  for (int stage = stages_; stage >= 1; --stage) RunStage(stage, draws, count);
  Arrive(cycle, draws, count);
  for (std::size_t s = 0; s < occupancy.size(); ++s) occupancy[s] += occupied_[s];
}

bool SlicedNetwork::StampsInRange(std::uint32_t cycle) const {
  const std::size_t stampAt = 2 * (1 + static_cast<std::size_t>(stages_));
  constexpr std::uint32_t kHalf = 1U << (kStampBits - 1);
  constexpr std::uint32_t kStampMask = (1U << kStampBits) - 1;
  for (const Level& level : levels_) {
    for (std::size_t w = 0; w < words_; ++w) {
      const std::uint64_t* const group = Word(level, w);
      for (std::size_t side = 0; side < 2; ++side) {
        for (std::uint64_t left = group[side]; left != 0; left &= left - 1) {
          const int bit = std::countr_zero(left);
          std::uint32_t stamp = 0;
          for (std::size_t k = 0; k < kStampBits; ++k) {
            stamp |= static_cast<std::uint32_t>((group[stampAt + 2 * k + side] >> bit) & 1U) << k;
          }
          if (((cycle - stamp) & kStampMask) >= kHalf) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace banyan::load
