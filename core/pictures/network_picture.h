#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/fabrics/element_wiring.h"
#include "core/lab/hand_board.h"
#include "core/lab/lab_session.h"
#include "core/pictures/picture.h"

namespace banyan::lab {

// Where the parts of a fabric lie in a rectangle: the inputs' numbers at the
// left, its boxes in columns (a network's stages of k x k elements; a
// crossbar's one N x N box; the sorter's, then the banyan's stages), the
// outputs with their colour key and read-out counts at the right.
class NetworkLayout {
 public:
  // The window's network of 2x2 elements, of `stages` stages.
  NetworkLayout(int stages, draw::Box area);
  // `textScale` makes the picture's text larger for a projector (1: as
  // the picture's pitch sizes it).
  NetworkLayout(const LabSettings& settings, draw::Box area, double textScale = 1);

  // The columns of boxes, and the ports of one box of a column (1..).
  int Stages() const { return stages_; }
  std::uint32_t BoxPorts(int column) const;
  // The stages of k x k elements: all the columns, or those behind the sorter.
  int FirstElementColumn() const { return firstElementColumn_; }
  // The address bits an element routes by: an output's number is written in
  // groups of them, one a stage.
  int DigitBits() const;
  std::uint32_t Ports() const { return ports_; }
  // Height of one port's lane: every level has its ports at the same heights.
  double Pitch() const { return pitch_; }
  double PortY(std::uint32_t port) const { return top_ + (port + 0.5) * pitch_; }
  // An element's box, stage 1..n, row 0..2^(n-1)-1. A Clos network's
  // columns: the inputs' queues, its r input switches of n ports, its m
  // middle switches spread over the height, its r output switches.
  draw::Box Box(int stage, std::uint32_t row) const;
  const std::optional<load::ClosShape>& Clos() const { return clos_; }
  double InputX() const { return inputX_; }    // where input stubs start
  double OutputX() const { return outputX_; }  // where output wires end
  draw::Box Numbers(bool inputs) const;        // the column of port numbers
  // The ports' and elements' type: the zoom's size where a port's lane and
  // the columns of port numbers hold it, no larger, so that neighbours never
  // overlap and nothing runs off the picture.
  double FontPixels() const;
  // The headers' type above the boxes: the zoom's size, its strip as tall.
  double HeaderPixels() const { return headerPixels_; }
  // From one column of boxes to the next.
  double ColumnStep() const { return columnStep_; }
  // The strip above the boxes where each stage's number stands.
  draw::Box StageHeader(int stage) const;

 private:
  int stages_;
  std::uint32_t ports_;
  std::uint32_t radix_;
  int firstElementColumn_;
  std::optional<load::ClosShape> clos_;
  double textScale_;
  double scaledPixels_;  // the type the zoom asks for
  double fontPixels_;
  double headerPixels_;
  double top_;
  double pitch_;
  double boxWidth_;
  double columnStep_;
  double firstBoxX_;
  double inputX_;
  double outputX_;
  draw::Box area_;
};

// The colour of packets bound for an output: hues spread so that outputs
// next to each other differ, dark enough to read on white.
draw::Color DestinationColor(std::uint32_t output, std::uint32_t ports);

// How packets are coloured: by the output they go to, or by the digit of
// their address the element they are at (or on their way to) routes them by,
// one colour a digit from a palette colour-blind viewers tell apart: the
// lesson of self-routing. A highlighted destination keeps its colours and
// every other packet is drawn pale.
enum class Colouring { Destination, NextDigit };
// The packet the keyboard has reached, by its place in reading order (see
// InReadingOrder), is framed.
struct PictureOptions {
  Colouring Colours = Colouring::Destination;
  std::optional<std::uint32_t> Highlight;
  std::optional<std::size_t> Focus;
  // A phase of the coming matching of virtual output queues, as
  // LabState::StepPhase counts them: the requests, grants and accepts of
  // each iteration in turn, drawn in place of the last cycle's crossings.
  std::optional<int> Phase = {};
  // The board for routing by hand, drawn in place of the run while it is
  // on (see BoardPicture), and the target of it the keyboard has reached.
  const HandBoard* Board = nullptr;
  std::optional<std::size_t> BoardFocus = {};
};

class PacketColours {
 public:
  PacketColours(const LabSession& session, const PictureOptions& options);
  // A packet at the inputs of a column of boxes, or on the wires into them
  // (the column after the last: the outputs).
  draw::Color Of(load::Cell packet, int column) const;
  // An output's key.
  draw::Color OfOutput(std::uint32_t output) const;

