/*
 * Holds the calls of one Clos network and turns each click, command or setting text into a change
 * of them, mostly answering with a sentence for the user. calls_ knows the middle switch of every
 * connected call, while drawn_ is the plain input-to-output picture that the drawing, the searches
 * and the counts read. Methods that change calls_ therefore finish with Follow(), except
 * StepAlgorithm, which keeps calls still waiting for a middle switch in drawn_ as well. chosen_
 * carries the first click of a pair to the second. blocked_ carries a call that found no way from
 * Act or ShowBlocking to Solve or StepAlgorithm, which take it up and clear it.
 */
#include "core/lab/clos_board.h"

#include <algorithm>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "model/numbers.h"

namespace banyan::lab {
namespace {

std::string N(std::uint32_t value) {
  return std::to_string(value);
}

}  // namespace

// settings_ must be declared before calls_ and drawn_: members are built in the order of their
// declaration, and both of these read the settings as Applied returned them.
ClosBoard::ClosBoard(const LabSettings& settings)
    : settings_(Applied(settings)),
      calls_(settings_.Clos),
      drawn_(settings_.Clos.Ports(), kNoPacket) {}

// Middle switches count from 0 in the code and from 1 in the sentences, so middle 0 is shown as 1.
// Inputs and outputs are shown from 0, as they are stored.
std::string ClosBoard::MiddleName(std::uint32_t middle) const {
  return Fill(texts::kClosMiddleSwitch, {N(middle + 1)});
}

// Rewrites every entry, so a call that stands only in drawn_, such as one StepAlgorithm has not
// coloured yet, vanishes here.
void ClosBoard::Follow() {
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    drawn_[input] = calls_.Connected(input) ? calls_.OutputOf(input) : kNoPacket;
  }
}

// The network has as many outputs as inputs, so the size of drawn_ bounds both loops.
std::vector<HandBoard::Target> ClosBoard::Targets() const {
  std::vector<Target> targets;
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    targets.push_back({Target::Kind::Input, 0, input});
  }
  for (std::uint32_t output = 0; output < drawn_.size(); ++output) {
    targets.push_back({Target::Kind::Output, 0, output});
  }
  return targets;
}

// An input click clears, unchooses or chooses; an output click completes the call begun by the
// chosen input. Both ends of the state machine are chosen_ and blocked_, and a target of another
// kind changes neither and gets an empty answer.
std::string ClosBoard::Act(const Target& target) {
  if (target.What == Target::Kind::Input) {
    const std::uint32_t input = target.Index;
    // Any click on an input gives up the waiting blocked call, so a later Solve recolours the
    // board instead of placing it.
    blocked_.reset();
    if (calls_.Connected(input)) {
      // The output and the middle switch are read before Release, since the sentence still needs
      // them once the call is gone.
      const std::uint32_t output = calls_.OutputOf(input);
      const std::uint32_t middle = calls_.MiddleOf(input);
      calls_.Release(input);
      Follow();
      chosen_.reset();
      return Fill(texts::kClosReleased, {N(input), N(output), MiddleName(middle)});
    }
    // An empty chosen_ compares unequal to every input, so this holds only for a second click on
    // the same one.
    if (chosen_ == input) {
      chosen_.reset();
      return Fill(texts::kBoardInputLetGo, {N(input)});
    }
    chosen_ = input;
    return Fill(texts::kBoardInputChosen, {N(input)});
  }
  if (target.What != Target::Kind::Output) return {};
  if (!chosen_) return std::string(texts::kBoardNoInputChosen);
  const std::uint32_t input = *chosen_;
  const std::uint32_t output = target.Index;
  // A busy output leaves chosen_ set, so the user can try another output without choosing the
  // input again.
  if (calls_.OutputBusy(output)) {
    for (std::uint32_t other = 0; other < drawn_.size(); ++other) {
      if (drawn_[other] == output) return Fill(texts::kClosOutputBusy, {N(output), N(other)});
    }
  }
  chosen_.reset();
  // The condition tests whether there is a middle switch, not its number: middle 0 is a success.
  if (const auto middle = calls_.Connect(input, output)) {
    Follow();
    return Fill(texts::kClosCalled,
                {N(input), N(output), MiddleName(static_cast<std::uint32_t>(*middle))});
  }
  blocked_ = {input, output};
  return BlockedText(input, output);
}

