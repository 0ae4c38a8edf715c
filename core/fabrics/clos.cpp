#include "core/fabrics/clos.h"

#include <algorithm>

#include "core/fabrics/options.h"
#include "core/fabrics/random123.h"
#include "model/numbers.h"

namespace banyan::load {
namespace {

constexpr std::uint32_t kFree = kClosUnused;

// The edge colouring's tables: by switch and colour, the input whose
// connection has that colour there.
class Colouring {
 public:
  Colouring(const ClosShape& shape, const std::vector<std::uint32_t>& destination,
            std::vector<std::uint32_t>& colour)
      : m_(static_cast<std::uint32_t>(shape.Middle)),
        n_(static_cast<std::uint32_t>(shape.PerSwitch)),
        destination_(destination),
        colour_(colour),
        atInput_(static_cast<std::size_t>(shape.Switches) * m_, kFree),
        atOutput_(static_cast<std::size_t>(shape.Switches) * m_, kFree) {}

  std::uint32_t FirstFree(const std::vector<std::uint32_t>& table, std::uint32_t sw) const {
    for (std::uint32_t c = 0; c < m_; ++c) {
      if (table[sw * m_ + c] == kFree) return c;
    }
    return kFree;
  }

  // The lowest colour free at both switches, or kFree.
  std::uint32_t FirstCommon(std::uint32_t u, std::uint32_t v) const {
    for (std::uint32_t c = 0; c < m_; ++c) {
      if (atInput_[u * m_ + c] == kFree && atOutput_[v * m_ + c] == kFree) return c;
    }
    return kFree;
  }

  // A connection coloured as the textbook does: a colour free at both its
  // switches where there is one; where not, a colour a free at its input
  // switch and b free at its output switch, the a-b chain from the output
  // switch swapped to free a there.
  void Colour(std::uint32_t input, ColouringStep* step) {
    const std::uint32_t u = input / n_;
    const std::uint32_t v = destination_[input] / n_;
    if (const std::uint32_t common = FirstCommon(u, v); common != kFree) {
      if (step != nullptr) {
        *step = {input, destination_[input],     static_cast<int>(common), static_cast<int>(common),
                 {},    static_cast<int>(common)};
      }
      Set(input, common);
      return;
    }
    const std::uint32_t a = FirstFree(atInput_, u);
    const std::uint32_t b = FirstFree(atOutput_, v);
    if (step != nullptr) {
      *step = {input, destination_[input], static_cast<int>(a), static_cast<int>(b), {}, 0};
    }
    if (a == kFree || b == kFree) return;  // more connections at a switch than colours
    if (atOutput_[v * m_ + a] != kFree) {
      // The path from v that alternates a and b: its edges swap colours, which
      // frees a at v. It never reaches u, where a is free: the path enters an
      // input switch by an a edge only.
      std::vector<std::uint32_t> path;
      std::uint32_t at = v;
      bool onOutput = true;
      std::uint32_t want = a;
      for (;;) {
        const std::uint32_t next = onOutput ? atOutput_[at * m_ + want] : atInput_[at * m_ + want];
        if (next == kFree) break;
        path.push_back(next);
        at = onOutput ? next / n_ : destination_[next] / n_;
        onOutput = !onOutput;
        want = want == a ? b : a;
      }
      for (const std::uint32_t e : path) Set(e, kFree);
      for (const std::uint32_t e : path) Set(e, colour_[e] == a ? b : a);
      if (step != nullptr) step->Swapped = path;
    }
    Set(input, a);
    if (step != nullptr) step->Middle = static_cast<int>(a);
  }

 private:
  // Takes a connection's colour off the tables (kFree: it keeps its old
  // colour in colour_ until it is put back), or puts it on with colour c.
  void Set(std::uint32_t input, std::uint32_t c) {
    const std::uint32_t u = input / n_;
    const std::uint32_t v = destination_[input] / n_;
    if (c == kFree) {
      atInput_[u * m_ + colour_[input]] = kFree;
      atOutput_[v * m_ + colour_[input]] = kFree;
      return;
    }
    colour_[input] = c;
    atInput_[u * m_ + c] = input;
    atOutput_[v * m_ + c] = input;
  }

  std::uint32_t m_;
  std::uint32_t n_;
  const std::vector<std::uint32_t>& destination_;
  std::vector<std::uint32_t>& colour_;
  std::vector<std::uint32_t> atInput_;
  std::vector<std::uint32_t> atOutput_;
};

// Random words for the calls, on the seed's own counter.
class Calls {
 public:
  explicit Calls(std::uint64_t seed)
      : key_{{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}} {}
  std::uint32_t Below(std::uint32_t bound) {
    const std::uint32_t word =
        philox_(r123::Philox4x32::ctr_type{{count_++, 0xc105, 0, 0}}, key_)[0];
    return static_cast<std::uint32_t>((std::uint64_t{word} * bound) >> 32);
  }

