/*
 * Keeps a hand-routing exercise on a network of two-by-two elements: a partial permutation, drawn
 * one connection at a time, and a separate straight-or-crossed setting of the elements. Hand edits
 * change one without the other, and Check compares them. Solve and StepAlgorithm overwrite the
 * setting with a route computed from the drawing, by the looping algorithm on a Beneš network and
 * by address digits on a banyan. StepAlgorithm keeps its list of steps between calls and starts
 * over when the drawing or the setting is no longer what its last call left. HandBoard::Make picks
 * this board or the Clos one from the applied settings.
 */
#include "core/lab/hand_board.h"

#include "core/lab/clos_board.h"

#include <algorithm>

#include "core/fabrics/benes.h"
#include "core/fabrics/wiring.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

// Expects settings already passed through Applied, as the constructor does. Every fabric but Beneš
// is wired as a banyan, so ElementBoard::Applies must admit only fabrics this fits.
load::ElementWiring WiringOf(const LabSettings& settings) {
  if (settings.Fabric == load::FabricKind::Benes)
    return load::ElementWiring::Benes(Ports(settings));
  return load::ElementWiring::Banyan(settings.Wires, settings.Stages);
}

std::string N(std::uint32_t value) {
  return std::to_string(value);
}

}  // namespace

bool HandBoard::Applies(const LabSettings& settings) {
  // Asks the same two questions as Make. A new kind of board has to be added to both, or Applies
  // could promise a board where Make returns null.
  return ElementBoard::Applies(settings) ||
         load::RulesOf(Applied(settings).Fabric).HandBoard == load::Board::Calls;
}

std::unique_ptr<HandBoard> HandBoard::Make(const LabSettings& settings) {
  if (ElementBoard::Applies(settings)) return std::make_unique<ElementBoard>(settings);
  if (load::RulesOf(Applied(settings).Fabric).HandBoard == load::Board::Calls) {
    return std::make_unique<ClosBoard>(settings);
  }
  return nullptr;
}

bool ElementBoard::Applies(const LabSettings& settings) {
  // A board of two-by-two elements: the fabric's own, or its k x k elements
  // where k is 2.
  const LabSettings applied = Applied(settings);
  // The radix counts only where the fabric has k x k elements; elsewhere a leftover radix of 4
  // does not rule the board out.
  return load::RulesOf(applied.Fabric).HandBoard == load::Board::Elements &&
         (!load::HasElements(applied.Fabric) || applied.Radix == 2);
}

// The initialisers depend on the order of the members in the class: wiring_ reads settings_, and
// drawn_ and setting_ read wiring_. Reordering those declarations would read members before they
// are built.
ElementBoard::ElementBoard(const LabSettings& settings)
    : settings_(Applied(settings)),
      wiring_(WiringOf(settings_)),
      drawn_(wiring_.Ports(), kNoPacket),
      setting_(load::StraightSetting(wiring_)) {}

std::vector<HandBoard::Target> ElementBoard::Targets() const {
  std::vector<Target> targets;
  for (std::uint32_t input = 0; input < wiring_.Ports(); ++input) {
    targets.push_back({Target::Kind::Input, 0, input});
  }
  // A stage has half as many elements as there are ports, since an element takes two lines. With 8
  // ports and 3 stages the list holds 8 inputs, 12 elements and 8 outputs.
  for (int stage = 0; stage < wiring_.Stages(); ++stage) {
    for (std::uint32_t element = 0; element < wiring_.Ports() / 2; ++element) {
      targets.push_back({Target::Kind::Element, stage, element});
    }
  }
  for (std::uint32_t output = 0; output < wiring_.Ports(); ++output) {
    targets.push_back({Target::Kind::Output, 0, output});
  }
  return targets;
}

std::string ElementBoard::ElementName(int stage, std::uint32_t element) const {
  return lab::ElementName(static_cast<int>(element) + 1, stage + 1, wiring_.Stages());
}

std::string ElementBoard::Act(const Target& target) {
  switch (target.What) {
    case Target::Kind::Input: {
      const std::uint32_t input = target.Index;
      // A connected input loses its connection but becomes the chosen one, so the next output
      // acted on reconnects it. A chosen input therefore never has a connection of its own.
      if (drawn_[input] != kNoPacket) {
        const std::uint32_t output = drawn_[input];
        drawn_[input] = kNoPacket;
        chosen_ = input;
        return Fill(texts::kBoardDisconnected, {N(input), N(output)});
      }
      if (chosen_ == input) {
        chosen_.reset();
        return Fill(texts::kBoardInputLetGo, {N(input)});
      }
      chosen_ = input;
      return Fill(texts::kBoardInputChosen, {N(input)});
    }
    case Target::Kind::Output: {
      if (!chosen_) return std::string(texts::kBoardNoInputChosen);
      // Frees the output before it is given away: if input 2 holds output 5 and input 0 now takes
      // it, input 2 is left unconnected.
      for (std::uint32_t& output : drawn_) {
        if (output == target.Index) output = kNoPacket;  // one input an output
      }
      drawn_[*chosen_] = target.Index;
      // The text reads *chosen_, so it has to be built before the reset.
      std::string said = Fill(texts::kBoardConnected, {N(*chosen_), N(target.Index)});
      chosen_.reset();
      return said;
    }
    case Target::Kind::Element: {
      std::vector<bool>& stage = setting_[static_cast<std::size_t>(target.Stage)];
      stage[target.Index] = !stage[target.Index];
      return Describe(target);
    }
  }
  return {};
}

