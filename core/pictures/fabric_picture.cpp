/*
 * Draws a switch fabric as it stands after a cycle: the packets waiting in its queues, the ways
 * taken in the last cycle and the ways the waiting packets ask for next. FabricPicture picks a
 * drawing function by the fabric's dynamic type, and that function works through one Painter,
 * which gathers the picture and the spots where packets can be pointed at. Wires between columns
 * are mostly added before the boxes, and queues, crossings and names after the box they belong to.
 * The Clos and element networks are drawn by free functions that take plain vectors, settings and
 * colour callbacks, so a board without a running fabric can use them too.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/fabrics/batcher_banyan.h"
#include "core/fabrics/crossbar.h"
#include "core/fabrics/delta_network.h"
#include "core/fabrics/element_wiring.h"
#include "core/fabrics/rearrangeable.h"
#include "core/fabrics/voq_crossbar.h"
#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "core/pictures/network_picture.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

using draw::kBlack;
using draw::kWhite;

// What the picture reads of a fabric: the packets queued at each input of a
// column's boxes, oldest first.
struct Queue {
  std::uint32_t Capacity = 1;
  std::uint32_t Count = 0;
  // Borrowed from the fabric, not owned. At() follows it without a check, so it may be called only
  // on a Queue made by QueueOf and for places below Count.
  const load::Fifos* Fifos = nullptr;
  std::uint32_t Slot = 0;
  load::Cell At(std::uint32_t i) const { return Fifos->At(Slot, i); }
};

// Gathers one picture and holds the sizes its marks and lines share. It keeps references to the
// layout and the colours, so both must outlive it, and it writes to the caller's spots only when
// given a list.
class Painter {
 public:
  Painter(const NetworkLayout& layout, const PacketColours& colours, std::vector<PacketSpot>* spots)
      : layout_(layout),
        colours_(colours),
        spots_(spots),
        pitch_(layout.Pitch()),
        busyWidth_(std::clamp(pitch_ * 0.22, 2.0, 4.0)),
        mark_(std::clamp(pitch_ * 0.45, 3.0, 14.0)) {}

  // Moves the picture out, so this has to be the last call on a painter.
  draw::Picture Done() { return std::move(picture_); }

  // Packet 0 stands for an empty wire, drawn thin and black. The column is handed on to the colour
  // lookup and does not affect the position. The exact comparison of heights is sound because a
  // level wire takes both from PortY of the same port.
  void Wire(load::Cell packet, int column, draw::Point from, draw::Point to) {
    const draw::LineFit fit = from.Y == to.Y ? draw::LineFit::Crisp : draw::LineFit::Smooth;
    if (packet == 0) {
      picture_.Add(draw::Line{from, to, kBlack, 1.0, draw::Dash::Solid, fit});
    } else {
      picture_.Add(
          draw::Line{from, to, Colour(packet, column), busyWidth_, draw::Dash::Solid, fit});
    }
  }

  void Box(int column, std::uint32_t row) {
    picture_.Add(draw::StrokeBox{layout_.Box(column, row), kBlack, 1.0, true, kWhite});
  }

  // An input's queue inside its box, from the box's left edge: one cell a
  // packet it can hold, the head at the right, next to where it leaves;
  // where its cells would not fit, a bar filled as far as it is full, with
  // the head's cell at its end. Returns where the queue ends.
  double InputQueue(const draw::Box& box, int column, std::uint32_t port, const Queue& queue,
                    bool lost, bool waited) {
    const double y = layout_.PortY(port);
    double cell = mark_;
    // The queue gets three marks' width or 45% of the box, whichever is more, but leaves at least
    // 4 pixels of the box. With a mark of 10 in a box 60 wide that is max(30, 27) = 30.
    const double room = std::min(std::max(3 * cell, box.W * 0.45), box.W - 4);
    // Cells as large as the marks where they fit, smaller ones down to five
    // pixels, and a bar beyond that.
    bool cells = queue.Capacity > 1 && queue.Capacity * (cell + 1) <= room;
    // Each cell needs one pixel more for the gap. In a room of 30 with marks of 10, two cells take
    // 22 and fit; three would take 33, so they shrink to 30 / 3 - 1 = 9; five shrink to exactly 5;
    // six would be 4 wide, so a bar is drawn.
    if (queue.Capacity > 1 && !cells && room / queue.Capacity - 1 >= 5) {
      cell = room / queue.Capacity - 1;
      cells = true;
    }
    // The last cell has no gap after it, hence the 1 taken off: three cells of 9 are 29 wide.
    const double width = queue.Capacity == 1 ? cell
                         : cells             ? queue.Capacity * (cell + 1) - 1
                                             : room;
    // The head's place depends on the capacity and not on the count, so queues of equal capacity
    // in one box end at the same x, empty or full.
    const draw::Box head{box.X + 1.5 + width - cell, y - cell / 2, cell, cell};
    if (queue.Capacity == 1) {
      // A queue for a single packet shows nothing while empty; the longer ones draw their empty
      // slots.
      if (queue.Count > 0) Packet(head, queue.At(0), column, port, 0);
    } else if (cells) {
      for (std::uint32_t i = 0; i < queue.Capacity; ++i) {
        // Place 0 is the head at the right, and the later packets step leftwards from it.
        const draw::Box spot{head.X - i * (cell + 1), head.Y, cell, cell};
        if (i < queue.Count) {
          Packet(spot, queue.At(i), column, port, i);
        } else {
          picture_.Add(draw::StrokeBox{spot, kEmptySlot, 1.0, false, kWhite});
        }
      }
    } else {
      const draw::Box bar{box.X + 1.5, head.Y, room, cell};
      // The product is taken in floating point before the division, so no fraction is lost: 12
      // packets of 16 in a room of 40 fill 30 pixels, measured from the right end.
      const double full = room * queue.Count / queue.Capacity;
      picture_.Add(draw::FillBox{{Right(bar) - full, bar.Y, full, bar.H}, kQueueFill});
      picture_.Add(draw::StrokeBox{bar, kEmptySlot, 1.0, false, kWhite});
      // In a bar only the head gets a spot, so the packets behind it cannot be pointed at.
      if (queue.Count > 0) Packet(head, queue.At(0), column, port, 0);
    }
    // A loss is marked even if the queue is empty now, but the frame for waiting needs a packet
    // still there to go round.
    if (lost) AddLossCross(picture_, head);
    if (waited && queue.Count > 0) AddWaitFrame(picture_, head);
    // Two pixels clear of the head, where the callers start the request and crossing lines.
    return Right(head) + 2;
  }

  // The route the packet at the head of an input asks for, to the output of
  // its box it wants: a conflict shows as two lines meeting.
  void Request(double fromX, std::uint32_t fromPort, double toX, std::uint32_t toPort) {
    picture_.Add(draw::Line{{fromX, layout_.PortY(fromPort)},
                            {toX, layout_.PortY(toPort)},
                            kBlack,
                            1.0,
                            draw::Dash::Dotted,
                            fromPort == toPort ? draw::LineFit::Crisp : draw::LineFit::Smooth});
  }

  // A packet's crossing of a box in the last cycle, in its colour.
  void Crossing(load::Cell packet, int column, double fromX, std::uint32_t fromPort, double toX,
                std::uint32_t toPort) {
    // Works through Wire, so a packet of 0 would come out as a thin black line; the callers test
    // that something crossed first.
    Wire(packet, column, {fromX, layout_.PortY(fromPort)}, {toX, layout_.PortY(toPort)});
  }

  // A packet's mark, where pointing at it finds it.
  void Packet(const draw::Box& spot, load::Cell packet, int column, std::uint32_t port,
              std::uint32_t place) {
    // The mark and its spot share one box, which keeps what is seen and what is pointed at
    // together. The place is the packet's position in its queue, 0 for the head.
    picture_.Add(draw::FillBox{spot, Colour(packet, column)});
    if (spots_ != nullptr) spots_->push_back({spot, packet, column, port, place});
  }

  // Names an element to the right of its queues, or above them if that is too narrow. `row` counts
  // from 1, and `stage` is the layout's column, not the network's stage. `freeFrom` is the x where
  // the queues end.
  void Label(const draw::Box& box, double freeFrom, int row, int stage) {
    const draw::Font font{layout_.FontPixels(), false};
    // A box under 24 pixels high gets no name: at a pitch of 10, an element of two ports is only
    // 20 high.
    if (pitch_ * layout_.BoxPorts(stage) < 24) return;
    const draw::Box area{freeFrom, box.Y, Right(box) - freeFrom - 1, box.H};
    // Turns the column into a stage counted from 1: if elements begin in column 2, column 3 is
    // stage 2.
    const std::string name = ElementLabel(row, stage - layout_.FirstElementColumn() + 1);
    const auto characters = static_cast<double>(name.size() - 2);  // "КЭ" is 4 bytes, 2 letters
    // A letter is taken as 0.62 of the font's size wide, so five letters in 31 pixels allow a size
    // of 10. If the queues reach past the box's edge the width is negative, the size too, and the
    // strip above is tried.
    double fits = std::min(font.Pixels, area.W / (0.62 * characters));
    draw::Point at{area.X + area.W / 2, box.Y + 2 + fits / 2};
    if (fits < kSmallestLabelPixels) {
      // Queues that take the box's width leave its top strip, above the
      // first port's cells: the name goes there, across the whole box.
      const double strip =
          layout_.PortY(static_cast<std::uint32_t>(row - 1) * layout_.BoxPorts(stage)) - mark_ / 2 -
          box.Y - 2;
      // The strip ends where the cells of the box's first port begin. A tenth of its height is
      // left free, so a strip of 10 pixels takes a font of at most 9.
      fits = std::min({font.Pixels, strip * 0.9, (box.W - 2) / (0.62 * characters)});
      at = {box.X + box.W / 2, box.Y + 1 + strip / 2};
    }
    // Neither place has room for a readable name, so the element stays unnamed.
    if (fits < kSmallestLabelPixels) return;
    picture_.Add(draw::Text{at, name, draw::HorizontalAnchor::Centre, draw::VerticalAnchor::Middle,
                            draw::Font{std::floor(fits), false}, kBlack,
                            draw::TextGround::Cleared});
  }

  // For headings and texts that the painter has no method for; they go into the same picture in
  // the order they are added.
  draw::Picture& Picture() { return picture_; }
  draw::Color Colour(load::Cell packet, int column) const { return colours_.Of(packet, column); }
  double Mark() const { return mark_; }

 private:
  const NetworkLayout& layout_;
  const PacketColours& colours_;
  std::vector<PacketSpot>* spots_;
  // Must stay declared before busyWidth_ and mark_: members are initialised in the order of
  // declaration, and both are computed from it.
  double pitch_;
  double busyWidth_;
  double mark_;
  draw::Picture picture_;
};

// Takes the count now but keeps a pointer to the queues, so the result should be used at once,
// before the fabric moves on.
Queue QueueOf(const load::Fifos& fifos, std::uint32_t slot) {
  return {fifos.Capacity(), fifos.Count(slot), &fifos, slot};
}

// Shows two moments together: the wires carry what crossed them in the last cycle, while the
// queues and dotted requests show what waits for the next. Lines are numbered across a whole
// column, so line `port` belongs to element port / k.
void DrawNetwork(Painter& p, const LabSession& session, const NetworkLayout& layout,
                 const load::DeltaNetwork& network) {
  const load::DigitWiring& wires = network.Wires();
  const int stages = wires.Stages();
  const auto k = static_cast<std::uint32_t>(wires.Radix());
  const std::uint32_t ports = layout.Ports();
  for (std::uint32_t input = 0; input < ports; ++input) {
    const std::uint32_t port = wires.First(input);
    // The wires from the inputs are drawn empty, whatever arrived; an arrival is seen in the first
    // stage's queue.
    p.Wire(0, 1, {layout.InputX(), layout.PortY(input)},
           {layout.Box(1, port / k).X, layout.PortY(port)});
  }
  for (int stage = 1; stage <= stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const draw::Box from = layout.Box(stage, port / k);
      if (stage < stages) {
        const std::uint32_t next = wires.Next(stage, port);
        // A crossing is looked up by where it arrives, the next column and the line there, not by
        // the output it left. After the last stage that column is the network's outputs.
        p.Wire(session.CrossedOnto(stage + 1, next), stage + 1, {Right(from), layout.PortY(port)},
               {layout.Box(stage + 1, next / k).X, layout.PortY(next)});
      } else {
        p.Wire(session.CrossedOnto(stage + 1, port), stage + 1, {Right(from), layout.PortY(port)},
               {layout.OutputX(), layout.PortY(port)});
      }
    }
  }
  for (int stage = 1; stage <= stages; ++stage) {
    // The network counts its levels from 0, the layout and the digits count stages from 1.
    const load::Fifos& level = network.Level(stage - 1);
    for (std::uint32_t element = 0; element < ports / k; ++element) {
      p.Box(stage, element);
      const draw::Box box = layout.Box(stage, element);
      // Pushed right by the longest queue of the element, so the name clears them all.
      double labelFrom = box.X;
      for (std::uint32_t port = element * k; port < (element + 1) * k; ++port) {
        const double end = p.InputQueue(box, stage, port, QueueOf(level, port),
                                        session.LostAt(stage, port), session.WaitedAt(stage, port));
        labelFrom = std::max(labelFrom, end);
        // An empty queue asks for nothing, and its front must not be read.
        if (level.Count(port) == 0) continue;
        const std::uint32_t digit = wires.Digit(load::Destination(level.Front(port)), stage);
        p.Request(end, port, Right(box) - 1, element * k + digit);
      }
      p.Label(box, labelFrom, static_cast<int>(element) + 1, stage);
    }
  }
  for (int stage = 1; stage <= stages; ++stage) {
    AddColumnHeader(p.Picture(), layout, stage, std::string(texts::kStageWord),
                    std::to_string(stage));
  }
}

// One box for the whole crossbar, with its packets waiting either at the inputs or at the outputs.
// Column 1 is the box and column 2 the outputs, in the colours and the spots alike.
void DrawCrossbar(Painter& p, const LabSession& session, const NetworkLayout& layout,
                  const load::Crossbar& crossbar) {
  const std::uint32_t ports = layout.Ports();
  const draw::Box box = layout.Box(1, 0);
  const bool outputQueues = crossbar.QueuesAt() == load::Crossbar::Queues::Output;
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    p.Wire(0, 1, {layout.InputX(), y}, {box.X, y});
    p.Wire(crossbar.Output(port), 2, {Right(box), y}, {layout.OutputX(), y});
  }
  p.Box(1, 0);
  const double outputsAt = Right(box) - 1;
  // The longest of the input queues sets one common x, so that the crossings and requests start in
  // line.
  double queuesEnd = box.X + 2;
  if (!outputQueues) {
    const load::Fifos& inputs = crossbar.InputQueues();
    for (std::uint32_t port = 0; port < ports; ++port) {
      queuesEnd =
          std::max(queuesEnd, p.InputQueue(box, 1, port, QueueOf(inputs, port),
                                           session.LostAt(1, port), session.WaitedAt(1, port)));
    }
    for (std::uint32_t output = 0; output < ports; ++output) {
      // Indexed by output, this gives the input the packet came from, or kNoPacket if the output
      // received none in the last cycle.
      const std::uint32_t from = session.CrossedFrom()[output];
      if (from != kNoPacket) {
        p.Crossing(crossbar.Output(output), 2, queuesEnd, from, outputsAt, output);
      }
    }
    for (std::uint32_t port = 0; port < ports; ++port) {
      if (inputs.Count(port) == 0) continue;
      // Only the head of an input's queue can ask, so a packet behind it shows no request even if
      // its own output is free.
      p.Request(queuesEnd, port, outputsAt, load::Destination(inputs.Front(port)));
    }
  } else {
    // Each output's queue at the box's right edge, its head next to the
    // output: as many cells as fit, and the count where more wait.
    const double cell = p.Mark();
    const double room = box.W * 0.6;
    // With a room of 60 and cells of 9, six fit. At least one is drawn however narrow the box is,
    // so a waiting packet stays visible.
    const auto fit = static_cast<std::uint32_t>(std::max(1.0, std::floor(room / (cell + 1))));
    for (std::uint32_t output = 0; output < ports; ++output) {
      const load::GrowingFifo& queue = crossbar.OutputQueue(output);
      const double y = layout.PortY(output);
      // The minimum is taken in std::size_t before narrowing, since this queue grows and its
      // length has no bound here.
      const auto shown = static_cast<std::uint32_t>(std::min<std::size_t>(queue.Count(), fit));
      for (std::uint32_t i = 0; i < shown; ++i) {
        const draw::Box spot{Right(box) - 1.5 - (i + 1) * (cell + 1), y - cell / 2, cell, cell};
        p.Packet(spot, queue.At(i), 2, output, i);
      }
      // Nine packets where six fit show six cells and "+3" to the left of them.
      if (queue.Count() > fit) {
        p.Picture().Add(draw::Text{{Right(box) - 2.5 - fit * (cell + 1), y},
                                   "+" + std::to_string(queue.Count() - fit),
                                   draw::HorizontalAnchor::Right,
                                   draw::VerticalAnchor::Middle,
                                   draw::Font{std::max(7.0, cell), false},
                                   kBlack,
                                   draw::TextGround::None});
      }
    }
  }
  AddColumnHeader(p.Picture(), layout, 1, Fill(texts::kCrossbarHeader, {std::to_string(ports)}),
                  "");
}

// The crossbar with virtual output queues: one box, and at each input a
// cell for each output's queue, in that output's colour while it holds
// packets (their count beside where more than one), an empty slot when it
// holds none; where N cells do not fit, a bar for how full the input's
// queues are. The last cycle's matching crosses the box in its packets'
// colours.
void DrawVoq(Painter& p, const LabSession& session, const NetworkLayout& layout,
             const load::VoqCrossbar& fabric, const std::optional<int>& phase) {
  const std::uint32_t ports = layout.Ports();
  const draw::Box box = layout.Box(1, 0);
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    p.Wire(0, 1, {layout.InputX(), y}, {box.X, y});
    // The packet is looked up in column 2, by the output line it arrived on; an output that
    // received none gives an empty wire.
    p.Wire(session.CrossedOnto(2, port), 2, {Right(box), y}, {layout.OutputX(), y});
  }
  p.Box(1, 0);
  const double room = box.W * 0.55;
  // The cells share 55% of the box, less a pixel each for the gap. In a box 100 wide, 8 ports give
  // cells of 5.875; 16 ports give about 2.4, under the limit of 3, so each input gets a bar
  // instead.
  const double cell = std::min(p.Mark(), room / ports - 1);
  const bool cells = cell >= 3;
  double queuesEnd = box.X + 2;
  for (std::uint32_t input = 0; input < ports; ++input) {
    const double y = layout.PortY(input);
    if (!cells) {
      std::uint32_t held = 0;
      for (std::uint32_t output = 0; output < ports; ++output) {
        held += fabric.QueueLength(input, output);
      }
      // What the input's queues hold together: ports times the capacity of one. Doing it in double
      // keeps both this product and the share below from integer arithmetic.
      const double capacity = static_cast<double>(ports) * fabric.Queues().Capacity();
      const draw::Box bar{box.X + 1.5, y - p.Mark() / 2, room, p.Mark()};
      const double full = bar.W * std::min(1.0, held / capacity);
      p.Picture().Add(draw::FillBox{{bar.X, bar.Y, full, bar.H}, kQueueFill});
      p.Picture().Add(draw::StrokeBox{bar, kEmptySlot, 1.0, false, kWhite});
      queuesEnd = std::max(queuesEnd, Right(bar) + 2);
      continue;
    }
    for (std::uint32_t output = 0; output < ports; ++output) {
      const draw::Box spot{box.X + 1.5 + output * (cell + 1), y - cell / 2, cell, cell};
      // The queues lie input by input: with 8 ports, input 2's queue for output 5 is 2 * 8 + 5 =
      // 21. The crossings of the coming matching use the same sum.
      const std::uint32_t queue = input * ports + output;
      if (fabric.Queues().Count(queue) == 0) {
        p.Picture().Add(draw::StrokeBox{spot, kEmptySlot, 1.0, false, kWhite});
      } else {
        // One cell stands for a whole queue, so only the packet at its head can be pointed at,
        // always as place 0.
        p.Packet(spot, fabric.Queues().Front(queue), 1, input, 0);
      }
      queuesEnd = std::max(queuesEnd, Right(spot) + 2);
    }
  }
  const double outputsAt = Right(box) - 1;
  // The session is asked only when a phase is wanted. Without a phase, or without a matching to
  // come, the picture falls back to the last cycle's crossings.
  const std::optional<LabSession::MatchingPreview> coming =
      phase ? session.ComingMatching() : std::nullopt;
  if (!coming) {
    for (std::uint32_t output = 0; output < ports; ++output) {
      const std::uint32_t from = session.CrossedFrom()[output];
      if (from != kNoPacket) {
        p.Crossing(session.CrossedOnto(2, output), 2, queuesEnd, from, outputsAt, output);
      }
    }
  } else {
    // The coming matching up to the phase shown: the pairs accepted so far
    // as the packets that will cross, then this iteration's requests
    // (dotted) or grants (thin), and the round-robin pointers it starts from.
    const auto iteration = static_cast<std::size_t>(*phase / 3);
    // An iteration takes three phases: requests, grants, accepts. Phase 4 is thus the grants of
    // the second iteration (1, counted from 0), and phase 5 its accepts.
    const int part = *phase % 3;
    for (std::size_t k = 0; k <= iteration && k < coming->Iterations.size(); ++k) {
      // The current iteration's pairs count only once its accepts are shown. At phase 4 the loop
      // draws the pairs of iteration 0 and stops.
      if (k == iteration && part < 2) break;
      const std::vector<std::uint32_t>& accepts = coming->Iterations[k].Accepts;
      for (std::uint32_t input = 0; input < accepts.size(); ++input) {
        const std::uint32_t output = accepts[input];
        if (output == load::VoqScheduler::kNone) continue;
        // These packets have not moved yet, so each is read from the front of its queue and
        // coloured as one in column 1.
        p.Crossing(fabric.Queues().Front(input * ports + output), 1, queuesEnd, input, outputsAt,
                   output);
      }
    }
    // The phase must be below three times the number of iterations, or at() throws. In the third
    // phase nothing more is added here, as the loop above has drawn the accepts.
    const load::VoqScheduler::Iteration& now = coming->Iterations.at(iteration);
    if (part == 0) {
      for (std::uint32_t input = 0; input < now.Requests.size(); ++input) {
        // An input may ask several outputs at once, one for each queue it offers, unlike a
        // crossbar with a single queue at each input.
        for (const std::uint32_t output : now.Requests[input]) {
          p.Request(queuesEnd, input, outputsAt, output);
        }
      }
    } else if (part == 1) {
      for (std::uint32_t output = 0; output < now.Grants.size(); ++output) {
        if (now.Grants[output] == load::VoqScheduler::kNone) continue;
        // Grants are indexed by output and hold the input chosen, so the line runs back from the
        // output's side.
        p.Picture().Add(draw::Line{{outputsAt, layout.PortY(output)},
                                   {queuesEnd, layout.PortY(now.Grants[output])},
                                   kBlack,
                                   1.0,
                                   draw::Dash::Solid,
                                   draw::LineFit::Smooth});
      }
    }
    // Schedulers that keep no round-robin pointers have none to show.
    if (load::SchedulerRowOf(fabric.Schedule().Kind()).Pointers) {
      const draw::Font small{std::min(layout.FontPixels(), 11.0), false};
      for (std::uint32_t port = 0; port < ports; ++port) {
        const double y = layout.PortY(port);
        // `port` is an output for this text and an input for the next: the grant pointers stand at
        // the right edge, the accept pointers beside the queues.
        p.Picture().Add(
            draw::Text{{outputsAt - 2, y},
                       Fill(texts::kGrantPointer, {std::to_string(coming->GrantPointers[port])}),
                       draw::HorizontalAnchor::Right,
                       draw::VerticalAnchor::Bottom,
                       small,
                       kBlack,
                       draw::TextGround::Cleared});
        p.Picture().Add(
            draw::Text{{queuesEnd + 2, y},
                       Fill(texts::kAcceptPointer, {std::to_string(coming->AcceptPointers[port])}),
                       draw::HorizontalAnchor::Left,
                       draw::VerticalAnchor::Bottom,
                       small,
                       kBlack,
                       draw::TextGround::Cleared});
      }
    }
  }
  AddColumnHeader(p.Picture(), layout, 1, Fill(texts::kVoqHeader, {std::to_string(ports)}), "");
}

// The way through the sorter and the banyan is worked out again here from where each packet came
// from and where it now is. The sorter is column 1, so stage s of the banyan is column s + 1 and
// the wires leaving it belong to column s + 2.
void DrawBatcherBanyan(Painter& p, const LabSession& session, const NetworkLayout& layout,
                       const load::BatcherBanyan& fabric) {
  const load::DigitWiring& wires = fabric.Banyan();
  const int stages = wires.Stages();
  const auto k = static_cast<std::uint32_t>(wires.Radix());
  const std::uint32_t ports = layout.Ports();
  const draw::Box sorter = layout.Box(1, 0);
  // The last pass: the packets now at the outputs, sorted and packed onto
  // the banyan's first inputs, and each one's way through it.
  std::vector<load::Cell> onWire((static_cast<std::size_t>(stages) + 1) * ports, 0);
  std::vector<load::Cell> intoStage(ports, 0);  // packed lane -> packet
  // Filled in step with intoStage: the input that the packet in each lane came from.
  std::vector<std::uint32_t> sortedFrom(ports, kNoPacket);
  std::uint32_t lane = 0;
  // Going through the outputs in rising order does the sorter's work: packets for outputs 2, 5 and
  // 7 get lanes 0, 1 and 2. An output without a packet is skipped before the lane is counted, so
  // no gap is left.
  for (std::uint32_t output = 0; output < ports; ++output) {
    const std::uint32_t from = session.CrossedFrom()[output];
    if (from == kNoPacket) continue;
    const load::Cell packet = fabric.Output(output);
    sortedFrom[lane] = from;
    intoStage[lane] = packet;
    std::uint32_t port = wires.First(lane);
    onWire[port] = packet;  // level 0: the banyan's first inputs
    // Follows the packet stage by stage: its digit picks the element's output, then the wiring
    // leads to the next stage's input. After the last stage the wire is already the network's
    // output.
    for (int stage = 1; stage <= stages; ++stage) {
      const std::uint32_t wire = wires.Output(port, wires.Digit(output, stage));
      port = stage < stages ? wires.Next(stage, wire) : wire;
      onWire[static_cast<std::size_t>(stage) * ports + port] = packet;
    }
    ++lane;
  }
  for (std::uint32_t port = 0; port < ports; ++port) {
    const double y = layout.PortY(port);
    p.Wire(0, 1, {layout.InputX(), y}, {sorter.X, y});
    const std::uint32_t first = wires.First(port);
    // Lanes past the last packet hold 0 and come out as empty wires.
    p.Wire(intoStage[port], 2, {Right(sorter), y},
           {layout.Box(2, first / k).X, layout.PortY(first)});
  }
  for (int stage = 1; stage <= stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const draw::Box from = layout.Box(stage + 1, port / k);
      // The levels are filed by the line where a wire arrives, so an output of this stage is first
      // led through the wiring to its entry.
      const load::Cell packet = onWire[static_cast<std::size_t>(stage) * ports +
                                       (stage < stages ? wires.Next(stage, port) : port)];
      if (stage < stages) {
        const std::uint32_t next = wires.Next(stage, port);
        p.Wire(packet, stage + 2, {Right(from), layout.PortY(port)},
               {layout.Box(stage + 2, next / k).X, layout.PortY(next)});
      } else {
        p.Wire(fabric.Output(port), stage + 2, {Right(from), layout.PortY(port)},
               {layout.OutputX(), layout.PortY(port)});
      }
    }
  }
  p.Box(1, 0);
  const load::Fifos& inputs = fabric.Inputs();
  double queuesEnd = sorter.X + 2;
  for (std::uint32_t port = 0; port < ports; ++port) {
    queuesEnd =
        std::max(queuesEnd, p.InputQueue(sorter, 1, port, QueueOf(inputs, port),
                                         session.LostAt(1, port), session.WaitedAt(1, port)));
  }
  // Shows the sorting as one step, from each packet's input to its lane, without the sorter's
  // inner comparisons.
  for (std::uint32_t r = 0; r < lane; ++r) {
    p.Crossing(intoStage[r], 2, queuesEnd, sortedFrom[r], Right(sorter) - 1, r);
  }
  // Inside the banyan's elements, each packet of the pass from the input it
  // came in at to the output its digit names.
  for (int stage = 1; stage <= stages; ++stage) {
    for (std::uint32_t element = 0; element < ports / k; ++element) {
      p.Box(stage + 1, element);
      const draw::Box box = layout.Box(stage + 1, element);
      for (std::uint32_t in = element * k; in < (element + 1) * k; ++in) {
        // Level stage - 1 is what enters this stage, the same entries that the walk above filled.
        const load::Cell packet = onWire[static_cast<std::size_t>(stage - 1) * ports + in];
        if (packet == 0) continue;
        // Must choose the output just as the walk did, or the line inside an element would not
        // meet the wire that leaves it. Both use the stage's digit of the packet's destination.
        const std::uint32_t out = wires.Output(in, wires.Digit(load::Destination(packet), stage));
        p.Crossing(packet, stage + 1, box.X + 1, in, Right(box) - 1, out);
      }
      // No queues stand in these elements, so the name may use the width from the left edge.
      p.Label(box, box.X, static_cast<int>(element) + 1, stage + 1);
    }
  }
  AddColumnHeader(p.Picture(), layout, 1, std::string(texts::kSorterHeader), "");
  for (int stage = 1; stage <= stages; ++stage) {
    AddColumnHeader(p.Picture(), layout, stage + 1, std::string(texts::kStageWord),
                    std::to_string(stage));
  }
}

// The inputs' queues of a rearrangeable network, in the first column: each
// packet that went in the last pass crosses from its queue to the network's
// input it entered at. Returns where the queues end.
void DrawInputQueues(Painter& p, const LabSession& session, const NetworkLayout& layout,
                     const load::RearrangeableNetwork& fabric) {
  const std::uint32_t ports = layout.Ports();
  const draw::Box box = layout.Box(1, 0);
  p.Box(1, 0);
  double queuesEnd = box.X + 2;
  for (std::uint32_t port = 0; port < ports; ++port) {
    p.Wire(0, 1, {layout.InputX(), layout.PortY(port)}, {box.X, layout.PortY(port)});
    queuesEnd =
        std::max(queuesEnd, p.InputQueue(box, 1, port, QueueOf(fabric.Inputs(), port),
                                         session.LostAt(1, port), session.WaitedAt(1, port)));
  }
  for (std::uint32_t input = 0; input < ports; ++input) {
    // Gives the output that the input was routed to in the last pass, or kBenesUnused if none of
    // its packets went.
    const std::uint32_t output = fabric.Routed()[input];
    if (output == load::kBenesUnused) continue;
    // The packet is already at its output and is read there for its colour. The line ends on the
    // input's own row, since the network behind this box starts from that row.
    p.Crossing(fabric.Output(output), 2, queuesEnd, input, Right(box) - 1, input);
  }
  AddColumnHeader(p.Picture(), layout, 1, std::string(texts::kInputsHeader), "");
}

// The Beneš network as wired, each element set as the looping algorithm set
// it for the last pass, behind its inputs' queues.
void DrawBenes(Painter& p, const LabSession& session, const NetworkLayout& layout,
               const load::RearrangeableNetwork& fabric) {
  DrawInputQueues(p, session, layout, fabric);
  // The wiring is built from the port count alone, so the layout must have as many ports as the
  // fabric whose setting is drawn. The wires start at the right side of the queues' box instead of
  // at the inputs.
  AddElementNetwork(p.Picture(), layout, load::ElementWiring::Benes(layout.Ports()),
                    fabric.Setting(), Right(layout.Box(1, 0)),
                    [&](std::uint32_t input) -> std::optional<draw::Color> {
                      const std::uint32_t output = fabric.Routed()[input];
                      // An input that sent nothing in the last pass has no packet to colour, and
                      // nullopt leaves its path out.
                      if (output == load::kBenesUnused) return std::nullopt;
                      return p.Colour(fabric.Output(output), 2);
                    });
}

// A Clos network as the fabric last set it: its inputs' queues, then the
// network with each connection of the last pass on its middle switch.
void DrawClos(Painter& p, const LabSession& session, const NetworkLayout& layout,
              const load::RearrangeableNetwork& fabric) {
  DrawInputQueues(p, session, layout, fabric);
  std::vector<std::uint32_t> middles = fabric.Middles();
  // AddClosNetwork reads an entry for each input, so a list shorter than the ports is filled up
  // with the mark for no middle switch. The copy is there to be resized without touching the
  // fabric.
  middles.resize(layout.Ports(), load::kClosUnused);
  AddClosNetwork(p.Picture(), layout, fabric.Shape(), Right(layout.Box(1, 0)), fabric.Routed(),
                 middles, [&](std::uint32_t input) {
                   const std::uint32_t output = fabric.Routed()[input];
                   // AddClosNetwork asks for a colour even for an idle input, so this has to
                   // answer with one instead of reading an output that does not exist.
                   return output == load::kBenesUnused ? draw::kBlack
                                                       : p.Colour(fabric.Output(output), 3);
                 });
  const auto n = static_cast<std::uint32_t>(fabric.Shape().PerSwitch);
  for (std::uint32_t port = 0; port < layout.Ports(); ++port) {
    // The wires out of the output switches are left to the caller by AddClosNetwork. Here they
    // show the packets now at the outputs, as column 5.
    p.Wire(fabric.Output(port), 5, {Right(layout.Box(4, port / n)), layout.PortY(port)},
           {layout.OutputX(), layout.PortY(port)});
  }
}

}  // namespace

// Builds the picture from the session without changing it. A fabric of a type not listed gets only
// the port columns; a new kind needs its own branch here.
draw::Picture FabricPicture(const LabSession& session, const NetworkLayout& layout,
                            const PictureOptions& options, std::vector<PacketSpot>* spots) {
  // Made before the painter, which keeps a reference to it.
  const PacketColours colours(session, options);
  Painter painter(layout, colours, spots);
  const load::SwitchFabric& fabric = session.Fabric();
  if (const auto* network = dynamic_cast<const load::DeltaNetwork*>(&fabric)) {
    DrawNetwork(painter, session, layout, *network);
  } else if (const auto* crossbar = dynamic_cast<const load::Crossbar*>(&fabric)) {
    DrawCrossbar(painter, session, layout, *crossbar);
  } else if (const auto* batcher = dynamic_cast<const load::BatcherBanyan*>(&fabric)) {
    DrawBatcherBanyan(painter, session, layout, *batcher);
  } else if (const auto* voq = dynamic_cast<const load::VoqCrossbar*>(&fabric)) {
    DrawVoq(painter, session, layout, *voq, options.Phase);
  } else if (const auto* rearrangeable = dynamic_cast<const load::RearrangeableNetwork*>(&fabric)) {
    // One class stands for both rearrangeable networks, so its type alone does not tell which to
    // draw.
    if (rearrangeable->IsClos()) {
      DrawClos(painter, session, layout, *rearrangeable);
    } else {
      DrawBenes(painter, session, layout, *rearrangeable);
    }
  }
  AddPortColumns(painter.Picture(), session, layout, colours);
  return painter.Done();
}

// Draws the three columns of switches at the layout's columns 2 to 4, from `fromX` up to the right
// side of the output switches. `destination` and `middle` are indexed by input and need an entry
// for each port. `colour` is called for idle inputs as well.
void AddClosNetwork(draw::Picture& picture, const NetworkLayout& layout,
                    const load::ClosShape& shape, double fromX,
                    const std::vector<std::uint32_t>& destination,
                    const std::vector<std::uint32_t>& middle,
                    const std::function<draw::Color(std::uint32_t)>& colour) {
  const std::uint32_t ports = layout.Ports();
  const auto n = static_cast<std::uint32_t>(shape.PerSwitch);
  const auto m = static_cast<std::uint32_t>(shape.Middle);
  const auto r = static_cast<std::uint32_t>(shape.Switches);
  const double busy = std::clamp(layout.Pitch() * 0.22, 2.0, 4.0);
  const auto line = [&](draw::Point from, draw::Point to, bool used, draw::Color c) {
    picture.Add(draw::Line{from, to, used ? c : kBlack, used ? busy : 1.0, draw::Dash::Solid,
                           from.Y == to.Y ? draw::LineFit::Crisp : draw::LineFit::Smooth});
  };
  // Where link k of a switch's side meets it, of `count` spread over it.
  const auto along = [](const draw::Box& box, std::uint32_t k, std::uint32_t count) {
    // Links sit at the middle of equal shares of the side: four links on a side of 80 meet it at
    // 10, 30, 50 and 70.
    return box.Y + box.H * (k + 0.5) / count;
  };
  for (std::uint32_t u = 0; u < r; ++u) {
    picture.Add(draw::StrokeBox{layout.Box(2, u), kBlack, 1.0, true, kWhite});
    picture.Add(draw::StrokeBox{layout.Box(4, u), kBlack, 1.0, true, kWhite});
  }
  for (std::uint32_t c = 0; c < m; ++c) {
    picture.Add(draw::StrokeBox{layout.Box(3, c), kBlack, 1.0, true, kWhite});
  }
  // The links, each in the colour of the connection on it.
  std::vector<std::uint32_t> firstLinks(static_cast<std::size_t>(r) * m, kNoPacket);   // [u][c]
  // One entry for each link, holding the input whose connection uses it. A link carries one
  // connection; if two were given, the later input would colour it.
  std::vector<std::uint32_t> secondLinks(static_cast<std::size_t>(m) * r, kNoPacket);  // [c][v]
  for (std::uint32_t input = 0; input < ports; ++input) {
    // An input without a destination or a middle switch keeps a thin wire into its switch. The
    // test against m also keeps the indexes into the link tables in range.
    const bool routed = destination[input] != load::kBenesUnused && middle[input] < m;
    line({fromX, layout.PortY(input)}, {layout.Box(2, input / n).X, layout.PortY(input)}, routed,
         colour(input));
    if (!routed) continue;
    const std::uint32_t c = middle[input];
    const std::uint32_t output = destination[input];
    // With 4 inputs a switch and 3 middle switches, input 6 through middle switch 2 uses entry 1 *
    // 3 + 2 = 5. With 4 output switches, its way on to output 9 uses entry 2 * 4 + 2 = 10.
    firstLinks[(input / n) * m + c] = input;
    secondLinks[c * r + output / n] = input;
    const draw::Box in = layout.Box(2, input / n);
    const draw::Box mid = layout.Box(3, c);
    const draw::Box out = layout.Box(4, output / n);
    // Only the parts inside the three switches are drawn here. The links between them wait for the
    // loop below, which draws each once, busy or idle.
    line({in.X + 1, layout.PortY(input)}, {Right(in) - 1, along(in, c, m)}, true, colour(input));
    line({mid.X + 1, along(mid, input / n, r)}, {Right(mid) - 1, along(mid, output / n, r)}, true,
         colour(input));
    line({out.X + 1, along(out, c, m)}, {Right(out) - 1, layout.PortY(output)}, true,
         colour(input));
  }
  // `u` serves as the input switch for the first link and as the output switch for the second, as
  // both columns have r switches.
  for (std::uint32_t u = 0; u < r; ++u) {
    for (std::uint32_t c = 0; c < m; ++c) {
      const draw::Box in = layout.Box(2, u);
      const draw::Box mid = layout.Box(3, c);
      const draw::Box out = layout.Box(4, u);
      const std::uint32_t first = firstLinks[u * m + c];
      const std::uint32_t second = secondLinks[c * r + u];
      line({Right(in), along(in, c, m)}, {mid.X, along(mid, u, r)}, first != kNoPacket,
           first != kNoPacket ? colour(first) : kBlack);
      line({Right(mid), along(mid, u, r)}, {out.X, along(out, c, m)}, second != kNoPacket,
           second != kNoPacket ? colour(second) : kBlack);
    }
  }
  // The switches' names where they fit, and the columns' headings.
  const auto name = [&](const draw::Box& box, const std::string& text) {
    AddBoxName(picture, layout, box, text);
  };
  for (std::uint32_t u = 0; u < r; ++u) {
    name(layout.Box(2, u), Fill(texts::kClosInputSwitch, {std::to_string(u + 1)}));
    name(layout.Box(4, u), Fill(texts::kClosOutputSwitch, {std::to_string(u + 1)}));
  }
  for (std::uint32_t c = 0; c < m; ++c) {
    name(layout.Box(3, c), Fill(texts::kClosMiddleSwitch, {std::to_string(c + 1)}));
  }
  // Each heading's words, and its switches' size alone where they do not fit.
  const auto header = [&](int column, const std::string& text) {
    // Cuts at the last space, which stays with the words. Without a space, npos + 1 wraps to 0, so
    // the first part is empty and the whole text goes second.
    const std::size_t space = text.rfind(' ');
    AddColumnHeader(picture, layout, column, text.substr(0, space + 1), text.substr(space + 1));
  };
  const std::string nText = std::to_string(n);
  const std::string mText = std::to_string(m);
  header(2, Fill(texts::kClosInputsHeader, {nText, mText}));
  header(3, Fill(texts::kClosMiddleHeader, {std::to_string(r)}));
  header(4, Fill(texts::kClosOutputsHeader, {mText, nText}));
}

void AddBoxName(draw::Picture& picture, const NetworkLayout& layout, const draw::Box& box,
                const std::string& name) {
  // Counts letters, not bytes: in UTF-8 the bytes after a letter's first have the top bits 10 and
  // are passed over. "КЭ1" is 5 bytes and 3 letters.
  const auto letters = static_cast<double>(std::count_if(name.begin(), name.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  // The size is held by the layout's font, the box's width and 40% of its height. Five letters in
  // a box 33 wide and 20 high could be 10 by width, but get 8 by height.
  const double fits = std::min({layout.FontPixels(), (box.W - 2) / (0.62 * letters), box.H * 0.4});
  if (fits < kSmallestLabelPixels) return;
  picture.Add(draw::Text{{box.X + box.W / 2, box.Y + 2 + fits / 2},
                         name,
                         draw::HorizontalAnchor::Centre,
                         draw::VerticalAnchor::Middle,
                         draw::Font{std::floor(fits), false},
                         kBlack,
                         draw::TextGround::Cleared});
}

// Works in two passes: first the whole network as wired and set, in black and grey, then the
// coloured paths over it. `setting` must belong to `wiring`. `colour` decides for each input
// whether its path is shown.
void AddElementNetwork(draw::Picture& picture, const NetworkLayout& layout,
                       const load::ElementWiring& wiring, const load::NetworkSetting& setting,
                       double fromX,
                       const std::function<std::optional<draw::Color>(std::uint32_t)>& colour) {
  const std::uint32_t ports = wiring.Ports();
  const int stages = wiring.Stages();
  const double busy = std::clamp(layout.Pitch() * 0.22, 2.0, 4.0);
  const auto box = [&](int stage, std::uint32_t element) {
    return layout.Box(layout.FirstElementColumn() + stage, element);
  };
  const auto y = [&](std::uint32_t port) { return layout.PortY(port); };
  const auto line = [&](draw::Point from, draw::Point to, draw::Color c, double width) {
    picture.Add(draw::Line{from, to, c, width, draw::Dash::Solid,
                           from.Y == to.Y ? draw::LineFit::Crisp : draw::LineFit::Smooth});
  };
  // The wires: from the inputs into the first stage, between stages, and
  // out of the last; then every element with the ways its setting gives.
  for (std::uint32_t input = 0; input < ports; ++input) {
    const std::uint32_t port = wiring.First(input);
    line({fromX, y(input)}, {box(0, port / 2).X, y(port)}, kBlack, 1);
  }
  for (int stage = 0; stage < stages; ++stage) {
    for (std::uint32_t port = 0; port < ports; ++port) {
      const draw::Point from{Right(box(stage, port / 2)), y(port)};
      if (stage + 1 < stages) {
        const std::uint32_t next = wiring.Next(stage, port);
        line(from, {box(stage + 1, next / 2).X, y(next)}, kBlack, 1);
      } else {
        line(from, {layout.OutputX(), y(port)}, kBlack, 1);
      }
    }
    for (std::uint32_t element = 0; element < ports / 2; ++element) {
      const draw::Box b = box(stage, element);
      picture.Add(draw::StrokeBox{b, kBlack, 1.0, true, kWhite});
      for (std::uint32_t in = 2 * element; in < 2 * element + 2; ++in) {
        // Both lines of the element are followed through its setting, so the grey ways show
        // straight or crossed even where no packet goes.
        line({b.X + 1, y(in)}, {Right(b) - 1, y(load::Leaving(setting, stage, in))}, kEmptySlot, 1);
      }
      // An element is two pitches high, and under 24 pixels it goes unnamed, the same limit as in
      // the painter's labels.
      if (layout.Pitch() * 2 >= 24) {
        AddBoxName(picture, layout, b,
                   ElementName(static_cast<int>(element) + 1, stage + 1, stages));
      }
    }
    AddColumnHeader(picture, layout, layout.FirstElementColumn() + stage,
                    std::string(texts::kStageWord), std::to_string(stage + 1));
  }
  // Each packet's way under the setting, in its colour.
  for (std::uint32_t input = 0; input < ports; ++input) {
    const std::optional<draw::Color> c = colour(input);
    if (!c) continue;
    // Holds the line on which the packet enters each stage. The first entry is read at once, so
    // the network needs at least one stage.
    const std::vector<std::uint32_t> path = load::PathOf(wiring, setting, input);
    line({fromX, y(input)}, {box(0, path[0] / 2).X, y(path[0])}, *c, busy);
    for (int stage = 0; stage < stages; ++stage) {
      const std::uint32_t port = path[static_cast<std::size_t>(stage)];
      // The path gives only the entries, so the exit is taken from the setting. The same call drew
      // the grey ways, and the coloured line therefore covers one of them.
      const std::uint32_t out = load::Leaving(setting, stage, port);
      const draw::Box b = box(stage, port / 2);
      line({b.X + 1, y(port)}, {Right(b) - 1, y(out)}, *c, busy);
      if (stage + 1 < stages) {
        // The next entry already has the wiring between the stages applied, so the packet's line
        // lies on the black wire drawn before.
        const std::uint32_t next = path[static_cast<std::size_t>(stage) + 1];
        line({Right(b), y(out)}, {box(stage + 1, next / 2).X, y(next)}, *c, busy);
      } else {
        line({Right(b), y(out)}, {layout.OutputX(), y(out)}, *c, busy);
      }
    }
  }
}

}  // namespace banyan::lab