 private:
  r123::Philox4x32 philox_;
  r123::Philox4x32::key_type key_;
  std::uint32_t count_ = 0;
};

// The next random call: a connection of a free input to a free output, or
// the release of a connection, as likely when both can be; a connection
// blocked is made by no one and returned all the same.
ClosStep RandomCall(const ClosConnections& network, Calls& calls) {
  const std::uint32_t ports = network.Shape().Ports();
  std::vector<std::uint32_t> freeInputs;
  std::vector<std::uint32_t> freeOutputs;
  std::vector<std::uint32_t> connected;
  for (std::uint32_t p = 0; p < ports; ++p) {
    (network.Connected(p) ? connected : freeInputs).push_back(p);
    if (!network.OutputBusy(p)) freeOutputs.push_back(p);
  }
  const bool connect = connected.empty() || (!freeInputs.empty() && calls.Below(2) == 0);
  if (connect) {
    const std::uint32_t input =
        freeInputs[calls.Below(static_cast<std::uint32_t>(freeInputs.size()))];
    const std::uint32_t output =
        freeOutputs[calls.Below(static_cast<std::uint32_t>(freeOutputs.size()))];
    return {true, input, output};
  }
  const std::uint32_t input = connected[calls.Below(static_cast<std::uint32_t>(connected.size()))];
  return {false, input, network.OutputOf(input)};
}

// Whether the sequence can be played (each connection's ends free, each
// release of a connection made) and its last connection blocks.
bool EndsBlocked(const ClosShape& shape, const std::vector<ClosStep>& steps) {
  ClosConnections network(shape);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ClosStep& step = steps[i];
    if (!step.Connect) {
      if (!network.Connected(step.Input) || network.OutputOf(step.Input) != step.Output) {
        return false;
      }
      network.Release(step.Input);
      continue;
    }
    if (network.Connected(step.Input) || network.OutputBusy(step.Output)) return false;
    const bool made = network.Connect(step.Input, step.Output).has_value();
    if (made == (i + 1 == steps.size())) return false;
  }
  return !steps.empty();
}

}  // namespace

std::uint64_t ClosShape::Crosspoints() const {
  const auto m = static_cast<std::uint64_t>(Middle);
  const auto n = static_cast<std::uint64_t>(PerSwitch);
  const auto r = static_cast<std::uint64_t>(Switches);
  return 2 * r * n * m + m * r * r;
}

std::optional<ClosShape> ParseClosShape(const std::string& text, std::string& error) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (numbers.size() < 4) {
    const std::size_t comma = text.find(',', at);
    const auto number = ReadWhole(std::string_view(text).substr(
        at, comma == std::string::npos ? std::string::npos : comma - at));
    if (!number || *number < 1 || *number > static_cast<std::uint64_t>(kMaxClosSide)) {
      numbers.clear();
      break;
    }
    numbers.push_back(*number);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (numbers.size() != 3) {
    error = "--clos: expected m,n,r, three whole numbers from 1 to " +
            std::to_string(kMaxClosSide) +
            " (m middle switches, n ports a switch, r input and output switches), got '" +
            Shown(text) + "'";
    return std::nullopt;
  }
  return ClosShape{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                   static_cast<int>(numbers[2])};
}

std::string ClosShapeText(const ClosShape& shape) {
  return std::to_string(shape.Middle) + "," + std::to_string(shape.PerSwitch) + "," +
         std::to_string(shape.Switches);
}

std::vector<std::uint32_t> RouteClos(const ClosShape& shape,
                                     const std::vector<std::uint32_t>& destination,
                                     std::vector<ColouringStep>* steps) {
  std::vector<std::uint32_t> colour(destination.size(), kClosUnused);
  Colouring colouring(shape, destination, colour);
  for (std::uint32_t input = 0; input < destination.size(); ++input) {
    if (destination[input] == kClosUnused) continue;
    ColouringStep step;
    colouring.Colour(input, steps != nullptr ? &step : nullptr);
    if (steps != nullptr) steps->push_back(step);
  }
  return colour;
}