std::string ElementBoard::Describe(const Target& target) const {
  switch (target.What) {
    case Target::Kind::Input:
      if (drawn_[target.Index] == kNoPacket) return Fill(texts::kBoardInput, {N(target.Index)});
      // Gives both the output drawn and the one the present setting leads to; they differ while
      // the setting is wrong for this input.
      return Fill(texts::kBoardInputTo,
                  {N(target.Index), N(drawn_[target.Index]), N(Realised()[target.Index])});
    case Target::Kind::Output:
      for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
        if (drawn_[input] == target.Index) {
          return Fill(texts::kBoardOutputFrom, {N(target.Index), N(input)});
        }
      }
      return Fill(texts::kBoardOutput, {N(target.Index)});
    case Target::Kind::Element: {
      const bool crossed = setting_[static_cast<std::size_t>(target.Stage)][target.Index];
      return Fill(crossed ? texts::kBoardCrossed : texts::kBoardStraight,
                  {ElementName(target.Stage, target.Index)});
    }
  }
  return {};
}

void ElementBoard::Draw(const Permutation& permutation) {
  // A permutation of another size is ignored, because drawn_ is indexed by input throughout and
  // must keep one entry for each port.
  if (permutation.size() != drawn_.size()) return;
  drawn_ = permutation;
  chosen_.reset();
}

std::optional<std::string> ElementBoard::Blocked() const {
  if (settings_.Fabric == load::FabricKind::Benes) return std::nullopt;
  const auto conflict = FirstConflict(settings_.Wires, 2, settings_.Stages, drawn_);
  if (!conflict) return std::nullopt;
  const std::uint32_t packets = PacketsOf(drawn_);
  return Fill(texts::kBoardBlocked, {PlacementMessage(conflict, packets, packets, false)});
}

std::string ElementBoard::Solve() {
  if (settings_.Fabric == load::FabricKind::Benes) {
    setting_ = load::RouteBenes(drawn_);
    return std::string(texts::kBoardSolved);
  }
  // A banyan's packets set their elements by their address digits; two
  // packets asking one element for different settings block each other.
  if (std::optional<std::string> blocked = Blocked()) return *blocked;
  const load::DigitWiring wires(settings_.Wires, 2, settings_.Stages);
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    if (drawn_[input] == kNoPacket) continue;
    std::uint32_t port = wires.First(input);
    for (int stage = 1; stage <= settings_.Stages; ++stage) {
      const std::uint32_t digit = wires.Digit(drawn_[input], stage);
      setting_[static_cast<std::size_t>(stage - 1)][port / 2] = (port & 1U) != digit;
      const std::uint32_t out = wires.Output(port, digit);
      port = stage < settings_.Stages ? wires.Next(stage, out) : out;
    }
  }
  return std::string(texts::kBoardSolved);
}

std::vector<ElementBoard::AlgorithmStep> ElementBoard::MakeSteps() const {
  std::vector<AlgorithmStep> steps;
  const auto setting = [&](int stage, std::uint32_t element, bool crossed) {
    return Fill(crossed ? texts::kSettingCrossed : texts::kSettingStraight,
                {ElementName(stage, element)});
  };
  if (settings_.Fabric == load::FabricKind::Benes) {
    std::vector<load::LoopStep> loop;
    // Only the record of the loop is used here; the setting that RouteBenes returns is dropped.
    load::RouteBenes(drawn_, &loop);
    for (const load::LoopStep& step : loop) {
      const std::string packet =
          step.Packet == load::kBenesUnused
              ? Fill(texts::kLoopEmptyInput, {N(step.Destination)})
              : Fill(texts::kLoopPacket, {N(step.Packet), N(step.Destination)});
      std::string sets = setting(step.First, step.InputElement, step.InputCrossed);
      if (step.Last != step.First) {
        sets += ", " + setting(step.Last, step.OutputElement, step.OutputCrossed);
      }
      const std::string_view text =
          step.Why == load::LoopStep::Reason::Start           ? texts::kLoopStart
          : step.Why == load::LoopStep::Reason::InputPartner  ? texts::kLoopInputPartner
          : step.Why == load::LoopStep::Reason::OutputPartner ? texts::kLoopOutputPartner
                                                              : texts::kLoopLast;
      std::string said = Fill(text, {N(static_cast<std::uint32_t>(step.First + 1)),
                                     N(static_cast<std::uint32_t>(step.Last + 1)), packet, sets});
      // The text's first word is the packet's, as a sentence begins.
      steps.push_back({std::move(said),
                       {{step.First, step.InputElement, step.InputCrossed},
                        {step.Last, step.OutputElement, step.OutputCrossed}}});
    }
    return steps;
  }
  // A banyan's packet sets every element on its way by its address digits.
  const load::DigitWiring wires(settings_.Wires, 2, settings_.Stages);
  // Makes one step for each connected input, in input order. The walk has to match the one in
  // Solve, or the steps would teach settings that Solve does not give.
  for (std::uint32_t input = 0; input < drawn_.size(); ++input) {
    if (drawn_[input] == kNoPacket) continue;
    AlgorithmStep step;
    std::string sets;
    std::string digits;
    std::uint32_t port = wires.First(input);
    for (int stage = 1; stage <= settings_.Stages; ++stage) {
      const std::uint32_t digit = wires.Digit(drawn_[input], stage);
      digits += digit != 0 ? '1' : '0';
      const bool crossed = (port & 1U) != digit;
      step.Sets.push_back({stage - 1, port / 2, crossed});
      if (!sets.empty()) sets += ", ";
      sets += setting(stage - 1, port / 2, crossed);
      const std::uint32_t out = wires.Output(port, digit);
      port = stage < settings_.Stages ? wires.Next(stage, out) : out;
    }
    step.Said = Fill(texts::kDigitStep,
                     {Fill(texts::kLoopPacket, {N(input), N(drawn_[input])}), digits, sets});
    steps.push_back(std::move(step));
  }
  return steps;
}

