#include "model/sliced_network.h"

#include <algorithm>
#include <bit>

namespace banyan::load {
namespace {

// Storage positions with bit d of the index clear, for a swap inside words.
constexpr std::uint64_t kLowHalves[6] = {0x5555555555555555U, 0x3333333333333333U,
                                         0x0F0F0F0F0F0F0F0FU, 0x00FF00FF00FF00FFU,
                                         0x0000FFFF0000FFFFU, 0x00000000FFFFFFFFU};

// The wiring between two levels as it acts on storage: the contact at side
// o, index i goes to side i_d, index i with bit d set to o. Its own inverse.
void Butterfly(int d, std::uint64_t* side0, std::uint64_t* side1, std::size_t words) {
  if (d < 6) {
    const std::uint64_t low = kLowHalves[d];
    const unsigned shift = 1U << d;
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t a = side0[w];
      const std::uint64_t b = side1[w];
      side0[w] = (a & low) | ((b & low) << shift);
      side1[w] = ((a & ~low) >> shift) | (b & ~low);
    }
    return;
  }
  const std::size_t apart = std::size_t{1} << (d - 6);
  for (std::size_t w = 0; w < words; ++w) {
    if ((w & apart) == 0) std::swap(side1[w], side0[w + apart]);
  }
}

}  // namespace

SlicedNetwork::SlicedNetwork(int stages, Buffering buffering, Contention contention)
    : stages_(stages),
      ports_(std::uint32_t{1} << stages),
      words_(std::max<std::size_t>(1, (ports_ / 2) / 64)),
      lastWordMask_(ports_ / 2 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (ports_ / 2)) - 1),
      buffering_(buffering),
      contention_(contention) {
  levels_.resize(static_cast<std::size_t>(stages) + 1);
  for (Level& level : levels_)
    level.bits.assign(static_cast<std::size_t>(Planes()) * 2 * words_, 0);
  priority_.assign(static_cast<std::size_t>(stages), std::vector<std::uint64_t>(words_, 0));
  out_.assign(static_cast<std::size_t>(Planes()) * 2 * words_, 0);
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
    for (int j = 1; j <= s - 1; ++j)
      next[static_cast<std::size_t>(j)] = at[static_cast<std::size_t>(j) - 1];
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
  std::uint64_t packets = 0;
  const Level& level = levels_[static_cast<std::size_t>(stage) - 1];
  for (int side = 0; side < 2; ++side) {
    const std::uint64_t* occupied = Plane(level, 0, side);
    for (std::size_t w = 0; w < words_; ++w)
      packets += static_cast<unsigned>(std::popcount(occupied[w]));
  }
  return packets;
}

void SlicedNetwork::ReadOut(std::uint32_t cycle, CycleCount& count,
                            std::vector<std::uint64_t>& delays) {
  Level& outputs = levels_[static_cast<std::size_t>(stages_)];
  const int stampPlane = 1 + stages_;
  constexpr std::uint32_t kStampMask = (1U << kStampBits) - 1;
  for (int side = 0; side < 2; ++side) {
    std::uint64_t* occupied = Plane(outputs, 0, side);
    for (std::size_t w = 0; w < words_; ++w) {
      for (std::uint64_t left = occupied[w]; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        std::uint32_t stamp = 0;
        for (int k = 0; k < kStampBits; ++k) {
          stamp |= static_cast<std::uint32_t>((Plane(outputs, stampPlane + k, side)[w] >> bit) & 1U)
                   << k;
        }
        const std::uint32_t delay = (cycle - stamp) & kStampMask;
        if (delays.size() <= delay) delays.resize(delay + 1, 0);
        ++delays[delay];
        count.DelaySum += delay;
        ++count.ReadOut;
      }
      occupied[w] = 0;
    }
  }
}