bool ClosRoutingHolds(const ClosShape& shape, const std::vector<std::uint32_t>& destination,
                      const std::vector<std::uint32_t>& middle) {
  const auto m = static_cast<std::uint32_t>(shape.Middle);
  const auto n = static_cast<std::uint32_t>(shape.PerSwitch);
  std::vector<bool> inputLink(static_cast<std::size_t>(shape.Switches) * m, false);
  std::vector<bool> outputLink(inputLink.size(), false);
  for (std::uint32_t input = 0; input < destination.size(); ++input) {
    if (destination[input] == kClosUnused) continue;
    const std::uint32_t c = middle[input];
    if (c >= m) return false;
    const std::size_t in = (input / n) * m + c;
    const std::size_t out = (destination[input] / n) * m + c;
    if (inputLink[in] || outputLink[out]) return false;
    inputLink[in] = true;
    outputLink[out] = true;
  }
  return true;
}

ClosConnections::ClosConnections(const ClosShape& shape)
    : shape_(shape),
      output_(shape.Ports(), kClosUnused),
      source_(shape.Ports(), kClosUnused),
      middle_(shape.Ports(), kClosUnused),
      inputLinks_(static_cast<std::size_t>(shape.Switches) * static_cast<std::size_t>(shape.Middle),
                  kClosUnused),
      outputLinks_(inputLinks_.size(), kClosUnused) {}

std::uint32_t& ClosConnections::AtInput(std::uint32_t input, std::uint32_t middle) {
  return inputLinks_[(input / static_cast<std::uint32_t>(shape_.PerSwitch)) *
                         static_cast<std::uint32_t>(shape_.Middle) +
                     middle];
}

std::uint32_t& ClosConnections::AtOutput(std::uint32_t output, std::uint32_t middle) {
  return outputLinks_[(output / static_cast<std::uint32_t>(shape_.PerSwitch)) *
                          static_cast<std::uint32_t>(shape_.Middle) +
                      middle];
}

std::vector<int> ClosConnections::FreeMiddles(std::uint32_t input, std::uint32_t output) const {
  std::vector<int> free;
  const auto n = static_cast<std::uint32_t>(shape_.PerSwitch);
  const auto m = static_cast<std::uint32_t>(shape_.Middle);
  for (std::uint32_t c = 0; c < m; ++c) {
    if (inputLinks_[(input / n) * m + c] == kClosUnused &&
        outputLinks_[(output / n) * m + c] == kClosUnused) {
      free.push_back(static_cast<int>(c));
    }
  }
  return free;
}

void ClosConnections::Place(std::uint32_t input, std::uint32_t middle) {
  middle_[input] = middle;
  AtInput(input, middle) = input;
  AtOutput(output_[input], middle) = input;
}

void ClosConnections::Lift(std::uint32_t input) {
  AtInput(input, middle_[input]) = kClosUnused;
  AtOutput(output_[input], middle_[input]) = kClosUnused;
  middle_[input] = kClosUnused;
}

std::optional<int> ClosConnections::Connect(std::uint32_t input, std::uint32_t output) {
  if (Connected(input) || OutputBusy(output)) return std::nullopt;
  const std::vector<int> free = FreeMiddles(input, output);
  if (free.empty()) return std::nullopt;
  output_[input] = output;
  source_[output] = input;
  Place(input, static_cast<std::uint32_t>(free.front()));
  return free.front();
}

std::optional<std::vector<ClosConnections::Moved>> ClosConnections::ConnectMoving(
    std::uint32_t input, std::uint32_t output) {
  if (Connected(input) || OutputBusy(output) || !shape_.Rearrangeable()) return std::nullopt;
  if (Connect(input, output)) return std::vector<Moved>{};
  const auto m = static_cast<std::uint32_t>(shape_.Middle);
  // a free at the input switch, b at the output switch (each has fewer than
  // n <= m connections besides this one).
  std::uint32_t a = 0;
  while (AtInput(input, a) != kClosUnused) ++a;
  std::uint32_t b = 0;
  while (AtOutput(output, b) != kClosUnused) ++b;
  if (a >= m || b >= m) return std::nullopt;
  // From the output switch, the connection through a, then from its input
  // switch the one through b, and so on: swapping a and b along it frees a
  // at the output switch.
  std::vector<std::uint32_t> path;
  std::uint32_t at = output;
  bool onOutput = true;
  std::uint32_t want = a;
  for (;;) {
    const std::uint32_t next = onOutput ? AtOutput(at, want) : AtInput(at, want);
    if (next == kClosUnused) break;
    path.push_back(next);
    at = onOutput ? next : output_[next];
    onOutput = !onOutput;
    want = want == a ? b : a;
  }
  std::vector<Moved> moved;
  for (const std::uint32_t e : path) {
    moved.push_back({e, static_cast<int>(middle_[e]), static_cast<int>(middle_[e] == a ? b : a)});
    Lift(e);
  }
  for (const Moved& move : moved) Place(move.Input, static_cast<std::uint32_t>(move.To));
  output_[input] = output;
  source_[output] = input;
  Place(input, a);
  return moved;
}