std::string ClosBoard::BlockedText(std::uint32_t input, std::uint32_t output) const {
  // No middle switch is free at both ends: which each end holds.
  const auto n = static_cast<std::uint32_t>(Shape().PerSwitch);
  // Lists the middle switches held by the calls that share the blocked call's input switch (true)
  // or output switch (false). Ports lie on the outer switches in runs of n, so dividing by n gives
  // the switch: with n = 2, input 3 is on switch 1, shown as 2, together with input 2.
  const auto busy = [&](bool atInput) {
    std::string names;
    for (std::uint32_t other = 0; other < drawn_.size(); ++other) {
      // Only a connected input may go on, as the lines below ask for its output and middle switch.
      if (!calls_.Connected(other)) continue;
      const bool here = atInput ? other / n == input / n : calls_.OutputOf(other) / n == output / n;
      if (!here) continue;
      if (!names.empty()) names += ", ";
      names += MiddleName(calls_.MiddleOf(other));
    }
    return names.empty() ? std::string(texts::kClosNone) : names;
  };
  return Fill(texts::kClosBlocked,
              {N(input), N(output), Fill(texts::kClosInputSwitch, {N(input / n + 1)}), busy(true),
               Fill(texts::kClosOutputSwitch, {N(output / n + 1)}), busy(false)});
}

std::string ClosBoard::Describe(const Target& target) const {
  if (target.What == Target::Kind::Input) {
    if (!calls_.Connected(target.Index)) return Fill(texts::kBoardInput, {N(target.Index)});
    return Fill(texts::kClosInputTo, {N(target.Index), N(calls_.OutputOf(target.Index)),
                                      MiddleName(calls_.MiddleOf(target.Index))});
  }
  // drawn_ is indexed by input, so the call at an output has to be searched for. A call without a
  // middle switch yet is found too.
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    if (drawn_[input] == target.Index) {
      return Fill(texts::kBoardOutputFrom, {N(target.Index), N(input)});
    }
  }
  return Fill(texts::kBoardOutput, {N(target.Index)});
}

// A permutation of another size is ignored and the board stays as it was. Otherwise Clear comes
// first, because the new routes may need links that the old calls hold; it also drops the chosen
// input and the blocked call.
void ClosBoard::Draw(const Permutation& permutation) {
  if (permutation.size() != drawn_.size()) return;
  Clear();
  // Laid down whole, as the edge colouring routes it.
  const std::vector<std::uint32_t> middles = load::RouteClos(Shape(), permutation);
  for (std::uint32_t input = 0; input < permutation.size(); ++input) {
    if (permutation[input] != kNoPacket && middles[input] != load::kClosUnused) {
      calls_.ConnectThrough(input, permutation[input], middles[input]);
    }
  }
  Follow();
}

// With a call waiting, moves only the calls needed to let it in and tells each move; with none,
// routes all the drawn calls afresh.
std::string ClosBoard::Solve() {
  if (blocked_) {
    const auto [input, output] = *blocked_;
    blocked_.reset();
    const auto moved = calls_.ConnectMoving(input, output);
    Follow();
    // No value means the call could not be placed even by moving; a value with an empty list would
    // mean it went in with no move.
    if (!moved) return std::string(texts::kClosNeverBlocks);
    std::string moves;
    for (const load::ClosConnections::Moved& move : *moved) {
      if (!moves.empty()) moves += ", ";
      moves +=
          Fill(texts::kClosMove, {N(move.Input), MiddleName(static_cast<std::uint32_t>(move.From)),
                                  MiddleName(static_cast<std::uint32_t>(move.To))});
    }
    return Fill(texts::kClosMoved,
                {moves, N(input), N(output), MiddleName(calls_.MiddleOf(input))});
  }
  // The copy is needed: Draw takes a reference and empties drawn_ through Clear before it reads
  // the permutation.
  const Permutation calls = drawn_;
  Draw(calls);
  const std::uint32_t count = PacketsOf(drawn_);
  return Fill(texts::kClosRecoloured, {N(count), N(static_cast<std::uint32_t>(Shape().Middle))});
}

