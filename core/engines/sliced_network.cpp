#include "core/engines/sliced_network.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/engines/cpu_builds.h"

namespace banyan::load {
namespace {

using Word = std::uint64_t;
constexpr Word kAll = ~Word{0};

// Four planes at once: one AVX2 register in the x86-64-v3 build, two SSE2
// registers in the baseline one. Quads never pass through a call by value,
// whose convention would differ between the builds: they are read and
// written by reference through ReadQuad and WriteQuad, which copy bytes, so
// neither compiler assumes the 32-byte alignment the planes do not have.
using Quad = Word __attribute__((vector_size(32)));
constexpr std::size_t kQuad = 4;

inline __attribute__((always_inline)) void ReadQuad(Quad& into, const Word* planes) {
  std::memcpy(&into, planes, sizeof into);
}
inline __attribute__((always_inline)) void WriteQuad(Word* planes, const Quad& from) {
  std::memcpy(planes, &from, sizeof from);
}

// Storage positions with bit d of the index clear, for a swap inside words.
constexpr Word kLowHalves[6] = {0x5555555555555555U, 0x3333333333333333U, 0x0F0F0F0F0F0F0F0FU,
                                0x00FF00FF00FF00FFU, 0x0000FFFF0000FFFFU, 0x00000000FFFFFFFFU};

// Waits of up to this many bits are counted by splitting the word's mask.
constexpr int kLeafPlanes = 6;

inline __attribute__((always_inline)) unsigned Popcount(Word word) {
  return static_cast<unsigned>(std::popcount(word));
}

// The wiring from one stage into the next level's words, as masks: side 0
// keeps its `keep0` bits and takes the rest from side 1 moved up by `shift`;
// side 1 keeps all but its `keep1` bits and takes those from side 0 moved
// down. Inside words it is the butterfly on storage bit d (both masks the
// positions with bit d clear, shift 2^d: the contact at side o, bit i goes to
// side i_d, bit i with bit d set to o, its own inverse); into the outputs,
// which keep the last stage's order, it leaves both sides as they are.
struct Wire {
  Word keep0;
  Word keep1;
  unsigned shift;
  static Wire Butterfly(int d) { return {kLowHalves[d], kLowHalves[d], 1U << d}; }
  static Wire Straight() { return {kAll, 0, 0}; }
  Word Side0(Word side0, Word side1) const { return (side0 & keep0) | ((side1 << shift) & ~keep0); }
  Word Side1(Word side0, Word side1) const { return ((side0 >> shift) & keep1) | (side1 & ~keep1); }
};

// Where the packets of one word of elements go: In0's to Out0 (a0) or Out1
// (a1), In1's to Out0 (b0) or Out1 (b1); and what stays at each input.
struct Moves {
  Word a0, a1, b0, b1;
  Word keepA, keepB;
};

// The element rule on 64 elements at once. A conflict is two packets for one
// output; `rank` 0 lets In0 go first, 1 lets In1. In0's packet sets the
// element unless it waits or is absent: a '1' crosses; In1's crosses with a
// '0'. `free0` and `free1` are the output wires whose next contact is empty.
inline __attribute__((always_inline)) Moves Decide(Word hasA, Word hasB, Word bitA, Word bitB,
                                                   Word rank, Word free0, Word free1, bool drop,
                                                   std::uint64_t& dropped) {
  const Word conflict = hasA & hasB & ~(bitA ^ bitB);
  const Word waitA = conflict & rank;
  const Word waitB = conflict & ~rank;
  const Word crossed = (hasA & (bitA ^ waitA)) | (~hasA & hasB & ~bitB);
  const Word moveA = hasA & ~waitA & ((crossed & free1) | (~crossed & free0));
  const Word moveB = hasB & ~waitB & ((crossed & free0) | (~crossed & free1));
  const Word dropA = drop ? waitA : 0;
  const Word dropB = drop ? waitB : 0;
  dropped += Popcount(dropA) + Popcount(dropB);
  return {moveA & ~crossed, moveA & crossed,         moveB & crossed,
          moveB & ~crossed, hasA & ~(moveA | dropA), hasB & ~(moveB | dropB)};
}

std::size_t PaddedPlanes(int stampBits, int destinationBits) {
  const std::size_t planes =
      1 + static_cast<std::size_t>(stampBits) + static_cast<std::size_t>(destinationBits);
  return (planes + kQuad - 1) / kQuad * kQuad;
}

// The delays of 64 packets at once, as bit-planes: the cycle less the stamp,
// modulo 2^bits, one borrow plane carried from bit to bit.
inline __attribute__((always_inline)) void Ages(std::uint32_t cycle, const Word* stamp, int bits,
                                                Word here, Word* age) {
  Word borrow = 0;
  for (int k = 0; k < bits; ++k) {
    const Word now = ((cycle >> k) & 1U) != 0 ? kAll : 0;
    const Word s = stamp[k];
    age[k] = (now ^ s ^ borrow) & here;
    borrow = (~now & s) | (~(now ^ s) & borrow);
  }
}

using WaitCounts = std::array<std::array<std::uint64_t, 256>, 4>;

// Counts the packets of `mask` by their wait's low `Depth` bits, below
// `Prefix`, the bits above: all in registers, every mask split by one plane.
template <int Depth, std::size_t Prefix>
inline __attribute__((always_inline)) void Split(const Word* wait, Word mask, WaitCounts& counts) {
  if constexpr (Depth == 0) {
    counts[Prefix % 4][Prefix] += Popcount(mask);
  } else if constexpr (Depth == 1) {
    // The last plane splits the mask in two: one count gives the other.
    const unsigned ones = Popcount(mask & wait[0]);
    counts[(2 * Prefix) % 4][2 * Prefix] += Popcount(mask) - ones;
    counts[(2 * Prefix + 1) % 4][2 * Prefix + 1] += ones;
  } else {
    Split<Depth - 1, 2 * Prefix>(wait, mask & ~wait[Depth - 1], counts);
    Split<Depth - 1, 2 * Prefix + 1>(wait, mask & wait[Depth - 1], counts);
  }
}

inline __attribute__((always_inline)) void SplitByWait(int planes, const Word* wait, Word here,
                                                       WaitCounts& counts) {
  switch (planes) {
    case 0:
      return Split<0, 0>(wait, here, counts);
    case 1:
      return Split<1, 0>(wait, here, counts);
    case 2:
      return Split<2, 0>(wait, here, counts);
    case 3:
      return Split<3, 0>(wait, here, counts);
    case 4:
      return Split<4, 0>(wait, here, counts);
    case 5:
      return Split<5, 0>(wait, here, counts);
    default:
      return Split<kLeafPlanes, 0>(wait, here, counts);
  }
}

// Eight bit-planes of 64 contacts as 64 bytes, byte i the value of contact
// i: the 8 x 8 matrix of the planes' bytes transposed, then the 8 x 8 bit
// matrix within each word.
inline __attribute__((always_inline)) std::array<std::uint8_t, 64> WaitBytes(const Word* plane) {
  Word x[8];
  for (std::size_t k = 0; k < 8; ++k) x[k] = plane[k];
  const auto swap = [&x](std::size_t a, std::size_t b, Word keep, unsigned shift)
      __attribute__((always_inline)) {
    const Word low = x[a];
    const Word high = x[b];
    x[a] = (low & keep) | ((high & keep) << shift);
    x[b] = ((low >> shift) & keep) | (high & ~keep);
  };
  for (std::size_t k = 0; k < 4; ++k) swap(k, k + 4, 0x00000000FFFFFFFFU, 32);
  for (const std::size_t k : {0U, 1U, 4U, 5U}) swap(k, k + 2, 0x0000FFFF0000FFFFU, 16);
  for (const std::size_t k : {0U, 2U, 4U, 6U}) swap(k, k + 1, 0x00FF00FF00FF00FFU, 8);
  std::array<std::uint8_t, 64> bytes;
  for (std::size_t j = 0; j < 8; ++j) {
    Word v = x[j];
    Word t = (v ^ (v >> 7)) & 0x00AA00AA00AA00AAU;
    v ^= t ^ (t << 7);
    t = (v ^ (v >> 14)) & 0x0000CCCC0000CCCCU;
    v ^= t ^ (t << 14);
    t = (v ^ (v >> 28)) & 0x00000000F0F0F0F0U;
    v ^= t ^ (t << 28);
    std::memcpy(bytes.data() + 8 * j, &v, sizeof v);
  }
  return bytes;
}

}  // namespace

SlicedNetwork::SlicedNetwork(int stages, Buffering buffering, Contention contention, Wiring wiring,
                             CpuLevel cpu, std::uint32_t copies)
    : stages_(stages),
      ports_(std::uint32_t{1} << stages),
      copies_(copies),
      words_(std::max<std::size_t>(1, Rows() / 64)),
      lastWordMask_(Rows() >= 64 ? kAll : (Word{1} << Rows()) - 1),
      buffering_(buffering),
      contention_(contention),
      cpu_(CpuRuns(cpu) ? cpu : CpuLevel::Baseline),
      stampBits_(buffering == Buffering::None ? 0 : kFirstStampBits) {
  levels_.resize(static_cast<std::size_t>(stages) + 1);
  Shape(levels_, stampBits_);
  priority_.assign(static_cast<std::size_t>(stages), std::vector<Word>(words_, 0));
  occupied_.assign(static_cast<std::size_t>(stages) + 1, 0);
  Relabel(wiring);
}

// Follows what each port bit holds through the wiring: an input bit, or a
// destination bit already routed by. The wiring of two-by-two elements only
// moves bits about, so where a single set bit goes tells where every port's
// bit goes.
void SlicedNetwork::Relabel(Wiring wiring) {
  const DigitWiring wires(wiring, 2, stages_);
  const auto n = static_cast<std::size_t>(stages_);
  const auto image = [&](auto&& map, std::size_t bit) {
    const std::uint32_t moved = map(std::uint32_t{1} << bit);
    if (!std::has_single_bit(moved))
      throw std::logic_error("a wiring that is not a bit permutation");
    return static_cast<std::size_t>(std::countr_zero(moved));
  };
  // What port bit b holds at the current stage: input bit j as j, the
  // destination bit routed at stage t as n + t.
  std::vector<std::size_t> holds(n);
  inputBitAt_.assign(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t at = image([&](std::uint32_t p) { return wires.First(p); }, j);
    holds[at] = j;
    inputBitAt_[j] = static_cast<int>(at);
  }
  // The stage at which each input bit names the side, found by running the
  // wiring through once; then every stage's rows stored by it.
  std::vector<std::vector<std::size_t>> held;
  std::vector<std::size_t> sideAt(n, 0);
  for (std::size_t s = 1; s <= n; ++s) {
    if (holds[0] >= n) throw std::logic_error("a wiring that routes one bit twice");
    sideAt[holds[0]] = s;
    held.push_back(holds);
    if (s == n) break;
    holds[0] = n + s;
    std::vector<std::size_t> next(n);
    for (std::size_t b = 0; b < n; ++b) {
      next[image([&](std::uint32_t p) { return wires.Next(static_cast<int>(s), p); }, b)] =
          holds[b];
    }
    holds = next;
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (sideAt[j] == 0) throw std::logic_error("a wiring that leaves an input bit unrouted");
  }
  rowBitAt_.clear();
  for (std::size_t s = 1; s <= n; ++s) {
    std::vector<int> at(n - 1);
    for (std::size_t b = 1; b < n; ++b) {
      const std::size_t symbol = held[s - 1][b];
      at[b - 1] = static_cast<int>(symbol >= n ? symbol - n - 1 : sideAt[symbol] - 2);
    }
    rowBitAt_.push_back(at);
  }
}

// Level s holds the destination bits that stages s+1..n route by: bit n-s-1
// down to bit 0.
void SlicedNetwork::Shape(std::vector<Level>& levels, int stampBits) const {
  for (std::size_t s = 0; s < levels.size(); ++s) ShapeLevel(levels[s], s, stampBits);
}

void SlicedNetwork::ShapeLevel(Level& level, std::size_t s, int stampBits) const {
  level.destinationBits = stages_ - static_cast<int>(s);
  level.planes = PaddedPlanes(stampBits, level.destinationBits);
  level.bits.assign(2 * level.planes * words_, 0);
}

std::uint32_t SlicedNetwork::StoredRow(int stage, std::uint32_t row) const {
  const auto& at = rowBitAt_[static_cast<std::size_t>(stage) - 1];
  std::uint32_t stored = row >> at.size() << at.size();  // the copy, in place
  for (std::size_t j = 0; j < at.size(); ++j) stored |= ((row >> j) & 1U) << at[j];
  return stored;
}

std::uint32_t SlicedNetwork::InputAt(std::uint32_t storedRow, std::uint32_t side) const {
  std::uint32_t port = side;
  const auto& at = rowBitAt_[0];
  const std::uint32_t copy = storedRow >> at.size();
  for (std::size_t j = 0; j < at.size(); ++j) port |= ((storedRow >> at[j]) & 1U) << (j + 1);
  std::uint32_t input = 0;
  for (std::size_t j = 0; j < inputBitAt_.size(); ++j) {
    input |= ((port >> inputBitAt_[j]) & 1U) << j;
  }
  return copy * ports_ + input;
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

// A packet needs n + 1 cycles at least, from its input through n stages to
// its output, where it is read out in the next cycle; the read-out counts the
// wait beyond that, which fits a byte for all but the rarest packets. The
// waits of a word's 64 contacts are turned from eight bit-planes into 64
// bytes by transposing the 8 x 64 bit matrix, and each packet's byte counted.
std::size_t SlicedNetwork::StateWords() const {
  std::size_t words = 0;
  for (const Level& level : levels_) words += level.bits.size();
  for (const auto& stage : priority_) words += stage.size();
  return words;
}

int SlicedNetwork::WidestStamps(std::uint64_t cycles) {
  // A stamp of s bits widens once a packet is 2^(s-1) cycles old.
  return std::clamp(static_cast<int>(std::bit_width(cycles)) + 1, kFirstStampBits, kMaxStampBits);
}

std::uint64_t SlicedNetwork::PeakBytes(int stages, Buffering buffering, std::uint32_t copies,
                                       std::uint64_t cycles) {
  const std::uint64_t rows = std::uint64_t{copies} << (stages - 1);
  const std::uint64_t words = std::max<std::uint64_t>(1, rows / 64);
  const int stampBits = buffering == Buffering::None ? 0 : WidestStamps(cycles);
  std::uint64_t levels = 0;
  std::uint64_t largestLevel = 0;
  for (int s = 0; s <= stages; ++s) {
    const std::uint64_t level = 2 * PaddedPlanes(stampBits, stages - s) * words;
    levels += level;
    largestLevel = std::max(largestLevel, level);
  }
  const auto n = static_cast<std::uint64_t>(stages);
  const std::uint64_t priorities = n * words;
  const std::uint64_t draws = (2 + 2 * n + n) * words;
  return (levels + largestLevel + priorities + draws) * sizeof(Word);
}

BANYAN_ALWAYS_INLINE void SlicedNetwork::ReadOut(std::uint32_t cycle, CycleCount& count,
                                                 std::vector<std::uint64_t>& delays) {
  Level& outputs = levels_[static_cast<std::size_t>(stages_)];
  const auto fewest = static_cast<std::uint32_t>(stages_) + 1;
  // Four tables in turn, so that packets of the same wait do not queue on
  // one counter.
  auto& waits = waitCounts_;
  std::size_t longest = 0;  // 1 + the longest wait counted in `waits`
  for (std::size_t w = 0; w < words_; ++w) {
    for (std::size_t side = 0; side < 2; ++side) {
      Word* const contact = Group(outputs, w) + side * outputs.planes;
      const Word here = contact[0];
      if (here == 0) continue;
      Word wait[kMaxStampBits];
      Ages(cycle - fewest, contact + 1, stampBits_, here, wait);
      int top = 0;
      for (int k = 0; k < stampBits_; ++k) {
        count.DelaySum += std::uint64_t{Popcount(wait[k])} << k;
        if (wait[k] != 0) top = k + 1;
      }
      const unsigned packets = Popcount(here);
      count.DelaySum += std::uint64_t{fewest} * packets;
      count.ReadOut += packets;
      contact[0] = 0;
      if (top <= kLeafPlanes) {
        // Few planes: split the word by each plane in turn, from the highest,
        // down to one mask per wait, and count each mask's packets.
        SplitByWait(top, wait, here, waits);
        const std::size_t values = std::size_t{1} << top;
        longest = std::max(longest, values);
        continue;
      }
      if (top <= 8) {
        const std::array<std::uint8_t, 64> bytes = WaitBytes(wait);
        std::size_t table = 0;
        for (Word left = here; left != 0; left &= left - 1) {
          ++waits[table][bytes[static_cast<std::size_t>(std::countr_zero(left))]];
          table = (table + 1) % waits.size();
        }
        longest = std::max(longest, std::size_t{1} << top);
        continue;
      }
      for (Word left = here; left != 0; left &= left - 1) {
        const int bit = std::countr_zero(left);
        std::size_t value = fewest;
        for (int k = 0; k < top; ++k) {
          value += static_cast<std::size_t>((wait[k] >> bit) & 1U) << k;
        }
        if (delays.size() <= value) delays.resize(value + 1, 0);
        ++delays[value];
      }
    }
  }
  // Into the histogram by delay, up to the longest wait met.
  const auto counted = [&waits](std::size_t v) {
    return waits[0][v] + waits[1][v] + waits[2][v] + waits[3][v];
  };
  while (longest > 0 && counted(longest - 1) == 0) --longest;
  if (longest == 0) return;
  if (delays.size() < fewest + longest) delays.resize(fewest + longest, 0);
  for (std::size_t v = 0; v < longest; ++v) {
    delays[fewest + v] += counted(v);
    for (auto& table : waits) table[v] = 0;
  }
}

// Each stage reads its inputs' level and writes its outputs straight into the
// next level through the wiring, into the contacts that the next stage has
// just emptied. Only the planes the next level keeps are carried: the
// destination bit a stage routes by is not needed after it.
BANYAN_ALWAYS_INLINE void SlicedNetwork::RunStage(int stage, const Draws& draws,
                                                  CycleCount& count) {
  Level& in = levels_[static_cast<std::size_t>(stage) - 1];
  Level& next = levels_[static_cast<std::size_t>(stage)];
  const bool last = stage == stages_;
  const std::size_t routing = 1 + static_cast<std::size_t>(stampBits_ + stages_ - stage);
  const std::size_t quads = next.planes / kQuad;
  const std::size_t inPlanes = in.planes;
  const std::size_t outPlanes = next.planes;
  const bool coins = contention_ == Contention::Random;
  const bool drop = buffering_ == Buffering::None;
  Word* const priority = priority_[static_cast<std::size_t>(stage) - 1].data();
  const Word* const coin = draws.coins.data() + (static_cast<std::size_t>(stage) - 1) * words_;
  std::uint64_t dropped = 0;
  std::uint64_t placed = 0;

  // A word of elements whose outputs stay in one word of the next level,
  // through a wiring inside words.
  const auto inWord = [&](const Wire wire) __attribute__((always_inline)) {
    for (std::size_t w = 0; w < words_; ++w) {
      Word* __restrict const a = Group(in, w);
      Word* __restrict const b = a + inPlanes;
      Word* __restrict const t0 = Group(next, w);
      Word* __restrict const t1 = t0 + outPlanes;
      const Word free0 = wire.Side0(~t0[0], ~t1[0]);
      const Word free1 = wire.Side1(~t0[0], ~t1[0]);
      const Word rank = coins ? coin[w] : priority[w];
      const Moves m = Decide(a[0], b[0], a[routing], b[routing], rank, free0, free1, drop, dropped);
      const Word arriving0 = wire.Side0(m.a0 | m.b0, m.a1 | m.b1);
      const Word arriving1 = wire.Side1(m.a0 | m.b0, m.a1 | m.b1);
      for (std::size_t q = 0; q < quads * kQuad; q += kQuad) {
        Quad fromA, fromB, to0, to1;
        ReadQuad(fromA, a + q);
        ReadQuad(fromB, b + q);
        ReadQuad(to0, t0 + q);
        ReadQuad(to1, t1 + q);
        const Quad out0 = (fromA & m.a0) | (fromB & m.b0);
        const Quad out1 = (fromA & m.a1) | (fromB & m.b1);
        const Quad side0 = (out0 & wire.keep0) | ((out1 << wire.shift) & ~wire.keep0);
        const Quad side1 = ((out0 >> wire.shift) & wire.keep1) | (out1 & ~wire.keep1);
        WriteQuad(t0 + q, (to0 & ~arriving0) | side0);
        WriteQuad(t1 + q, (to1 & ~arriving1) | side1);
      }
      placed += Popcount(t0[0]) + Popcount(t1[0]);
      priority[w] ^= (a[0] | b[0]) & lastWordMask_;
      a[0] = m.keepA;
      b[0] = m.keepB;
    }
  };

  if (last) {
    inWord(Wire::Straight());
  } else if (const int d = WiringBit(stage); d < 6) {
    inWord(Wire::Butterfly(d));
  } else {
    // The wiring between words: Out0 of a word with bit d - 6 clear stays in
    // its word at In0 and Out1 goes to In0 of the word `apart` above; that
    // word's Out0 comes down to In1 and its Out1 stays at In1.
    const std::size_t apart = std::size_t{1} << (d - 6);
    for (std::size_t w = 0; w < words_; ++w) {
      if ((w & apart) != 0) continue;
      const std::size_t u = w + apart;
      Word* __restrict const lowA = Group(in, w);
      Word* __restrict const lowB = lowA + inPlanes;
      Word* __restrict const highA = Group(in, u);
      Word* __restrict const highB = highA + inPlanes;
      Word* __restrict const low0 = Group(next, w);
      Word* __restrict const low1 = low0 + outPlanes;
      Word* __restrict const high0 = Group(next, u);
      Word* __restrict const high1 = high0 + outPlanes;
      const Moves ml = Decide(lowA[0], lowB[0], lowA[routing], lowB[routing],
                              coins ? coin[w] : priority[w], ~low0[0], ~high0[0], drop, dropped);
      const Moves mh = Decide(highA[0], highB[0], highA[routing], highB[routing],
                              coins ? coin[u] : priority[u], ~low1[0], ~high1[0], drop, dropped);
      // Each target takes one output of one word: the arriving packets
      // replace what its free contacts held.
      const Word toLow0 = ml.a0 | ml.b0;
      const Word toHigh0 = ml.a1 | ml.b1;
      const Word toLow1 = mh.a0 | mh.b0;
      const Word toHigh1 = mh.a1 | mh.b1;
      for (std::size_t q = 0; q < quads * kQuad; q += kQuad) {
        Quad la, lb, ha, hb, l0, h0, l1, h1;
        ReadQuad(la, lowA + q);
        ReadQuad(lb, lowB + q);
        ReadQuad(ha, highA + q);
        ReadQuad(hb, highB + q);
        ReadQuad(l0, low0 + q);
        ReadQuad(h0, high0 + q);
        ReadQuad(l1, low1 + q);
        ReadQuad(h1, high1 + q);
        WriteQuad(low0 + q, (l0 & ~toLow0) | (la & ml.a0) | (lb & ml.b0));
        WriteQuad(high0 + q, (h0 & ~toHigh0) | (la & ml.a1) | (lb & ml.b1));
        WriteQuad(low1 + q, (l1 & ~toLow1) | (ha & mh.a0) | (hb & mh.b0));
        WriteQuad(high1 + q, (h1 & ~toHigh1) | (ha & mh.a1) | (hb & mh.b1));
      }
      placed += Popcount(low0[0]) + Popcount(low1[0]) + Popcount(high0[0]) + Popcount(high1[0]);
      priority[w] ^= (lowA[0] | lowB[0]) & lastWordMask_;
      priority[u] ^= (highA[0] | highB[0]) & lastWordMask_;
      lowA[0] = ml.keepA;
      lowB[0] = ml.keepB;
      highA[0] = mh.keepA;
      highB[0] = mh.keepB;
    }
  }
  count.Dropped += dropped;
  occupied_[static_cast<std::size_t>(stage)] = placed;
}

BANYAN_ALWAYS_INLINE void SlicedNetwork::Arrive(std::uint32_t cycle, const Draws& draws,
                                                CycleCount& count) {
  Level& inputs = levels_[0];
  Word stamp[kMaxStampBits];
  for (int k = 0; k < stampBits_; ++k) stamp[k] = ((cycle >> k) & 1U) != 0 ? kAll : 0;
  const auto bits = static_cast<std::size_t>(stages_);
  // The accepted packets' planes take `values`, four at a time.
  const auto take = [](Word * plane, const Word* values, std::size_t planes, Word accepted)
      __attribute__((always_inline)) {
    std::size_t k = 0;
    for (; k + kQuad <= planes; k += kQuad) {
      Quad old, taken;
      ReadQuad(old, plane + k);
      ReadQuad(taken, values + k);
      WriteQuad(plane + k, (old & ~accepted) | (taken & accepted));
    }
    for (; k < planes; ++k) {
      plane[k] = (plane[k] & ~accepted) | (values[k] & accepted);
    }
  };
  std::uint64_t waiting = 0;
  for (std::size_t w = 0; w < words_; ++w) {
    for (std::size_t side = 0; side < 2; ++side) {
      Word* const contact = Group(inputs, w) + side * inputs.planes;
      const Word arriving = draws.arrive[side * words_ + w] & lastWordMask_;
      const Word accepted = arriving & ~contact[0];
      count.Offered += Popcount(arriving);
      count.Accepted += Popcount(accepted);
      count.Refused += Popcount(arriving & contact[0]);
      contact[0] |= accepted;
      waiting += Popcount(contact[0]);
      take(contact + 1, stamp, static_cast<std::size_t>(stampBits_), accepted);
      take(contact + 1 + stampBits_, draws.destination.data() + (2 * w + side) * bits, bits,
           accepted);
    }
  }
  occupied_[0] = waiting;
}

BANYAN_ALWAYS_INLINE void SlicedNetwork::Move(std::uint32_t cycle, const Draws& draws,
                                              CycleCount& count,
                                              std::vector<std::uint64_t>& delays) {
  ReadOut(cycle, count, delays);
  for (int stage = stages_; stage >= 1; --stage) RunStage(stage, draws, count);
  Arrive(cycle, draws, count);
}

void SlicedNetwork::MoveBaseline(std::uint32_t cycle, const Draws& draws, CycleCount& count,
                                 std::vector<std::uint64_t>& delays) {
  Move(cycle, draws, count, delays);
}

#if BANYAN_HAS_V3
BANYAN_TARGET_V3 void SlicedNetwork::MoveV3(std::uint32_t cycle, const Draws& draws,
                                            CycleCount& count, std::vector<std::uint64_t>& delays) {
  Move(cycle, draws, count, delays);
}
#endif

void SlicedNetwork::Cycle(std::uint32_t cycle, const Draws& draws, CycleCount& count,
                          std::vector<std::uint64_t>& delays,
                          std::vector<std::uint64_t>& occupancy) {
  // The packets at each level's inputs as the cycle begins: the last
  // cycle's arrivals among them.
  for (std::size_t s = 0; s < occupancy.size(); ++s) occupancy[s] += occupied_[s];
#if BANYAN_HAS_V3
  if (cpu_ == CpuLevel::X86_64_V3) {
    MoveV3(cycle, draws, count, delays);
  } else {
    MoveBaseline(cycle, draws, count, delays);
  }
#else
  MoveBaseline(cycle, draws, count, delays);
#endif
  // Checked every half range, every packet is younger than the whole range
  // until the next check, so every delay read out in between is exact.
  lastCycle_ = cycle;
  if (stampBits_ > 0 && stampBits_ < kMaxStampBits &&
      ++cyclesSinceCheck_ == 1U << (stampBits_ - 1)) {
    cyclesSinceCheck_ = 0;
    if (AnyStampPastHalf(cycle)) WidenStamps(cycle);
  }
}

// Calls `visit(here, age)` for every side of every word of every level: the
// packets it holds and their ages as bit-planes; stops when `visit` says so.
template <typename Visit>
void SlicedNetwork::ForEachAges(std::uint32_t cycle, Visit&& visit) const {
  Word age[kMaxStampBits];
  for (const Level& level : levels_) {
    for (std::size_t w = 0; w < words_; ++w) {
      for (std::size_t side = 0; side < 2; ++side) {
        const Word* const contact = Group(level, w) + side * level.planes;
        Ages(cycle, contact + 1, stampBits_, contact[0], age);
        if (!visit(contact[0], age)) return;
      }
    }
  }
}

std::uint32_t SlicedNetwork::OldestAge(std::uint32_t cycle) const {
  if (stampBits_ == 0) {
    // Unbuffered: the packets at level s arrived s cycles before the last.
    for (std::size_t s = occupied_.size(); s-- > 0;) {
      if (occupied_[s] != 0) return cycle - (lastCycle_ - static_cast<std::uint32_t>(s));
    }
    return 0;
  }
  std::uint32_t oldest = 0;
  ForEachAges(cycle, [&](Word here, const Word* age) {
    for (Word left = here; left != 0; left &= left - 1) {
      const int bit = std::countr_zero(left);
      std::uint32_t value = 0;
      for (int k = 0; k < stampBits_; ++k) {
        value |= static_cast<std::uint32_t>((age[k] >> bit) & 1U) << k;
      }
      oldest = std::max(oldest, value);
    }
    return true;
  });
  return oldest;
}

bool SlicedNetwork::AnyStampPastHalf(std::uint32_t cycle) const {
  bool past = false;
  ForEachAges(cycle, [&](Word /*here*/, const Word* age) {
    past = age[stampBits_ - 1] != 0;
    return !past;
  });
  return past;
}

// Every packet is younger than the stamps' range, so its age is exact and
// its whole stamp is the cycle less that age: the wider stamp is rebuilt from
// it, as if it had been this wide from the start.
// A level at a time, so that the network holds only one level twice while
// it widens, not the whole of its state.
void SlicedNetwork::WidenStamps(std::uint32_t cycle) {
  const int wider = std::min(stampBits_ + kStampStep, kMaxStampBits);
  Word age[kMaxStampBits] = {};
  for (std::size_t s = 0; s < levels_.size(); ++s) {
    const Level& from = levels_[s];
    Level to;
    ShapeLevel(to, s, wider);
    for (std::size_t w = 0; w < words_; ++w) {
      for (std::size_t side = 0; side < 2; ++side) {
        const Word* const old = Group(from, w) + side * from.planes;
        Word* const contact = Group(to, w) + side * to.planes;
        contact[0] = old[0];
        Ages(cycle, old + 1, stampBits_, kAll, age);
        Word borrow = 0;
        for (int k = 0; k < wider; ++k) {
          const Word now = ((cycle >> k) & 1U) != 0 ? kAll : 0;
          const Word a = k < stampBits_ ? age[k] : 0;
          contact[1 + k] = now ^ a ^ borrow;
          borrow = (~now & a) | (~(now ^ a) & borrow);
        }
        std::copy_n(old + 1 + stampBits_, from.destinationBits, contact + 1 + wider);
      }
    }
    levels_[s] = std::move(to);
  }
  stampBits_ = wider;
}

}  // namespace banyan::load