bool ClosConnections::ConnectThrough(std::uint32_t input, std::uint32_t output,
                                     std::uint32_t middle) {
  if (Connected(input) || OutputBusy(output) ||
      middle >= static_cast<std::uint32_t>(shape_.Middle) ||
      AtInput(input, middle) != kClosUnused || AtOutput(output, middle) != kClosUnused) {
    return false;
  }
  output_[input] = output;
  source_[output] = input;
  Place(input, middle);
  return true;
}

void ClosConnections::Release(std::uint32_t input) {
  if (!Connected(input)) return;
  Lift(input);
  source_[output_[input]] = kClosUnused;
  output_[input] = kClosUnused;
}

std::optional<std::vector<ClosStep>> FindBlockingSequence(const ClosShape& shape,
                                                          std::uint64_t seed, std::uint64_t tries) {
  if (shape.StrictlyNonBlocking()) return std::nullopt;
  // Random walks of calls from an empty network, each at most kWalk steps,
  // until one ends blocked or `tries` steps are spent: a short walk keeps
  // the cutting below quick, and a network that blocks does so soon.
  constexpr std::uint64_t kWalk = 512;
  Calls calls(seed);
  std::vector<ClosStep> steps;
  bool blocked = false;
  for (std::uint64_t spent = 0; spent < tries && !blocked;) {
    ClosConnections network(shape);
    steps.clear();
    for (std::uint64_t i = 0; i < kWalk && spent < tries; ++i, ++spent) {
      const ClosStep step = RandomCall(network, calls);
      steps.push_back(step);
      if (!step.Connect) {
        network.Release(step.Input);
      } else if (!network.Connect(step.Input, step.Output)) {
        blocked = true;
        break;
      }
    }
  }
  if (!blocked || !EndsBlocked(shape, steps)) return std::nullopt;
  // Cut every step whose removal still leaves a sequence that blocks, from
  // the end, until none can go.
  for (bool cut = true; cut;) {
    cut = false;
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
      std::vector<ClosStep> shorter = steps;
      shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
      if (EndsBlocked(shape, shorter)) {
        steps = std::move(shorter);
        cut = true;
      }
    }
    // A connection and its release, taken out together.
    for (std::size_t i = 0; i + 1 < steps.size() && !cut; ++i) {
      if (!steps[i].Connect) continue;
      for (std::size_t j = i + 1; j + 1 < steps.size(); ++j) {
        if (steps[j].Connect || steps[j].Input != steps[i].Input) continue;
        std::vector<ClosStep> shorter = steps;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(j));
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
        if (EndsBlocked(shape, shorter)) {
          steps = std::move(shorter);
          cut = true;
        }
        break;
      }
    }
  }
  return steps;
}

std::optional<ClosBlockedState> BoundBlockedState(const ClosShape& shape) {
  const auto n = static_cast<std::uint32_t>(shape.PerSwitch);
  const auto m = static_cast<std::uint32_t>(shape.Middle);
  if (shape.StrictlyNonBlocking() || shape.Switches < 2 || n < 2 || m < n) return std::nullopt;
  // Input switch 0's inputs 1..n-1 take middle switches 0..n-2 to output
  // switch 1; input switch 1's inputs take the rest, n-1..m-1 (no more than
  // n-1 of them, as m <= 2n - 2), to output switch 0's outputs 1 on. Input 0
  // of switch 0 then finds every middle switch busy at its own switch or at
  // output switch 0's, where output 0 is free.
  ClosBlockedState state;
  for (std::uint32_t k = 0; k + 1 < n; ++k) {
    state.Calls.push_back({1 + k, n + k, k});
  }
  for (std::uint32_t k = n - 1; k < m; ++k) {
    const std::uint32_t j = k - (n - 1);
    state.Calls.push_back({n + j, 1 + j, k});
  }
  state.Input = 0;
  state.Output = 0;
  return state;
}

std::uint64_t BlockedCalls(const ClosShape& shape, std::uint64_t seed, std::uint64_t steps) {
  Calls calls(seed);
  ClosConnections network(shape);
  std::uint64_t blocked = 0;
  for (std::uint64_t i = 0; i < steps; ++i) {
    const ClosStep step = RandomCall(network, calls);
    if (!step.Connect) {
      network.Release(step.Input);
    } else if (!network.Connect(step.Input, step.Output)) {
      ++blocked;
    }
  }
  return blocked;
}

}  // namespace banyan::load
