#include "core/engines/sliced_run.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "core/engines/batches.h"

namespace banyan::load {
namespace {

// Exchanges the high J bits of each 2J-bit group in word i with the low J bits of the same group
// in word i + J, by xor and without a spare array. The mask must select the low J bits of each
// group. With J = 1, bit 1 of word 0 trades places with bit 0 of word 1.
template <std::size_t J>
inline void SwapBlocks(std::array<std::uint64_t, 32>& m, std::uint64_t low) {
  for (std::size_t k = 0; k < 32; k += 2 * J) {
    for (std::size_t i = k; i < k + J; ++i) {
      const std::uint64_t t = ((m[i] >> J) ^ m[i + J]) & low;
      m[i + J] ^= t;
      m[i] ^= t << J;
    }
  }
}
// Two 32 x 32 bit matrices side by side, each transposed in place: word k
// holds row k of the first in its low half and of the second in its high
// half; afterwards bit i of word b's half is what bit b of that half of word
// i was. Five rounds, each swapping the off-diagonal blocks of every block
// of twice its size.
void TransposeHalves(std::array<std::uint64_t, 32>& m) {
  SwapBlocks<16>(m, 0x0000FFFF0000FFFFU);
  SwapBlocks<8>(m, 0x00FF00FF00FF00FFU);
  SwapBlocks<4>(m, 0x0F0F0F0F0F0F0F0FU);
  SwapBlocks<2>(m, 0x3333333333333333U);
  SwapBlocks<1>(m, 0x5555555555555555U);
}

}  // namespace

std::string SlicedEngineRefusal(const StudySettings& settings) {
  if (settings.Fabric != FabricKind::Banyan || settings.Radix != 2) {
    return "the fast engine runs networks of 2x2 elements only";
  }
  if (settings.Depth > 1) return "the fast engine runs single or no buffers only";
  if (settings.Pattern.Kind == TrafficKind::Bursty ||
      settings.Pattern.Kind == TrafficKind::Diagonal ||
      settings.Pattern.Kind == TrafficKind::Unbalanced) {
    return "the fast engine runs uniform, permutation, hot-spot and fixed traffic only";
  }
  if (settings.Stages < 1 || settings.Stages > kMaxStages) {
    return "the fast engine runs 1 to " + std::to_string(kMaxStages) + " stages";
  }
  return {};
}

// Both limits are powers of two, so their minimum is one too, as the network requires. Four stages
// have 8 rows, so 32 copies would fill the words; 10,000 cycles allow 9, rounded down to 8, and 8
// copies run.
std::uint32_t PackedCopies(int stages, std::uint64_t cycles) {
  constexpr std::uint32_t kElements = 256;
  const std::uint32_t rows = std::uint32_t{1} << (stages - 1);
  const std::uint32_t filling = rows >= kElements ? 1 : kElements / rows;
  // At least 1, since bit_floor of 0 would give no copies at all; the cap of 2^31 below keeps the
  // narrowing cast from losing high bits.
  const std::uint64_t counting = std::max<std::uint64_t>(1, cycles / kLeastCopyCycles);
  return std::min(filling, std::bit_floor(static_cast<std::uint32_t>(
                               std::min<std::uint64_t>(counting, std::uint64_t{1} << 31))));
}

std::uint64_t SlicedRunBytes(const StudySettings& settings) {
  const std::uint64_t measured = BatchCycles(settings.Cycles, 0);
  const std::uint32_t copies = PackedCopies(settings.Stages, measured);
  // The longest a batch runs: its warm-up, extended at most to MaxWarmup and
  // by the measured cycles once more, then its measured cycles.
  const std::uint64_t warmup = settings.ExtendWarmup
                                   ? std::max(settings.Warmup, settings.MaxWarmup) + measured
                                   : settings.Warmup;
  const std::uint64_t network =
      SlicedNetwork::PeakBytes(settings.Stages, BufferMode(settings), copies, warmup + measured);
  const std::uint64_t contacts = std::uint64_t{copies} << settings.Stages;
  const std::uint64_t words = std::max<std::uint64_t>(1, contacts / 128);
  // A permutation's destinations by contact; the random words of the
  // arrival masks, up to 32 for each of a cycle's; a hot spot's mask.
  const std::uint64_t traffic = contacts * sizeof(std::uint32_t) + 2 * words * 33 * 8;
  return network + traffic;
}

Engine EngineFor(const StudySettings& settings) {
  return settings.Simulator == Engine::Fast && SlicedEngineApplies(settings) ? Engine::Fast
                                                                             : Engine::Reference;
}

SlicedRun::SlicedRun(const StudySettings& settings, double load, std::uint32_t batch, CpuLevel cpu)
    : settings_(settings),
      network_(settings.Stages, BufferMode(settings), settings.Priority, settings.Wires, cpu,
               PackedCopies(settings.Stages, BatchCycles(settings.Cycles, batch))),
      draws_(network_.MakeDraws()),
      numerator_(static_cast<std::uint64_t>(std::llround(load * 4294967296.0))),
      hotNumerator_(
          static_cast<std::uint64_t>(std::llround(settings.Pattern.HotFraction * 4294967296.0))),
      loadKey_(static_cast<std::uint32_t>(numerator_ >> 1)),
      stream_(settings.Seed, loadKey_, batch, cpu) {
  count_.Occupancy.assign(static_cast<std::size_t>(settings.Stages), 0);
  count_.Copies = network_.Copies();
  switch (settings.Pattern.Kind) {
    case TrafficKind::Identity:
    case TrafficKind::Reversal:
    case TrafficKind::Shuffle: {
      // Each input's destination, once, as the planes of its stored contact.
      const auto bits = static_cast<std::size_t>(settings.Stages);
      for (std::uint32_t row = 0; row < network_.Rows(); ++row) {
        for (std::uint32_t side = 0; side < 2; ++side) {
          const std::uint32_t to =
              FixedDestination(settings, network_.InputAt(row, side) % network_.Ports());
          std::uint64_t* const planes = draws_.destination.data() + ((row / 64) * 2 + side) * bits;
          for (std::size_t bit = 0; bit < bits; ++bit) {
            planes[bit] |= std::uint64_t{(to >> bit) & 1U} << (row % 64);
          }
        }
      }
      break;
    }
    case TrafficKind::Permutation:
      permutation_.resize(2 * std::size_t{network_.Rows()});
      break;
    case TrafficKind::Hotspot:
      hot_.resize(draws_.arrive.size());
      break;
    case TrafficKind::Uniform:
    // Refused: SlicedEngineRefusal.
    case TrafficKind::Bursty:
    case TrafficKind::Diagonal:
    case TrafficKind::Unbalanced:
      break;
  }
}

// From the lowest set bit of the numerator up, a random word and-ed in for
// a 0 and or-ed in for a 1.
void SlicedRun::DrawMasks(std::uint64_t numerator, std::vector<std::uint64_t>& masks) {
  // Probabilities 0 and 1 take no words from the stream, and 2^32 would not fit the 32-bit value
  // used below.
  if (numerator >= (std::uint64_t{1} << 32) || numerator == 0) {
    std::fill(masks.begin(), masks.end(), numerator == 0 ? 0 : ~std::uint64_t{0});
    return;
  }
  const auto bits = static_cast<std::uint32_t>(numerator);
  const int lowest = std::countr_zero(bits);
  // And-ing a random word halves the chance p of a set bit, or-ing makes it (1 + p) / 2, so zeros
  // below the lowest set bit can be skipped. For 0.75 the top two bits are 1 and the depth is 2:
  // the chance goes from 0 to 1/2 to 3/4.
  const auto depth = static_cast<std::size_t>(32 - lowest);
  random_.resize(masks.size() * depth);
  stream_.Fill(random_.data(), random_.size());
  for (std::size_t i = 0; i < masks.size(); ++i) {
    const std::uint64_t* const r = random_.data() + i * depth;
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < depth; ++k) {
      mask = ((bits >> (static_cast<std::size_t>(lowest) + k)) & 1U) != 0 ? (mask | r[k])
                                                                          : (mask & r[k]);
    }
    masks[i] = mask;
  }
}

