#pragma once

#include <cstdint>

#include "draw/picture.h"
#include "lab/lab_session.h"

namespace banyan::lab {

// Where the parts of a network of 2^n ports lie in a rectangle: the inputs'
// numbers at the left, the stages' element boxes in columns, the outputs with
// their colour key and read-out counts at the right.
class NetworkLayout {
 public:
  NetworkLayout(int stages, draw::Box area);

  int Stages() const { return stages_; }
  std::uint32_t Ports() const { return ports_; }
  // Height of one port's lane: every level has its ports at the same heights.
  double Pitch() const { return pitch_; }
  double PortY(std::uint32_t port) const { return top_ + (port + 0.5) * pitch_; }
  // An element's box, stage 1..n, row 0..2^(n-1)-1.
  draw::Box Box(int stage, std::uint32_t row) const;
  double InputX() const { return inputX_; }    // where input stubs start
  double OutputX() const { return outputX_; }  // where output wires end
  draw::Box Numbers(bool inputs) const;        // the column of port numbers
  double FontPixels() const;
  // The strip above the boxes where each stage's number stands.
  draw::Box StageHeader(int stage) const;

 private:
  int stages_;
  std::uint32_t ports_;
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

// The session's network in the window's style: black boxes with the
// element's setting as dotted lines, wires in the colour of the packet they
// carry, a packet at an element input marked inside the box, a packet lost
// this cycle as a red cross, and the outputs' read-out counts.
draw::Picture NetworkPicture(const LabSession& session, const NetworkLayout& layout);

}  // namespace banyan::lab