std::string ClosBoard::StepAlgorithm() {
  // A blocked call joins the calls coloured afresh: with every call routed
  // anew it passes too, and that is said.
  std::string joined;
  if (blocked_) {
    const auto [input, output] = *blocked_;
    blocked_.reset();
    // The call is entered in drawn_ only. It gets its middle switch in calls_ when the replay
    // below reaches its step.
    drawn_[input] = output;
    joined = Fill(texts::kClosBlockedJoins, {N(input), N(output)}) + " ";
  }
  if (PacketsOf(drawn_) == 0) {
    return std::string(texts::kBoardNothingDrawn);
  }
  // The calls as they stand, coloured afresh from none, a call a step.
  if (colouredFor_ != drawn_ || coloured_ >= colouring_.size()) {
    colouredFor_ = drawn_;
    colouring_.clear();
    load::RouteClos(Shape(), drawn_, &colouring_);
    coloured_ = 0;
  }
  // Replay the colouring up to this step: its colours as they then stood.
  const Permutation calls = colouredFor_;
  std::vector<std::uint32_t> colour(calls.size(), load::kClosUnused);
  // The bound includes coloured_, the step about to be told: with coloured_ = 2, steps 0, 1 and 2
  // are replayed.
  for (std::size_t k = 0; k <= coloured_; ++k) {
    const load::ColouringStep& step = colouring_[k];
    const auto a = static_cast<std::uint32_t>(step.FreeAtInput);
    const auto b = static_cast<std::uint32_t>(step.FreeAtOutput);
    // The swap must come before the new call gets its colour, as it is what frees that colour at
    // both ends. With a = 0 and b = 2, swapped calls coloured 0, 2, 0 become 2, 0, 2.
    for (const std::uint32_t swapped : step.Swapped) colour[swapped] = colour[swapped] == a ? b : a;
    colour[step.Input] = static_cast<std::uint32_t>(step.Middle);
  }
  // All calls are released before any is connected again, since swapped calls trade middle
  // switches and one could otherwise ask for a link another still holds.
  for (std::uint32_t input = 0; input < calls.size(); ++input) calls_.Release(input);
  for (std::uint32_t input = 0; input < calls.size(); ++input) {
    if (colour[input] != load::kClosUnused) {
      calls_.ConnectThrough(input, calls[input], colour[input]);
    }
  }
  // The calls not yet coloured stay drawn, waiting for their middle switch.
  drawn_ = calls;
  // Takes the step just replayed and moves on, so coloured_ is now the number of steps told, which
  // the test for the last step relies on.
  const load::ColouringStep& step = colouring_[coloured_++];
  const auto n = static_cast<std::uint32_t>(Shape().PerSwitch);
  std::string how;
  if (step.Swapped.empty()) {
    how = std::string(texts::kClosColourCommon);
  } else {
    std::string inputs;
    for (const std::uint32_t swapped : step.Swapped) {
      if (!inputs.empty()) inputs += ", ";
      inputs += N(swapped);
    }
    how = Fill(texts::kClosColourSwap,
               {MiddleName(static_cast<std::uint32_t>(step.FreeAtInput)),
                MiddleName(static_cast<std::uint32_t>(step.FreeAtOutput)),
                Fill(texts::kClosOutputSwitch, {N(step.Output / n + 1)}), inputs});
  }
  std::string said =
      Fill(texts::kClosColourStep,
           {N(step.Input), N(step.Output), Fill(texts::kClosInputSwitch, {N(step.Input / n + 1)}),
            MiddleName(static_cast<std::uint32_t>(step.FreeAtInput)),
            Fill(texts::kClosOutputSwitch, {N(step.Output / n + 1)}),
            MiddleName(static_cast<std::uint32_t>(step.FreeAtOutput)), how});
  if (coloured_ == colouring_.size()) said += " " + std::string(texts::kClosColourDone);
  return joined + said;
}

std::string ClosBoard::Check() const {
  const std::uint32_t count = PacketsOf(drawn_);
  const auto m = static_cast<std::uint32_t>(Shape().Middle);
  const auto n = static_cast<std::uint32_t>(Shape().PerSwitch);
  // The bound is 2n - 1 middle switches: for n = 3 that is 5, so 5 or more never block, while
  // fewer may need calls to be moved.
  if (Shape().StrictlyNonBlocking()) {
    return Fill(texts::kClosStrictCheck, {N(count), N(m), N(2 * n - 1)});
  }
  return Fill(texts::kClosRearrangeableCheck, {N(count), N(n), N(m), N(2 * n - 1)});
}

void ClosBoard::Clear() {
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) calls_.Release(input);
  Follow();
  chosen_.reset();
  blocked_.reset();
}