// Fisher-Yates over the stored contacts, with the reference engine's
// multiply-and-shift draw of each index, then each contact's destination
// spread over the planes.
void SlicedRun::DrawPermutation() {
  const auto contacts = static_cast<std::uint32_t>(permutation_.size());
  const std::uint32_t ports = network_.Ports();
  // One word serves two contacts, rounded up to the groups of four that the stream makes at a
  // time: 2 contacts need one word and get four.
  random_.resize(std::size_t{(contacts / 2 + 3) / 4} * 4);
  stream_.Fill(random_.data(), random_.size());
  // A permutation of its own for each copy, over its stored contacts.
  for (std::uint32_t first = 0; first < contacts; first += ports) {
    std::uint32_t* const to = permutation_.data() + first;
    const std::uint64_t* const random = random_.data() + first / 2;
    for (std::uint32_t i = 0; i < ports; ++i) to[i] = i;
    const auto step = [to](std::uint32_t i, std::uint32_t r) {
      // The product's high half lies in 0..i for any 32-bit r: with i = 3 and r = 2^31, j is 2.
      const auto j = static_cast<std::uint32_t>((std::uint64_t{r} * (i + 1)) >> 32);
      std::swap(to[i], to[j]);
    };
    // The port count is even, so i stays odd and each pair of steps has a word to itself: with 8
    // ports, i = 7, 5, 3 read words 3, 2, 1. Word 0 is left for the last step, at i = 1.
    for (std::uint32_t i = ports - 1; i > 1; i -= 2) {
      const std::uint64_t word = random[i / 2];
      step(i, static_cast<std::uint32_t>(word >> 32));
      step(i - 1, static_cast<std::uint32_t>(word));
    }
    step(1, static_cast<std::uint32_t>(random[0] >> 32));
  }
  const auto bits = static_cast<std::size_t>(settings_.Stages);
  const std::size_t words = network_.Words();
  // A network with fewer than 64 rows in all has one partly filled word, whose remaining bits stay
  // zero.
  const std::uint32_t perWord = std::min<std::uint32_t>(64, contacts / 2);
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint32_t side = 0; side < 2; ++side) {
      // Contacts i and i + 32 of the word share a word, as the planes do.
      std::array<std::uint64_t, 32> planes{};
      for (std::uint32_t i = 0; i < perWord; ++i) {
        // Contact 40 goes to the high half of word 8. After the transposition word b holds bit b
        // of all the destinations, which is plane b, so the first words can be copied out as they
        // are.
        planes[i % 32] |= std::uint64_t{permutation_[2 * (w * 64 + i) + side]} << (i / 32 * 32);
      }
      TransposeHalves(planes);
      std::copy_n(planes.begin(), bits, draws_.destination.data() + (2 * w + side) * bits);
    }
  }
}