void SlicedNetwork::RunStage(int stage, const Draws& draws, CycleCount& count) {
  Level& in = levels_[static_cast<std::size_t>(stage) - 1];
  Level& next = levels_[static_cast<std::size_t>(stage)];
  const bool last = stage == stages_;
  const int planes = Planes();
  const int routingPlane = 1 + (stages_ - stage);  // this stage's address bit
  const bool coins = contention_ == Contention::Random;
  const bool drop = buffering_ == Buffering::None;
  std::uint64_t* const free0 = out_.data();  // borrowed: the occupancy planes of out_
  std::uint64_t* const free1 = out_.data() + words_;
  // Which output wires are free, in this stage's own storage order.
  for (std::size_t w = 0; w < words_; ++w) {
    free0[w] = last ? ~std::uint64_t{0} : ~Plane(next, 0, 0)[w];
    free1[w] = last ? ~std::uint64_t{0} : ~Plane(next, 0, 1)[w];
  }
  if (!last) Butterfly(WiringBit(stage), free0, free1, words_);

  std::uint64_t* const priority = priority_[static_cast<std::size_t>(stage) - 1].data();
  const std::uint64_t* const coin =
      draws.coins.data() + (static_cast<std::size_t>(stage) - 1) * words_;
  std::uint64_t dropped = 0;
  for (std::size_t w = 0; w < words_; ++w) {
    std::uint64_t* const occA = Plane(in, 0, 0) + w;
    std::uint64_t* const occB = Plane(in, 0, 1) + w;
    const std::uint64_t hasA = *occA;
    const std::uint64_t hasB = *occB;
    const std::uint64_t bitA = Plane(in, routingPlane, 0)[w];
    const std::uint64_t bitB = Plane(in, routingPlane, 1)[w];
    const std::uint64_t rank = coins ? coin[w] : priority[w];
    // The element rule on 64 elements at once: a conflict is two packets
    // for one output; priority 0 lets In0 go first, 1 lets In1.
    const std::uint64_t conflict = hasA & hasB & ~(bitA ^ bitB);
    const std::uint64_t waitA = conflict & rank;
    const std::uint64_t waitB = conflict & ~rank;
    // In0's packet sets the element unless it waits or is absent: a '1'
    // crosses; In1's crosses with a '0'.
    const std::uint64_t crossed = (hasA & (bitA ^ waitA)) | (~hasA & hasB & ~bitB);
    const std::uint64_t toA = (crossed & free1[w]) | (~crossed & free0[w]);
    const std::uint64_t toB = (crossed & free0[w]) | (~crossed & free1[w]);
    const std::uint64_t moveA = hasA & ~waitA & toA;
    const std::uint64_t moveB = hasB & ~waitB & toB;
    const std::uint64_t dropA = drop ? waitA : 0;
    const std::uint64_t dropB = drop ? waitB : 0;
    dropped += static_cast<unsigned>(std::popcount(dropA) + std::popcount(dropB));
    const std::uint64_t a0 = moveA & ~crossed;
    const std::uint64_t a1 = moveA & crossed;
    const std::uint64_t b0 = moveB & crossed;
    const std::uint64_t b1 = moveB & ~crossed;
    out_[w] = a0 | b0;
    out_[words_ + w] = a1 | b1;
    for (int plane = 1; plane < planes; ++plane) {
      const std::uint64_t xA = Plane(in, plane, 0)[w];
      const std::uint64_t xB = Plane(in, plane, 1)[w];
      const std::size_t at = static_cast<std::size_t>(plane) * 2 * words_;
      out_[at + w] = (xA & a0) | (xB & b0);
      out_[at + words_ + w] = (xA & a1) | (xB & b1);
    }
    *occA = hasA & ~(moveA | dropA);
    *occB = hasB & ~(moveB | dropB);
    priority[w] ^= (hasA | hasB) & lastWordMask_;
  }
  count.Dropped += dropped;

  // Onto the next level: the wiring's butterfly, then into the free contacts.
  for (int plane = 0; plane < planes; ++plane) {
    std::uint64_t* const side0 = out_.data() + static_cast<std::size_t>(plane) * 2 * words_;
    std::uint64_t* const side1 = side0 + words_;
    if (!last) Butterfly(WiringBit(stage), side0, side1, words_);
  }
  for (int side = 0; side < 2; ++side) {
    const std::uint64_t* const arriving = out_.data() + static_cast<std::size_t>(side) * words_;
    for (int plane = 1; plane < planes; ++plane) {
      std::uint64_t* const target = Plane(next, plane, side);
      const std::uint64_t* const source =
          out_.data() +
          (static_cast<std::size_t>(plane) * 2 + static_cast<std::size_t>(side)) * words_;
      for (std::size_t w = 0; w < words_; ++w) target[w] = (target[w] & ~arriving[w]) | source[w];
    }
    std::uint64_t* const occupied = Plane(next, 0, side);
    for (std::size_t w = 0; w < words_; ++w) occupied[w] |= arriving[w];
  }
}

