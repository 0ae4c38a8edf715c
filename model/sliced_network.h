#pragma once

#include <cstdint>
#include <vector>

#include "model/load_network.h"

namespace banyan::load {

// The banyan network of BanyanNetwork, one bit per element input: a level's
// contacts are two planes of machine words (In0 and In1 of the elements, one
// element per bit), and a packet's destination and stamp are bit-planes
// beside them. Every element of a word is decided and moved with a few
// bitwise operations on whole words.
//
// The rows of each level are stored in an order chosen so that the wiring
// between stages is a butterfly on one bit of the storage index: a swap of
// bits inside words for the first stages, of whole words for the later ones
// (see WiringBit). Level 0 keeps the natural order, so network input i is row
// i/2, side i mod 2.
class SlicedNetwork {
 public:
  // Stamps are kept modulo 2^kStampBits; a packet older than half of that is
  // caught by Check before its delay could come out wrong.
  static constexpr int kStampBits = 16;

  SlicedNetwork(int stages, Buffering buffering, Contention contention);

  int Stages() const { return stages_; }
  std::uint32_t Ports() const { return ports_; }
  // Words per plane of a level.
  std::size_t Words() const { return words_; }
  // The storage position of element row `row` at stage `stage` (1..n).
  std::uint32_t StoredRow(int stage, std::uint32_t row) const;
  // The storage bit that the wiring from stage `stage` to the next swaps.
  int WiringBit(int stage) const { return wiringBit_[static_cast<std::size_t>(stage) - 1]; }

  // One cycle's draws: which inputs a packet arrives at, with its
  // destination's bits, per side and word of level 0; and, with random
  // contention, one coin per element of every stage.
  struct Draws {
    std::vector<std::uint64_t> arrive;       // [side][word]
    std::vector<std::uint64_t> destination;  // [bit][side][word], bit 0 the least significant
    std::vector<std::uint64_t> coins;        // [stage-1][word]
  };
  Draws MakeDraws() const;

  // What a cycle counted.
  struct CycleCount {
    std::uint64_t Offered = 0;
    std::uint64_t Accepted = 0;
    std::uint64_t Refused = 0;
    std::uint64_t Dropped = 0;
    std::uint64_t ReadOut = 0;
    std::uint64_t DelaySum = 0;
  };
  // The packet cycle, then the arrivals stamped `cycle`; delays of the
  // read-outs added to `delays` (by delay) and the occupancy of each stage
  // after the cycle to `occupancy`.
  void Cycle(std::uint32_t cycle, const Draws& draws, CycleCount& count,
             std::vector<std::uint64_t>& delays, std::vector<std::uint64_t>& occupancy);

  // Packets now at the inputs of a stage (1..n), or at the outputs (n+1).
  std::uint64_t At(int stage) const;
  // Whether every packet in the network is younger than half the stamps'
  // range at `cycle`, so that none can reach the range before the next check
  // half a range later.
  bool StampsInRange(std::uint32_t cycle) const;

 private:
  // A level's words, interleaved so that everything about 64 elements lies
  // together: for each word of rows, for each plane (occupancy, destination
  // bits, stamp bits), the In0 side and then the In1 side.
  struct Level {
    std::vector<std::uint64_t> bits;
  };
  std::size_t Group() const { return static_cast<std::size_t>(Planes()) * 2; }
  std::uint64_t* Word(Level& level, std::size_t w) { return level.bits.data() + w * Group(); }
  const std::uint64_t* Word(const Level& level, std::size_t w) const {
    return level.bits.data() + w * Group();
  }
  int Planes() const { return 1 + stages_ + kStampBits; }
  void RunStage(int stage, const Draws& draws, CycleCount& count);
  void ReadOut(std::uint32_t cycle, CycleCount& count, std::vector<std::uint64_t>& delays);
  void Arrive(std::uint32_t cycle, const Draws& draws, CycleCount& count);

  int stages_;
  std::uint32_t ports_;
  std::size_t words_;
  std::uint64_t lastWordMask_;  // the rows a level's last word holds
  Buffering buffering_;
  Contention contention_;
  std::vector<Level> levels_;                         // 0..n, as BanyanNetwork's
  std::vector<std::vector<std::uint64_t>> priority_;  // [stage-1][word]
  std::vector<int> wiringBit_;                        // [stage-1]
  std::vector<std::vector<int>> rowBitAt_;            // [stage-1][row bit] -> storage bit
  // Scratch for a stage's outputs before the wiring places them, and for the
  // free output wires.
  std::vector<std::uint64_t> out_;
  std::vector<std::uint64_t> free_;
  // Packets at each level after the last cycle.
  std::vector<std::uint64_t> occupied_;
};

}  // namespace banyan::load
