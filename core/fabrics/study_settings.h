#pragma once

#include <cstdint>

#include "core/fabrics/clos.h"
#include "core/fabrics/fabric.h"
#include "core/fabrics/load_network.h"
#include "core/fabrics/wiring.h"

namespace banyan::load {

// Where arriving packets are addressed: uniformly at random; as a random
// partial permutation each cycle (no two arrivals of a cycle share a
// destination, the traffic a crossbar carries in full); a fraction of them
// to one hot output and the rest uniformly; or by one fixed permutation of the
// ports' base-k digits: none moved (identity), their order reversed, or
// rotated left by one (the perfect shuffle).
// The traffic the inputs offer. Every kind but Bursty sends a packet from
// each input with the offered load's probability, independently cycle by
// cycle; they differ in where it goes: a uniform output, a permutation drawn
// anew each cycle, a hot output for a share of them, one fixed permutation;
// Diagonal sends 2/3 of an input's packets to its own output and 1/3 to the
// next (mod N), Unbalanced a share W to its own output and the rest
// uniformly. Bursty is on and off: bursts of a geometric length with mean L,
// every packet of a burst for one uniform destination, the idle spells such
// that the offered load is still P.
enum class TrafficKind {
  Uniform,
  Permutation,
  Hotspot,
  Identity,
  Reversal,
  Shuffle,
  Bursty,
  Diagonal,
  Unbalanced
};
struct Traffic {
  TrafficKind Kind = TrafficKind::Uniform;
  std::uint32_t HotOutput = 0;  // the hot spot's output
  double HotFraction = 0.0;     // the hot spot's share, or Unbalanced's W
  double BurstLength = 1.0;     // Bursty's mean burst, in packets
  constexpr Traffic() = default;
  constexpr Traffic(TrafficKind kind, double hotFraction = 0.0, std::uint32_t hotOutput = 0)
      : Kind(kind), HotOutput(hotOutput), HotFraction(hotFraction) {}
  friend bool operator==(const Traffic&, const Traffic&) = default;
};

// Which simulator runs a batch: the reference network, or the bit-sliced
// one (every wiring of 2x2 elements with single or no buffers, on its own
// random stream; see EngineFor).
enum class Engine { Reference, Fast };

// What carries the packets: a network of k x k elements (the banyan and its
// rewirings), or one of the fabrics it is measured against: an unbuffered
// crossbar, one with a FIFO at each input, one with a queue at each output,
// a Batcher sorting network ahead of a banyan, one with virtual output
// queues, and the rearrangeable networks: the Beneš network and a Clos
// network.
enum class FabricKind {
  Banyan,
  Crossbar,
  CrossbarInput,
  CrossbarOutput,
  BatcherBanyan,
  CrossbarVoq,
  Benes,
  Clos
};
// How a crossbar with virtual output queues matches its inputs to its
// outputs: see VoqScheduler.
enum class Scheduler { Pim, Islip, Rrm, Mwm, Wavefront };

inline constexpr int kMaxDepth = 64;
inline constexpr int kMaxPortBits = 20;  // up to 2^20 ports

struct StudySettings {
  int Stages = 3;
  int Radix = 2;  // k x k elements: N = Radix^Stages ports
  FabricKind Fabric = FabricKind::Banyan;
  Wiring Wires = Wiring::Banyan;
  // The packets an element input (a fabric's input) holds: 1 a single
  // buffer, more a FIFO; 0 a single contact whose conflict losers are lost.
  int Depth = 1;
  Contention Priority = Contention::Alternate;
  Engine Simulator = Engine::Reference;
  // A batch not warmed up (see WarmedUp) warms up twice as long and
  // measures again, and a load point whose queues still fill (StillFilling)
  // starts again after four times the warm-up, up to MaxWarmup cycles;
  // without it the point is only marked.
  bool ExtendWarmup = false;
  Traffic Pattern;
  // The crossbar with virtual output queues: its scheduler, the iterations
  // of one matching (0: log2 N), and the matchings a cycle (its speed-up).
  Scheduler Schedule = Scheduler::Islip;
  int Iterations = 1;
  int Speedup = 1;
  // The Clos network's m, n and r; its N = n r ports are also 2^PortBits.
  ClosShape Clos;
  std::uint64_t Cycles = 100'000;  // measured, over all batches of a load point
  std::uint64_t Warmup = 1'000;    // before each batch
  std::uint64_t MaxWarmup = 256'000;
  std::uint64_t Seed = 1;
  friend bool operator==(const StudySettings&, const StudySettings&) = default;
};

// How the two-by-two networks hold their packets: unbuffered at depth 0.
inline Buffering BufferMode(const StudySettings& settings) {
  return settings.Depth == 0 ? Buffering::None : Buffering::Single;
}
// log2 of the ports, N = 2^PortBits.
int PortBits(const StudySettings& settings);
// The iterations a matching runs: those asked for, or log2 N for 0.
int IterationsOf(const StudySettings& settings);
// The settings BanyanNetwork runs: the banyan of two-by-two elements with a
// single contact at each input, the window's network.
bool RunsOnBanyanNetwork(const StudySettings& settings);
// The stages a packet crosses: the network's, or one for a crossbar and for
// the sorter and banyan taken as one pass. A packet with no wait at all is
// read out TransitStages + 1 cycles after it arrived.
int TransitStages(const StudySettings& settings);
// Where a fixed permutation of the settings' traffic sends the packets of
// `input`: the identity; its base-k digits reversed; or rotated left by one
// digit, the perfect shuffle.
std::uint32_t FixedDestination(const StudySettings& settings, std::uint32_t input);
// The warm-up the load study starts from, and the longest it extends to.
inline constexpr std::uint64_t kDefaultWarmup = 1'000;
inline constexpr std::uint64_t kDefaultMaxWarmup = 256 * kDefaultWarmup;

// The limits of one load point's counters: a cycle counter and an arrival
// stamp are 32 bits.
inline constexpr std::uint64_t kMaxCycles = 1'000'000'000;

}  // namespace banyan::load
