#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace banyan::load {

// A three-stage Clos network C(m, n, r): r input switches of n x m, m middle
// switches of r x r, r output switches of m x n; N = n r ports. Input port p
// is port p mod n of input switch p / n, output port q of output switch q / n.
// Middle switch c has one link from every input switch and one to every
// output switch, so two connections through c may share neither.
struct ClosShape {
  int Middle = 3;     // m
  int PerSwitch = 2;  // n
  int Switches = 4;   // r
  std::uint32_t Ports() const {
    return static_cast<std::uint32_t>(PerSwitch) * static_cast<std::uint32_t>(Switches);
  }
  // Clos 1953: no connection ever blocks, whatever was routed before.
  bool StrictlyNonBlocking() const { return Middle >= 2 * PerSwitch - 1; }
  // Slepian and Duguid: every permutation can be routed, moving connections
  // where need be.
  bool Rearrangeable() const { return Middle >= PerSwitch; }
  // The crosspoints of its switches: 2 r n m + m r^2.
  std::uint64_t Crosspoints() const;
  friend bool operator==(const ClosShape&, const ClosShape&) = default;
};

inline constexpr std::uint32_t kClosUnused = 0xFFFFFFFFU;
// The most ports and switches a Clos network takes here.
inline constexpr int kMaxClosSide = 1024;

// "m,n,r" as --clos and scenarios write it, or why not.
std::optional<ClosShape> ParseClosShape(const std::string& text, std::string& error);
std::string ClosShapeText(const ClosShape& shape);

// One step of the edge colouring, for a teacher's pace: the connection
// coloured, the colour (middle switch) free at its input switch and the one
// free at its output switch, and the connections whose colours were
// swapped between those two, along the alternating path from its output
// switch, to free the first at both.
struct ColouringStep {
  std::uint32_t Input = 0;
  std::uint32_t Output = 0;
  int FreeAtInput = 0;
  int FreeAtOutput = 0;
  std::vector<std::uint32_t> Swapped;  // the inputs of the connections moved
  int Middle = 0;                      // the colour it got
};

// The routing of a whole or partial permutation through C(m, n, r) with
// m >= n: the bipartite multigraph of input and output switches, an edge
// a connection, its degree at most n, is coloured with m colours (König),
// each colour a middle switch. `destination[i]` is input i's output, or
// kClosUnused; the result is the middle switch of each input's connection
// (kClosUnused where none). `steps`, when given, hears each step.
std::vector<std::uint32_t> RouteClos(const ClosShape& shape,
                                     const std::vector<std::uint32_t>& destination,
                                     std::vector<ColouringStep>* steps = nullptr);

// Whether a routing is one: every connection through a middle switch, no two
// of them sharing a link (a middle switch reached twice from one input
// switch, or leaving twice to one output switch).
bool ClosRoutingHolds(const ClosShape& shape, const std::vector<std::uint32_t>& destination,
                      const std::vector<std::uint32_t>& middle);

// Connections made and released one at a time, as a call is set up and
// cleared: a new one takes the lowest middle switch free at both its input
// switch and its output switch, or blocks when there is none.
class ClosConnections {
 public:
  explicit ClosConnections(const ClosShape& shape);

  const ClosShape& Shape() const { return shape_; }
  // The middle switch it took, or nothing when it blocks (or when the input
  // or the output is already connected).
  std::optional<int> Connect(std::uint32_t input, std::uint32_t output);
  // Moves connections so that a blocked one can be made (Paull 1962: swap
  // two middle switches along the alternating path from its output switch),
  // then makes it; the inputs of the connections moved. Needs m >= n.
  struct Moved {
    std::uint32_t Input = 0;
    int From = 0;
    int To = 0;
  };
  std::optional<std::vector<Moved>> ConnectMoving(std::uint32_t input, std::uint32_t output);
  void Release(std::uint32_t input);
  // A connection through a middle switch given, where both its links are
  // free (a routing laid down whole); false, making nothing, where not.
  bool ConnectThrough(std::uint32_t input, std::uint32_t output, std::uint32_t middle);

  bool Connected(std::uint32_t input) const { return middle_[input] != kClosUnused; }
  bool OutputBusy(std::uint32_t output) const { return source_[output] != kClosUnused; }
  std::uint32_t OutputOf(std::uint32_t input) const { return output_[input]; }
  std::uint32_t MiddleOf(std::uint32_t input) const { return middle_[input]; }
  // The middle switches free at both ends of a connection from `input` to
  // `output`.
  std::vector<int> FreeMiddles(std::uint32_t input, std::uint32_t output) const;

 private:
  std::uint32_t& AtInput(std::uint32_t input, std::uint32_t middle);
  std::uint32_t& AtOutput(std::uint32_t output, std::uint32_t middle);
  void Place(std::uint32_t input, std::uint32_t middle);
  void Lift(std::uint32_t input);

  ClosShape shape_;
  std::vector<std::uint32_t> output_;  // each input's output
  std::vector<std::uint32_t> source_;  // each output's input
  std::vector<std::uint32_t> middle_;  // each input's middle switch
  // By switch and middle switch: the input whose connection uses the link.
  std::vector<std::uint32_t> inputLinks_;
  std::vector<std::uint32_t> outputLinks_;
};

// A step of a connect-and-release sequence.
struct ClosStep {
  bool Connect = true;
  std::uint32_t Input = 0;
  std::uint32_t Output = 0;  // a connection's
  friend bool operator==(const ClosStep&, const ClosStep&) = default;
};

// A short sequence of connections and releases after which a new connection
// (its last step) blocks under ClosConnections' rule, found from `seed` by
// random walks of calls and then cut until no single step, and no call with
// its release, can go (short, not the fewest there are); nothing for a
// strictly non-blocking network, or when `tries` random steps found none,
// which says only that the rule did not block in them.
std::optional<std::vector<ClosStep>> FindBlockingSequence(const ClosShape& shape,
                                                          std::uint64_t seed,
                                                          std::uint64_t tries = 32'768);

// The state Clos's bound speaks of, for n <= m < 2n - 1: connections through
// middle switches chosen to block, n - 1 of them at one input switch on
// middle switches 0..n-2 and the rest at one output switch on the others,
// so that a call between the two finds none free at both. Nothing for a
// strictly non-blocking network, or one of one switch a side.
struct ClosChosenCall {
  std::uint32_t Input = 0;
  std::uint32_t Output = 0;
  std::uint32_t Middle = 0;
};
struct ClosBlockedState {
  std::vector<ClosChosenCall> Calls;
  std::uint32_t Input = 0;  // the call that then blocks
  std::uint32_t Output = 0;
};
std::optional<ClosBlockedState> BoundBlockedState(const ClosShape& shape);

// `steps` random calls from `seed` (each connecting a free input to a free
// output, or releasing a connection, as likely), routed as ClosConnections
// routes them: how many connections blocked (a blocked call is not made).
std::uint64_t BlockedCalls(const ClosShape& shape, std::uint64_t seed, std::uint64_t steps);

}  // namespace banyan::load