std::string ElementBoard::StepAlgorithm() {
  if (PacketsOf(drawn_) == 0) {
    return std::string(texts::kBoardNothingDrawn);
  }
  if (std::optional<std::string> blocked = Blocked()) return *blocked;
  // Starts again when the drawing changed, when setting_ is not what the last call left, or when
  // all steps were told. On the first call stepsFor_ is empty and so differs from drawn_. Without
  // the last test the index below would run past the end.
  if (stepsFor_ != drawn_ || settingTold_ != setting_ || stepsTold_ >= steps_.size()) {
    steps_ = MakeSteps();
    stepsTold_ = 0;
    stepsFor_ = drawn_;
    setting_ = load::StraightSetting(wiring_);
  }
  const AlgorithmStep& step = steps_[stepsTold_++];
  for (const Set& set : step.Sets) {
    setting_[static_cast<std::size_t>(set.Stage)][set.Element] = set.Crossed;
  }
  // Remembered after the step's own elements are set, so that the next call takes only later
  // changes for a reason to restart.
  settingTold_ = setting_;
  std::string said = step.Said;
  // A sentence begins with a capital: the packet's words start lower-case.
  if (said.rfind("пакет", 0) == 0) said.replace(0, 2, "П");
  if (said.rfind("пустой", 0) == 0) said.replace(0, 2, "П");
  if (stepsTold_ == steps_.size()) said += " " + std::string(texts::kLoopDone);
  return said;
}

void ElementBoard::Clear() {
  std::fill(drawn_.begin(), drawn_.end(), kNoPacket);
  setting_ = load::StraightSetting(wiring_);
  chosen_.reset();
}

std::string ElementBoard::Check() const {
  if (PacketsOf(drawn_) == 0) {
    return std::string(texts::kBoardNothingDrawn);
  }
  const auto fault = load::FirstFault(wiring_, setting_, drawn_);
  if (!fault) return std::string(texts::kBoardRight);
  std::string said = Fill(texts::kBoardFault, {ElementName(fault->Stage, fault->Element),
                                               N(fault->Input), N(drawn_[fault->Input])});
  // Where a packet is first seen astray may stand after where the setting
  // became impossible: a Beneš network's first elements can each be set
  // either way, but not every pattern of them can be completed.
  if (settings_.Fabric == load::FabricKind::Benes) {
    if (const auto impossible = load::FirstImpossible(setting_, drawn_);
        impossible &&
        (impossible->Stage != fault->Stage || impossible->Element != fault->Element)) {
      said += " " + Fill(texts::kBoardImpossibleAfter,
                         {ElementName(impossible->Stage, impossible->Element)});
    }
  }
  return said;
}

std::string ElementBoard::SettingText() const {
  std::string text;
  // ReadSetting relies on this same order. With 8 ports and 3 stages, character 5 is element 1 of
  // stage 1, all counted from 0.
  for (const std::vector<bool>& stage : setting_) {
    for (const bool crossed : stage) text += crossed ? '1' : '0';
  }
  return text;
}

bool ElementBoard::ReadSetting(std::string_view text) {
  const std::size_t elements = setting_.size() * (wiring_.Ports() / 2);
  // Length and characters are tested before anything is written, which is what leaves the setting
  // untouched on failure.
  if (text.size() != elements || text.find_first_not_of("01") != std::string_view::npos) {
    return false;
  }
  std::size_t at = 0;
  for (std::vector<bool>& stage : setting_) {
    // Iterating a vector<bool> yields temporary proxies, which auto& cannot bind to; writing
    // through the proxy changes the stored bit.
    for (auto&& crossed : stage) crossed = text[at++] == '1';
  }
  return true;
}

}  // namespace banyan::lab
