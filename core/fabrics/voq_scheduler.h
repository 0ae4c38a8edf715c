#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/fabrics/fabric_table.h"

namespace banyan::load {

// The matching of an input-queued crossbar with a queue per output at each
// input (virtual output queues): each cycle, or each of a speed-up's rounds,
// it pairs inputs with outputs so that an input sends at most one packet and
// an output takes at most one.
//
// - PIM (Anderson, Owicki, Saxe and Thacker, 1993): every unmatched input
//   requests each output it holds packets for; every unmatched output grants
//   one request at random; every input accepts one grant at random. The
//   ports left unmatched try again in the next iteration.
// - iSLIP (McKeown, 1999): the same requests; an output grants the request
//   next at or after its grant pointer, an input accepts the grant next at or
//   after its accept pointer; only a grant accepted in the first iteration
//   moves the pointers, to one beyond the port it paired with.
// - RRM, the naive round-robin matching iSLIP mends: its grant pointer moves
//   one beyond the input granted whether or not the grant was accepted, in
//   every iteration; its pointers fall into step under load.
// - MWM (McKeown, Mekkittikul, Anantharam and Walrand, 1999): a matching of
//   the greatest total queue length, by the Hungarian method, exact; it runs
//   up to kMaxMwmPorts ports.
// - The wrapped wavefront arbiter (Tamir and Chi, 1993): the request matrix's
//   N wrapped diagonals, d holding the pairs (input i, output i + d mod N),
//   decided one after another from the priority diagonal on; a pair is
//   matched when it is requested and neither its input nor its output is
//   yet. The pairs of a diagonal share no port, so a wave decides them at
//   once, and the matching is maximal. The priority diagonal moves on by one
//   each matching.
class VoqScheduler {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFU;
  static constexpr std::uint32_t kMaxMwmPorts = 32;
  static_assert(kMaxMwmPorts == kSchedulers[static_cast<std::size_t>(Scheduler::Mwm)].MostPorts);

  // `iterations` of PIM, iSLIP and RRM (at least 1); MWM takes none.
  VoqScheduler(std::uint32_t ports, Scheduler kind, int iterations);

  // The packets input i holds for output o, as length(i, o); a random word
  // for a place of a phase, as draw(stage, place). The output each input is
  // paired with, or kNone. `round` tells a speed-up's rounds apart, so that
  // each draws its own words.
  using Lengths = std::function<std::uint32_t(std::uint32_t, std::uint32_t)>;
  using Draws = std::function<std::uint32_t(int, std::uint32_t)>;
  const std::vector<std::uint32_t>& Match(const Lengths& length, const Draws& draw, int round = 0);
  // The same where the caller keeps, for each output, a bit per input that
  // holds packets for it (Words() words an output), as the crossbar does:
  // the round-robin and random schedulers then look at 64 inputs at a time.
  // MWM still asks `length` for its weights.
  const std::vector<std::uint32_t>& Match(const std::vector<std::uint64_t>& requests,
                                          const Lengths& length, const Draws& draw, int round = 0);
  std::uint32_t Words() const { return words_; }

  // The wavefront's priority diagonal for the next matching.
  std::uint32_t PriorityDiagonal() const { return diagonal_; }
  // For a picture and the tests: each output's grant pointer and each
  // input's accept pointer (round-robin schedulers), and what each
  // iteration of the last matching did.
  const std::vector<std::uint32_t>& GrantPointers() const { return grant_; }
  const std::vector<std::uint32_t>& AcceptPointers() const { return accept_; }
  struct Iteration {
    std::vector<std::vector<std::uint32_t>> Requests;  // by input, the outputs asked
    std::vector<std::uint32_t> Grants;                 // by output, the input granted
    std::vector<std::uint32_t> Accepts;                // by input, the output accepted
  };
  // Kept only when asked for, as a picture does.
  void RecordIterations(bool on) { recording_ = on; }
  const std::vector<Iteration>& Iterations() const { return iterations_; }
  Scheduler Kind() const { return kind_; }

 private:
  void Iterate(const std::vector<std::uint64_t>& requests, const Draws& draw, int round,
               int iteration);
  void MaximumWeight(const Lengths& length);
  void Wavefront(const std::vector<std::uint64_t>& requests);

  std::uint32_t ports_;
  std::uint32_t words_;  // 64 ports a word
  Scheduler kind_;
  int iterations_count_;
  std::vector<std::uint32_t> match_;       // by input
  std::vector<std::uint32_t> matchedTo_;   // by output: its input, or kNone
  std::vector<std::uint32_t> grant_;       // by output
  std::vector<std::uint32_t> accept_;      // by input
  std::vector<std::uint32_t> granted_;     // this iteration, by output
  std::vector<std::uint64_t> freeInputs_;  // a bit per unmatched input
  std::vector<std::uint64_t> grantsTo_;    // by input, a bit per output granting it
  std::vector<std::uint64_t> requests_;    // built from lengths for the first Match
  std::vector<std::uint32_t> granting_;    // the inputs granted this iteration
  std::uint32_t diagonal_ = 0;             // the wavefront's priority diagonal
  bool recording_ = false;
  std::vector<Iteration> iterations_;
};

}  // namespace banyan::load
