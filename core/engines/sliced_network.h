#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/engines/cpu_builds.h"
#include "core/fabrics/load_network.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

// The banyan network of BanyanNetwork, one bit per element input: a level's
// contacts are planes of machine words (In0 and In1 of the elements, one
// element per bit), and a packet's arrival stamp and destination are
// bit-planes beside them. Every element of a word is decided and moved with a
// few bitwise operations on whole words.
//
// Every wiring of two-by-two elements here (the banyan, omega, baseline and
// butterfly networks) moves the bits of a port number about, and each is the
// same network with its elements relabelled: the rows of each stage are
// stored in an order chosen so that the wiring between stages is a butterfly
// on one bit of the storage index, a swap of bits inside words for the first
// stages, of whole words for the later ones. A row's bits are bits of the
// network inputs that reach the element and destination bits its packets
// have already been routed by; stored, the destination bit routed at stage t
// sits at storage bit t - 1 and the input bit that names the side at stage m
// at storage bit m - 2, so each stage trades one input bit for one routed
// bit in place.
class SlicedNetwork {
 public:
  // Stamps are kept modulo 2^StampBits(). They start narrow, since most
  // packets leave within a few dozen cycles; every half of their range the
  // network looks for a packet older than that half, and if there is one it
  // widens every stamp by kStampStep bits, exactly, before any delay could
  // come out wrong. At 32 bits they are as wide as the cycle count.
  // Unbuffered, a packet moves on every cycle or is lost, so its level
  // tells its age and every delay is the transit: no stamp planes at all.
  static constexpr int kFirstStampBits = 8;
  static constexpr int kStampStep = 1;
  static constexpr int kMaxStampBits = 32;

  // `cpu` picks the build of the hot loops (see cpu_builds.h); both give the
  // same results. `copies` (a power of two) independent networks run side by
  // side, so that small ones fill the words: copy c holds the stored rows
  // from c times Rows() / copies on, and its counts add to the others'.
  SlicedNetwork(int stages, Buffering buffering, Contention contention,
                Wiring wiring = Wiring::Banyan, CpuLevel cpu = BestCpuLevel(),
                std::uint32_t copies = 1);

  int Stages() const { return stages_; }
  // The ports of one copy.
  std::uint32_t Ports() const { return ports_; }
  std::uint32_t Copies() const { return copies_; }
  // Element rows of a stage, over every copy.
  std::uint32_t Rows() const { return copies_ * (ports_ / 2); }
  // Words per plane of a level.
  std::size_t Words() const { return words_; }
  int StampBits() const { return stampBits_; }
  // The storage position of element `row` at stage `stage` (1..n), rows
  // numbered as DigitWiring numbers them (element e holds ports 2e, 2e+1),
  // copy after copy.
  std::uint32_t StoredRow(int stage, std::uint32_t row) const;
  // The network input whose arrivals the draws place at side `side` of the
  // stored row `storedRow` of level 0: copy c's inputs from c times Ports().
  std::uint32_t InputAt(std::uint32_t storedRow, std::uint32_t side) const;
  // The storage bit that the wiring from stage `stage` to the next swaps.
  static int WiringBit(int stage) { return stage - 1; }

  // One cycle's draws: which inputs a packet arrives at, with its
  // destination's bits, per side and word of level 0; and, with random
  // contention, one coin per element of every stage.
  struct Draws {
    std::vector<std::uint64_t> arrive;       // [side][word]
    std::vector<std::uint64_t> destination;  // [word][side][bit], bit 0 the least significant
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
  // after the cycle to `occupancy`. Called once for every cycle, in order.
  void Cycle(std::uint32_t cycle, const Draws& draws, CycleCount& count,
             std::vector<std::uint64_t>& delays, std::vector<std::uint64_t>& occupancy);

  // Packets now at the inputs of a stage (1..n), or at the outputs (n+1).
  std::uint64_t At(int stage) const;
  // How long the oldest packet inside has been there at `cycle`, or 0: exact
  // while every packet is younger than the stamps' range, as between the
  // widening checks.
  std::uint32_t OldestAge(std::uint32_t cycle) const;
  // The words the network's state takes: its levels' planes and the
  // elements' priorities.
  std::size_t StateWords() const;
  // The most bytes a network of these settings holds in a run of `cycles`
  // cycles: its state with stamps as wide as packets that old make them, a
  // second copy of one level while they widen, and one cycle's draws.
  // The widest the stamps of a buffered network grow in a run of `cycles`.
  static int WidestStamps(std::uint64_t cycles);
  static std::uint64_t PeakBytes(int stages, Buffering buffering, std::uint32_t copies,
                                 std::uint64_t cycles);

 private:
  // A level's words, interleaved so that everything about 64 elements lies
  // together: for each word of rows, the In0 side's planes and then the In1
  // side's. A side's planes are its occupancy, the stamp's bits and the
  // destination bits the later stages still route by, padded to a multiple
  // of four so that planes move four at a time.
  struct Level {
    std::size_t planes = 0;  // per side
    int destinationBits = 0;
    std::vector<std::uint64_t> bits;
  };
  std::uint64_t* Group(Level& level, std::size_t w) {
    return level.bits.data() + w * 2 * level.planes;
  }
  const std::uint64_t* Group(const Level& level, std::size_t w) const {
    return level.bits.data() + w * 2 * level.planes;
  }
  void Relabel(Wiring wiring);
  void Shape(std::vector<Level>& levels, int stampBits) const;
  void ShapeLevel(Level& level, std::size_t s, int stampBits) const;
  // The packet cycle and the arrivals, one wrapper per CPU level around the
  // same always-inlined loops.
  void MoveBaseline(std::uint32_t cycle, const Draws& draws, CycleCount& count,
                    std::vector<std::uint64_t>& delays);
  void MoveV3(std::uint32_t cycle, const Draws& draws, CycleCount& count,
              std::vector<std::uint64_t>& delays);
  void Move(std::uint32_t cycle, const Draws& draws, CycleCount& count,
            std::vector<std::uint64_t>& delays);
  void RunStage(int stage, const Draws& draws, CycleCount& count);
  void ReadOut(std::uint32_t cycle, CycleCount& count, std::vector<std::uint64_t>& delays);
  void Arrive(std::uint32_t cycle, const Draws& draws, CycleCount& count);
  // Whether any packet is at least half the stamps' range old at `cycle`.
  bool AnyStampPastHalf(std::uint32_t cycle) const;
  template <typename Visit>
  void ForEachAges(std::uint32_t cycle, Visit&& visit) const;
  void WidenStamps(std::uint32_t cycle);

  int stages_;
  std::uint32_t ports_;
  std::uint32_t copies_;
  std::size_t words_;
  std::uint64_t lastWordMask_;  // the rows a level's last word holds
  Buffering buffering_;
  Contention contention_;
  CpuLevel cpu_;
  int stampBits_;
  std::uint32_t cyclesSinceCheck_ = 0;
  std::uint32_t lastCycle_ = 0;                       // the cycle run last, for ages without stamps
  std::vector<Level> levels_;                         // 0..n, as BanyanNetwork's
  std::vector<std::vector<std::uint64_t>> priority_;  // [stage-1][word]
  std::vector<std::vector<int>> rowBitAt_;            // [stage-1][row bit] -> storage bit
  std::vector<int> inputBitAt_;                       // [input bit] -> port bit at stage 1
  // Packets at each level after the last cycle.
  std::vector<std::uint64_t> occupied_;
  // Read-outs of a cycle by their wait beyond the fewest cycles, below 256.
  std::array<std::array<std::uint64_t, 256>, 4> waitCounts_{};
};

}  // namespace banyan::load
