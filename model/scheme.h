#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/element_rule.h"

namespace banyan {

struct Kel;

// A contact: the short wire stub at one port of an element.
struct KNt {
  std::int32_t X1 = 0;  // outer end, away from the element box
  std::int32_t Y1 = 0;
  std::int32_t X2 = 0;  // inner end, at the element box
  std::int32_t Y2 = 0;
  std::int32_t Len = 0;
  std::string Packet;    // empty: no packet here
  Kel* Owner = nullptr;  // the element that carries this contact
  KNt* Link = nullptr;   // other end of the inter-stage wire; none at network ports
};

// A 2x2 switching element, labelled "КЭ" plus its row and stage digits.
struct Kel {
  std::int32_t X = 0;  // box left and top
  std::int32_t Y = 0;
  std::int32_t W = 0;
  std::int32_t H = 0;
  KNt In0;   // upper input
  KNt In1;   // lower input
  KNt Out0;  // upper output
  KNt Out1;  // lower output
  std::int32_t State = Idle;
  std::int32_t Priority = 0;  // 0: In0 goes first in a conflict; 1: In1 does
  std::int32_t Blocked = kNoWaitingInput;
};

// A rectangle in window pixels; Right and Bottom lie just outside it.
struct Rect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const Rect&) const = default;
};

// The 4 x 3 network of elements, addressed [row 1..4, stage 1..3] and stored
// row by row. Contacts link to each other by address, so a network is never
// copied or moved.
class Scheme {
 public:
  static constexpr int kRows = 4;
  static constexpr int kStages = 3;
  static constexpr int kPorts = 8;

  Scheme() = default;
  Scheme(const Scheme&) = delete;
  Scheme& operator=(const Scheme&) = delete;

  Kel& operator()(int row, int stage) { return elements_[Index(row, stage)]; }
  const Kel& operator()(int row, int stage) const { return elements_[Index(row, stage)]; }

  // Network input n (0..7) is In0 of [n div 2 + 1, 1] for even n, In1 for odd.
  KNt& Input(int n);
  const KNt& Input(int n) const;
  // Network output n (0..7) is Out0 of [n div 2 + 1, 3] for even n, Out1 for odd.
  KNt& Output(int n);
  const KNt& Output(int n) const;

 private:
  static std::size_t Index(int row, int stage);
  std::array<Kel, static_cast<std::size_t>(kRows) * kStages> elements_{};
};

// The height of the window's top panel at the design size, which places the
// network below it; what a caller without a window passes.
inline constexpr std::int32_t kDesignPanelHeight = 145;

// Called with the scheme area to paint it white; empty when there is no window.
using ClearArea = std::function<void(const Rect&)>;

// The scheme area below a top panel of the given height; the drawing and the
// clearing at every build cover exactly this rectangle.
Rect SchemeArea(std::int32_t panelHeight);

// Lays out a fresh, empty network below the top panel and clears the area.
void BuildScheme(Scheme& scheme, std::int32_t panelHeight, const ClearArea& clearArea = {});

// Stores text at the contact and at the other end of its wire. The empty text
// clears the wire.
void PutPacket(KNt& contact, const std::string& text);

// A packet meant for no network input, as when neither input box holds a
// number; placing it places nothing.
inline constexpr int kNoNetworkInput = -1;

// Places a packet at network input n; any n outside 0..7 places nothing.
void PlaceAtInput(Scheme& scheme, int input, const std::string& text);

// True while any contact of the network holds a packet.
bool HoldsPacket(const Scheme& scheme);

}  // namespace banyan
