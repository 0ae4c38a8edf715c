/*
 * Draws a board routed by hand and finds which part of it a point falls on. BoardPicture chooses
 * the drawing by the board's dynamic type, adds the port numbers and then the frames for the
 * chosen input and the keyboard's focus. While drawing it appends the areas that can be pointed at
 * to the caller's list, and BoardTargetAt searches that list later. The list therefore belongs to
 * the layout it was made with and has to be rebuilt when the layout changes.
 */
#include "core/pictures/board_picture.h"

#include <algorithm>
#include <cmath>

#include "core/fabrics/benes.h"
#include "core/lab/clos_board.h"
#include "core/lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

using draw::kBlack;
using draw::kWhite;

// A network of two-by-two elements as the hand set it.
void DrawElements(draw::Picture& picture, const ElementBoard& board, const NetworkLayout& layout,
                  std::vector<BoardSpot>* spots) {
  const std::uint32_t ports = board.Wiring().Ports();
  const double pitch = layout.Pitch();
  const Permutation& drawn = board.Drawn();
  // The colour follows the output the packet was drawn to, not the one it reaches, so a misled
  // packet stays recognisable. Returning nullopt for an input without a packet makes
  // AddElementNetwork draw no path for it.
  AddElementNetwork(picture, layout, board.Wiring(), board.Setting(), layout.InputX(),
                    [&](std::uint32_t input) -> std::optional<draw::Color> {
                      if (drawn[input] == kNoPacket) return std::nullopt;
                      return DestinationColor(drawn[input], ports);
                    });
  // Stages count from 0 here, while the layout counts columns that may begin with something other
  // than elements; the sum turns one into the other.
  const auto box = [&](int stage, std::uint32_t element) {
    return layout.Box(layout.FirstElementColumn() + stage, element);
  };
  const auto y = [&](std::uint32_t port) { return layout.PortY(port); };
  if (spots != nullptr) {
    // Elements go into the list before the inputs and outputs that BoardPicture adds, so they win
    // in BoardTargetAt if areas touch.
    for (int stage = 0; stage < board.Wiring().Stages(); ++stage) {
      for (std::uint32_t element = 0; element < ports / 2; ++element) {
        spots->push_back({box(stage, element), {HandBoard::Target::Kind::Element, stage, element}});
      }
    }
  }
  // A packet that arrives elsewhere than its output: a cross where it does.
  const std::vector<std::uint32_t> realised = board.Realised();
  // With input 0 drawn to output 3 and led by the setting to output 2, the cross stands at output
  // 2, just left of the output line.
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (drawn[input] == kNoPacket || realised[input] == drawn[input]) continue;
    const double mark = std::clamp(pitch * 0.45, 3.0, 14.0);
    AddLossCross(picture, {layout.OutputX() - mark - 2, y(realised[input]) - mark / 2, mark, mark});
  }
  // In a banyan, where the packets going by their address digits would
  // meet, all at once: a red frame at the element output two of them want.
  if (board.Settings().Fabric == load::FabricKind::Banyan) {
    const load::DigitWiring wires(board.Settings().Wires, 2, board.Settings().Stages);
    const double mark = std::clamp(pitch * 0.5, 4.0, 16.0);
    // The meetings come from the drawn permutation and the wiring alone, so setting an element by
    // hand does not move these frames.
    for (const load::Meeting& meeting : load::AllMeetings(wires, drawn)) {
      // A meeting's stage counts from 1 and its port numbers lines, two to an element: stage 2,
      // port 5 is box(1, 2).
      const draw::Box b = box(meeting.Stage - 1, meeting.Port / 2);
      picture.Add(draw::StrokeBox{{Right(b) - mark / 2, y(meeting.Port) - mark / 2, mark, mark},
                                  kDropRed,
                                  2.0,
                                  false,
                                  kWhite});
    }
  }
}