void SlicedNetwork::Arrive(std::uint32_t cycle, const Draws& draws, CycleCount& count) {
  Level& inputs = levels_[0];
  const int stampPlane = 1 + stages_;
  for (int side = 0; side < 2; ++side) {
    std::uint64_t* const occupied = Plane(inputs, 0, side);
    for (std::size_t w = 0; w < words_; ++w) {
      const std::uint64_t arriving =
          draws.arrive[static_cast<std::size_t>(side) * words_ + w] & lastWordMask_;
      const std::uint64_t accepted = arriving & ~occupied[w];
      count.Offered += static_cast<unsigned>(std::popcount(arriving));
      count.Accepted += static_cast<unsigned>(std::popcount(accepted));
      count.Refused += static_cast<unsigned>(std::popcount(arriving & occupied[w]));
      occupied[w] |= accepted;
      for (int bit = 0; bit < stages_; ++bit) {
        std::uint64_t& plane = Plane(inputs, 1 + bit, side)[w];
        const std::uint64_t drawn =
            draws.destination[(static_cast<std::size_t>(bit) * 2 + static_cast<std::size_t>(side)) *
                                  words_ +
                              w];
        plane = (plane & ~accepted) | (drawn & accepted);
      }
      for (int k = 0; k < kStampBits; ++k) {
        std::uint64_t& plane = Plane(inputs, stampPlane + k, side)[w];
        plane = (plane & ~accepted) | (((cycle >> k) & 1U) != 0 ? accepted : 0);
      }
    }
  }
}

void SlicedNetwork::Cycle(std::uint32_t cycle, const Draws& draws, CycleCount& count,
                          std::vector<std::uint64_t>& delays,
                          std::vector<std::uint64_t>& occupancy) {
  ReadOut(cycle, count, delays);
  for (int stage = stages_; stage >= 1; --stage) RunStage(stage, draws, count);
  Arrive(cycle, draws, count);
  for (int stage = 1; stage <= stages_; ++stage)
    occupancy[static_cast<std::size_t>(stage) - 1] += At(stage);
}

bool SlicedNetwork::StampsInRange(std::uint32_t cycle) const {
  const int stampPlane = 1 + stages_;
  constexpr std::uint32_t kHalf = 1U << (kStampBits - 1);
  constexpr std::uint32_t kStampMask = (1U << kStampBits) - 1;
  for (const Level& level : levels_) {
    for (int side = 0; side < 2; ++side) {
      const std::uint64_t* occupied = Plane(level, 0, side);
      for (std::size_t w = 0; w < words_; ++w) {
        for (std::uint64_t left = occupied[w]; left != 0; left &= left - 1) {
          const int bit = std::countr_zero(left);
          std::uint32_t stamp = 0;
          for (int k = 0; k < kStampBits; ++k) {
            stamp |= static_cast<std::uint32_t>((Plane(level, stampPlane + k, side)[w] >> bit) & 1U)
                     << k;
          }
          if (((cycle - stamp) & kStampMask) >= kHalf) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace banyan::load