void SlicedRun::Draw() {
  DrawMasks(numerator_, draws_.arrive);
  switch (settings_.Pattern.Kind) {
    case TrafficKind::Uniform:
      stream_.Fill(draws_.destination.data(), draws_.destination.size());
      break;
    case TrafficKind::Hotspot: {
      stream_.Fill(draws_.destination.data(), draws_.destination.size());
      DrawMasks(hotNumerator_, hot_);
      const auto bits = static_cast<std::size_t>(settings_.Stages);
      const std::size_t words = network_.Words();
      const std::uint32_t output = settings_.Pattern.HotOutput;
      for (std::size_t w = 0; w < words; ++w) {
        for (std::size_t side = 0; side < 2; ++side) {
          const std::uint64_t hot = hot_[side * words + w];
          std::uint64_t* const planes = draws_.destination.data() + (2 * w + side) * bits;
          for (std::size_t bit = 0; bit < bits; ++bit) {
            planes[bit] = ((output >> bit) & 1U) != 0 ? planes[bit] | hot : planes[bit] & ~hot;
          }
        }
      }
      break;
    }
    case TrafficKind::Permutation:
      DrawPermutation();
      break;
    // Laid down once; or refused, by SlicedEngineRefusal.
    case TrafficKind::Identity:
    case TrafficKind::Reversal:
    case TrafficKind::Shuffle:
    case TrafficKind::Bursty:
    case TrafficKind::Diagonal:
    case TrafficKind::Unbalanced:
      break;
  }
  if (settings_.Priority == Contention::Random) {
    stream_.Fill(draws_.coins.data(), draws_.coins.size());
  }
}

void SlicedRun::Step() {
  Draw();
  SlicedNetwork::CycleCount cycle;
  // Delays and occupancy are added straight into the running totals; the other counts come back
  // for this cycle alone and are added below.
  network_.Cycle(cycle_, draws_, cycle, count_.Delays, count_.Occupancy);
  count_.Offered += cycle.Offered;
  count_.Accepted += cycle.Accepted;
  count_.Refused += cycle.Refused;
  count_.Dropped += cycle.Dropped;
  count_.ReadOut += cycle.ReadOut;
  count_.DelaySum += cycle.DelaySum;
  // The cycle number is what arrivals are stamped with, so it must not restart while packets are
  // inside; only count_.Cycles starts again with measuring.
  ++cycle_;
  ++cyclesRun_;
  ++count_.Cycles;
  std::uint64_t inNetwork = 0;
  // Level Stages + 1 is the outputs, whose packets have not been read out yet and still count as
  // inside.
  for (int stage = 1; stage <= settings_.Stages + 1; ++stage) inNetwork += network_.At(stage);
  count_.InFlightAtEnd = inNetwork;  // the counts of the cycle just run
}

void SlicedRun::StartMeasuring() {
  // Saved before the reset wipes it. Packets left from the warm-up become the starting stock, and
  // the end count equals it until the next Step.
  const std::uint64_t inNetwork = count_.InFlightAtEnd;
  count_ = Counters{};
  count_.InFlightAtStart = inNetwork;
  count_.InFlightAtEnd = inNetwork;
  count_.Warmup = cyclesRun_;
  count_.Occupancy.assign(static_cast<std::size_t>(settings_.Stages), 0);
  count_.Copies = network_.Copies();
}

}  // namespace banyan::load