// Writes the middle switches from 0, unlike the sentences. "1,-,0" puts input 0 through middle 1,
// leaves input 1 idle and puts input 2 through middle 0.
std::string ClosBoard::SettingText() const {
  std::string text;
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    if (!text.empty()) text += ',';
    text += calls_.Connected(input) ? N(calls_.MiddleOf(input)) : "-";
  }
  return text;
}

// Reads what SettingText writes, for the calls already drawn: the text holds routes but no
// outputs. Every check comes before the first Release, so a refused text leaves the board
// untouched.
bool ClosBoard::ReadSetting(std::string_view text) {
  // Each input's middle switch for the calls drawn, every link used once.
  std::vector<std::uint32_t> middles;
  std::size_t at = 0;
  // The <= gives the text after a trailing comma a turn as an empty item; without a further comma,
  // at ends one past the size and the loop stops.
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view item = text.substr(at, comma - at);
    if (item == "-") {
      middles.push_back(load::kClosUnused);
    } else {
      const auto value = ReadWhole(item);
      // The range is checked before the narrowing cast, so a large number cannot wrap round to a
      // valid switch.
      if (!value || *value >= static_cast<std::uint64_t>(Shape().Middle)) return false;
      middles.push_back(static_cast<std::uint32_t>(*value));
    }
    at = comma + 1;
  }
  if (middles.size() != drawn_.size()) return false;
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    // A drawn call must have a middle switch and an idle input must have none.
    if ((drawn_[input] == kNoPacket) != (middles[input] == load::kClosUnused)) return false;
  }
  if (!load::ClosRoutingHolds(Shape(), drawn_, middles)) return false;
  const Permutation calls = drawn_;
  for (std::uint32_t input = 0; input < calls.size(); ++input) calls_.Release(input);
  for (std::uint32_t input = 0; input < calls.size(); ++input) {
    if (calls[input] != kNoPacket) calls_.ConnectThrough(input, calls[input], middles[input]);
  }
  Follow();
  return true;
}

std::optional<std::string> ClosBoard::ShowBlocking() {
  if (Shape().StrictlyNonBlocking()) return std::string(texts::kClosNeverBlocks);
  const auto steps = load::FindBlockingSequence(Shape(), settings_.Seed, kBlockingTries);
  if (!steps) {
    // The board's rule did not block in the calls tried; the bound is tight
    // all the same: the calls take middle switches chosen to block.
    const std::optional<load::ClosBlockedState> state = load::BoundBlockedState(Shape());
    if (!state) return std::string(texts::kClosNeverBlocks);
    // The board is cleared only once there is a state to show, and before blocked_ is set, since
    // Clear resets it.
    Clear();
    std::string told;
    for (const load::ClosChosenCall& call : state->Calls) {
      // ConnectThrough takes the middle switch given; Connect would choose its own and might not
      // reach the blocked state.
      calls_.ConnectThrough(call.Input, call.Output, call.Middle);
      if (!told.empty()) told += ", ";
      told +=
          Fill(texts::kClosCallThrough, {N(call.Input), N(call.Output), MiddleName(call.Middle)});
    }
    Follow();
    blocked_ = {state->Input, state->Output};
    return Fill(texts::kClosBoundState,
                {N(kBlockingTries), N(static_cast<std::uint32_t>(Shape().Middle)),
                 N(static_cast<std::uint32_t>(MostMiddles(Shape().PerSwitch))), told}) +
           " " + BlockedText(state->Input, state->Output);
  }
  Clear();
  std::string told;
  // The last step is the call that blocks, so it is left unplayed and becomes blocked_ below: of 5
  // steps, the first 4 are played.
  for (std::size_t i = 0; i + 1 < steps->size(); ++i) {
    const load::ClosStep& step = (*steps)[i];
    if (!told.empty()) told += ", ";
    if (step.Connect) {
      calls_.Connect(step.Input, step.Output);
      told += Fill(texts::kClosCallStep, {N(step.Input), N(step.Output)});
    } else {
      calls_.Release(step.Input);
      told += Fill(texts::kClosReleaseStep, {N(step.Input)});
    }
  }
  Follow();
  const load::ClosStep& last = steps->back();
  blocked_ = {last.Input, last.Output};
  return Fill(texts::kClosSequence, {told, N(last.Input), N(last.Output)});
}

}  // namespace banyan::lab