 private:
  std::uint32_t ports_;
  int stages_;  // the stages of elements; 0 for a crossbar
  int firstElementColumn_;
  int digitBits_;
  PictureOptions options_;
};

// The colour of a digit, 0..7: the Okabe-Ito palette, its yellow darkened to
// read on white.
draw::Color DigitColor(std::uint32_t digit);

// Where a packet's mark lies in a picture, for pointing at it: the column
// of boxes it waits at (the one after the last: an output), the port there
// (an output queue's output), and its place from the head of its queue.
struct PacketSpot {
  draw::Box Area;
  load::Cell Packet = 0;
  int Column = 1;
  std::uint32_t Port = 0;
  std::uint32_t Place = 0;
};
// The packets as a keyboard steps through them: column by column from the
// inputs, each column from the top, a queue from its head.
std::vector<PacketSpot> InReadingOrder(std::vector<PacketSpot> spots);
// The packet the keyboard reaches `step` places on from `focus` in reading
// order, round at the ends (the first where none was reached); with no
// packet, none.
std::optional<std::size_t> StepFocus(std::optional<std::size_t> focus, std::size_t packets,
                                     int step);
// The packet the keyboard reaches `step` places on in the picture laid out
// as `layout` (see StepFocus), with what it tells and where it goes.
struct KeyboardPacket {
  std::size_t Focus = 0;
  std::string Text;
  std::uint32_t Destination = 0;
};
std::optional<KeyboardPacket> StepKeyboardPacket(const LabSession& session,
                                                 const NetworkLayout& layout,
                                                 std::optional<std::size_t> focus, int step);
// The frame round the packet the keyboard has reached.
inline constexpr draw::Color kFocusFrame{0, 90, 200};

// What pointing at a packet tells: where it came in, where it goes (in
// decimal, and in binary with the digits already routed by in brackets),
// and how long it has been inside.
std::string DescribePacket(const LabSession& session, const NetworkLayout& layout,
                           const PacketSpot& spot);
// The spot under a point, if any.
std::optional<PacketSpot> SpotAt(const std::vector<PacketSpot>& spots, draw::Point point);

// The session's fabric in the window's style. The banyan of two-by-two
// elements: black boxes, each with the setting it takes in the next cycle
// as dotted lines where it holds a packet; wires in the colour of the
// packet they carry, a packet at an element input marked inside the box, a
// packet lost this cycle as a red cross, and the outputs' read-out counts.
// Every other fabric: see FabricPicture.
draw::Picture NetworkPicture(const LabSession& session, const NetworkLayout& layout,
                             const PictureOptions& options = {},
                             std::vector<PacketSpot>* spots = nullptr);

// The size a picture or chart saved to a file has, 16:9 for a projector,
// in the picture's pixels; a PNG holds kSlideScale image pixels for each.
inline constexpr double kSlideWidth = 1600;
inline constexpr double kSlideHeight = 900;
inline constexpr int kSlideScale = 2;

// A slide of the session for a file, 16:9 or any shape: the caption of its
// size, cycle and settings across the top, in type that fits the width, and
// the network below it with a margin all round.
draw::Picture SlidePicture(const LabSession& session, draw::Box area,
                           const PictureOptions& options = {}, double textScale = 1);
// A network of k x k elements with FIFOs, a crossbar, or the sorter and its
// banyan: each input's queue as a row of cells (the head at the element),
// the route each head asks for as a dotted line inside its box, the wires a
// packet crossed in the last cycle in its colour, losses as red crosses.
draw::Picture FabricPicture(const LabSession& session, const NetworkLayout& layout,
                            const PictureOptions& options, std::vector<PacketSpot>* spots);

inline double Right(const draw::Box& box) {
  return box.X + box.W;
}

// Parts both pictures draw alike: a loss's red cross over a packet's spot,
// a wait's frame round it;
// a column's heading ("ступень 2", or the number alone where the word does
// not fit); the ports' numbers, with the outputs' colours and read-outs.
// An element's name is left out rather than set in smaller type than this.
inline constexpr double kSmallestLabelPixels = 8;
inline constexpr draw::Color kDropRed{200, 0, 0};
inline constexpr draw::Color kEmptySlot{190, 190, 190};  // a queue's free place
inline constexpr draw::Color kPaleOther{215, 215, 215};  // a packet not of the highlighted output
inline constexpr draw::Color kQueueFill{225, 225, 225};  // how full a long queue is
void AddLossCross(draw::Picture& picture, const draw::Box& spot);
// A packet that waited in the last cycle: a black frame round its mark.
void AddWaitFrame(draw::Picture& picture, const draw::Box& spot);
void AddColumnHeader(draw::Picture& picture, const NetworkLayout& layout, int column,
                     const std::string& word, const std::string& number);
void AddPortColumns(draw::Picture& picture, const LabSession& session, const NetworkLayout& layout,
                    const PacketColours& colours);
// A box's name at its top, in the picture's type where it fits, smaller down
// to kSmallestLabelPixels, and left out below that.
void AddBoxName(draw::Picture& picture, const NetworkLayout& layout, const draw::Box& box,
                const std::string& name);
// A network of two-by-two elements as wired, in the layout's columns of
// elements, its inputs' lanes from `fromX`: every wire, every element with
// the ways its setting gives in grey, and the way of each input's packet
// under the setting in the colour `colour` gives it (none where it has no
// packet).
void AddElementNetwork(draw::Picture& picture, const NetworkLayout& layout,
                       const load::ElementWiring& wiring, const load::NetworkSetting& setting,
                       double fromX,
                       const std::function<std::optional<draw::Color>(std::uint32_t)>& colour);
// A Clos network of `shape` in the layout's columns 2 to 4, its inputs'
// lanes from `fromX`: every switch and link, and each input's connection to
// `destination[input]` (kBenesUnused for none) on its middle switch, in the
// colour `colour` gives the input.
void AddClosNetwork(draw::Picture& picture, const NetworkLayout& layout,
                    const load::ClosShape& shape, double fromX,
                    const std::vector<std::uint32_t>& destination,
                    const std::vector<std::uint32_t>& middle,
                    const std::function<draw::Color(std::uint32_t)>& colour);
// The same for a picture of no run: each output's colour, and its read-outs
// where there are any.
void AddPortNumbers(draw::Picture& picture, const NetworkLayout& layout,
                    const std::function<draw::Color(std::uint32_t)>& outputColour,
                    const std::vector<std::uint64_t>* readOuts);

}  // namespace banyan::lab