// A Clos network's calls: each on its middle switch, a call drawn and not
// yet routed dotted across, a blocked one dotted with a cross at its
// output.
void DrawCalls(draw::Picture& picture, const ClosBoard& board, const NetworkLayout& layout) {
  const std::uint32_t ports = layout.Ports();
  const load::ClosConnections& calls = board.Connections();
  // Unconnected inputs keep these markers, which AddClosNetwork reads as idle. They must be its
  // own markers, not the kNoPacket that the board's drawn permutation uses.
  std::vector<std::uint32_t> destination(ports, load::kBenesUnused);
  std::vector<std::uint32_t> middle(ports, load::kClosUnused);
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (!calls.Connected(input)) continue;
    destination[input] = calls.OutputOf(input);
    middle[input] = calls.MiddleOf(input);
  }
  const auto colour = [&](std::uint32_t input) {
    return destination[input] == load::kBenesUnused ? kBlack
                                                    : DestinationColor(destination[input], ports);
  };
  AddClosNetwork(picture, layout, board.Shape(), layout.InputX(), destination, middle, colour);
  // The same width as AddClosNetwork gives a busy line, so a call does not change thickness where
  // it leaves its output switch.
  const double busy = std::clamp(layout.Pitch() * 0.22, 2.0, 4.0);
  const auto n = static_cast<std::uint32_t>(board.Shape().PerSwitch);
  std::vector<std::uint32_t> into(ports, kNoPacket);  // each output's call
  // AddClosNetwork stops at the right side of the output switches, so the last wires are drawn
  // here. They go by output, which needs the calls turned round: destination[2] = 5 becomes
  // into[5] = 2.
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (destination[input] != load::kBenesUnused) into[destination[input]] = input;
  }
  for (std::uint32_t output = 0; output < ports; ++output) {
    const bool used = into[output] != kNoPacket;
    picture.Add(draw::Line{{Right(layout.Box(4, output / n)), layout.PortY(output)},
                           {layout.OutputX(), layout.PortY(output)},
                           used ? colour(into[output]) : kBlack,
                           used ? busy : 1.0,
                           draw::Dash::Solid,
                           draw::LineFit::Crisp});
  }
  const auto dotted = [&](std::uint32_t input, std::uint32_t output) {
    picture.Add(draw::Line{{layout.InputX(), layout.PortY(input)},
                           {layout.OutputX(), layout.PortY(output)},
                           DestinationColor(output, ports),
                           1.5,
                           draw::Dash::Dotted,
                           draw::LineFit::Smooth});
  };
  // A call that is connected already has its route in the network; only those drawn and still
  // without a middle switch get the dotted line.
  for (std::uint32_t input = 0; input < ports; ++input) {
    if (board.Drawn()[input] != kNoPacket && !calls.Connected(input)) {
      dotted(input, board.Drawn()[input]);
    }
  }
  if (const auto& blocked = board.Blocked()) {
    dotted(blocked->first, blocked->second);
    const double mark = std::clamp(layout.Pitch() * 0.45, 3.0, 14.0);
    AddLossCross(picture, {layout.OutputX() - mark - 2, layout.PortY(blocked->second) - mark / 2,
                           mark, mark});
  }
}

}  // namespace

// Without `spots` the picture is the same and nothing is recorded. A board that is neither of the
// two known kinds gets only its port numbers, lanes and frames.
draw::Picture BoardPicture(const HandBoard& board, const NetworkLayout& layout,
                           std::optional<std::size_t> focus, std::vector<BoardSpot>* spots) {
  draw::Picture picture;
  const std::uint32_t ports = layout.Ports();
  const double pitch = layout.Pitch();
  const auto y = [&](std::uint32_t port) { return layout.PortY(port); };
  if (const auto* elements = dynamic_cast<const ElementBoard*>(&board)) {
    DrawElements(picture, *elements, layout, spots);
  } else if (const auto* clos = dynamic_cast<const ClosBoard*>(&board)) {
    DrawCalls(picture, *clos, layout);
  }
  AddPortNumbers(
      picture, layout, [&](std::uint32_t output) { return DestinationColor(output, ports); },
      nullptr);
  // The inputs and outputs to point at: their lanes in the number columns.
  const draw::Box inputs = layout.Numbers(true);
  const draw::Box outputs = layout.Numbers(false);
  // A lane is one pitch high and centred on its port, so neighbouring lanes meet without a gap and
  // a point between two ports still finds one.
  const auto lane = [&](const draw::Box& numbers, std::uint32_t port) {
    return draw::Box{numbers.X, y(port) - pitch / 2, numbers.W, pitch};
  };
  for (std::uint32_t port = 0; port < ports; ++port) {
    if (spots != nullptr) {
      spots->push_back({lane(inputs, port), {HandBoard::Target::Kind::Input, 0, port}});
      spots->push_back({lane(outputs, port), {HandBoard::Target::Kind::Output, 0, port}});
    }
  }
  if (board.Chosen()) {
    picture.Add(draw::StrokeBox{lane(inputs, *board.Chosen()), kChosenFrame, 2.0, false, kWhite});
  }
  if (focus) {
    const std::vector<HandBoard::Target> targets = board.Targets();
    // The focus is a place in a list made afresh from the board, so one that lies past its end
    // draws no frame.
    if (*focus < targets.size()) {
      const HandBoard::Target& target = targets[*focus];
      // These areas must stay the same as those put into `spots`, or the keyboard and the pointer
      // would show different places for one target.
      const draw::Box area =
          target.What == HandBoard::Target::Kind::Element
              ? layout.Box(layout.FirstElementColumn() + target.Stage, target.Index)
          : target.What == HandBoard::Target::Kind::Input ? lane(inputs, target.Index)
                                                          : lane(outputs, target.Index);
      // Two pixels wider on each side, so that on a chosen input the focus frame goes round the
      // chosen frame instead of over it.
      picture.Add(draw::StrokeBox{
          {area.X - 2, area.Y - 2, area.W + 4, area.H + 4}, kFocusFrame, 2.0, false, kWhite});
    }
  }
  return picture;
}

// Takes the first area that holds the point, edges included. On the edge shared by the lanes of
// inputs 0 and 1 the answer is input 0, which was added first. A point outside the areas gives
// nullopt.
std::optional<HandBoard::Target> BoardTargetAt(const std::vector<BoardSpot>& spots,
                                               draw::Point point) {
  for (const BoardSpot& spot : spots) {
    const draw::Box& a = spot.Area;
    if (point.X >= a.X && point.X <= a.X + a.W && point.Y >= a.Y && point.Y <= a.Y + a.H) {
      return spot.Target;
    }
  }
  return std::nullopt;
}

}  // namespace banyan::lab
