/*
 * Lays out and wires the 8x8 network, and gives access to its contacts. BuildScheme resets and
 * positions every element, then links each output of stages 1 and 2 with one input of the next
 * stage. PutPacket relies on those links to keep both ends of a wire holding the same text, which
 * is how a packet reaches the next stage.
 */
#include "model/scheme.h"

#include <cassert>

namespace banyan {
namespace {

constexpr std::int32_t kElementSize = 60;
constexpr std::int32_t kOriginX = 80;
constexpr std::int32_t kOriginBelowPanel = 40;
constexpr std::int32_t kAreaMargin = 20;
constexpr std::int32_t kAreaWidth = 800;
constexpr std::int32_t kAreaHeight = 600;

void ResetContact(KNt& contact, Kel& owner) {
  contact.Owner = &owner;
  contact.Link = nullptr;
  contact.Packet.clear();
}

// X1 is the outer end and X2 touches the element: with X = 80 and W = 60 the stub covers 65 to 79.
void PlaceInputStub(KNt& contact, const Kel& e, std::int32_t y) {
  contact.Len = e.W / 4;
  contact.X1 = e.X - contact.Len;
  contact.Y1 = y;
  contact.X2 = contact.X1 + contact.Len - 1;
  contact.Y2 = y;
}

// Mirrored, so X1 is again the outer end: with X = 80 and W = 60, X2 is 140 and X1 is 154.
void PlaceOutputStub(KNt& contact, const Kel& e, std::int32_t y) {
  contact.Len = e.W / 4;
  contact.X2 = e.X + e.W;
  contact.X1 = contact.X2 + contact.Len - 1;
  contact.Y1 = y;
  contact.Y2 = y;
}

void Join(KNt& from, KNt& to) {
  from.Link = &to;
  to.Link = &from;
}

// Between stages 1 and 2 output b of row r goes to row p + b (p = 1 for rows
// 1-2, 3 for rows 3-4), arriving at In0 from odd rows and In1 from even ones.
// Between stages 2 and 3 output b of row r goes to row 2((r-1) mod 2) + b + 1,
// arriving at In0 from rows 1-2 and In1 from rows 3-4. Following output b_s at
// stage s then leads to network output 4 b1 + 2 b2 + b3 from any input.
void JoinWires(Scheme& scheme) {
  // For address 101 from row 1, Out1 leads to row 2 of stage 2, its Out0 to row 3 of stage 3, and
  // Out1 there is network output 5.
  for (int row = 1; row <= Scheme::kRows; ++row) {
    const int base = row <= 2 ? 1 : 3;
    Kel& from = scheme(row, 1);
    const bool oddRow = row % 2 == 1;
    Join(from.Out0, oddRow ? scheme(base, 2).In0 : scheme(base, 2).In1);
    Join(from.Out1, oddRow ? scheme(base + 1, 2).In0 : scheme(base + 1, 2).In1);
  }
  for (int row = 1; row <= Scheme::kRows; ++row) {
    const int base = 2 * ((row - 1) % 2) + 1;
    Kel& from = scheme(row, 2);
    const bool upperHalf = row <= 2;
    Join(from.Out0, upperHalf ? scheme(base, 3).In0 : scheme(base, 3).In1);
    Join(from.Out1, upperHalf ? scheme(base + 1, 3).In0 : scheme(base + 1, 3).In1);
  }
}

}  // namespace

std::size_t Scheme::Index(int row, int stage) {
  assert(row >= 1 && row <= kRows && stage >= 1 && stage <= kStages);
  // Row by row, stages adjacent: row 2, stage 3 is index 5.
  return static_cast<std::size_t>(row - 1) * kStages + static_cast<std::size_t>(stage - 1);
}

KNt& Scheme::Input(int n) {
  assert(n >= 0 && n < kPorts);
  // Two ports per row: input 5 is In1 of row 3.
  Kel& e = (*this)(n / 2 + 1, 1);
  return n % 2 == 0 ? e.In0 : e.In1;
}

const KNt& Scheme::Input(int n) const {
  // The non-const overload only looks the contact up, so casting const away changes nothing.
  return const_cast<Scheme&>(*this).Input(n);
}

KNt& Scheme::Output(int n) {
  assert(n >= 0 && n < kPorts);
  Kel& e = (*this)(n / 2 + 1, kStages);
  return n % 2 == 0 ? e.Out0 : e.Out1;
}

const KNt& Scheme::Output(int n) const {
  return const_cast<Scheme&>(*this).Output(n);
}

Rect SchemeArea(std::int32_t panelHeight) {
  const std::int32_t left = kOriginX - kAreaMargin;
  const std::int32_t top = panelHeight + kOriginBelowPanel - kAreaMargin;
  return {left, top, left + kAreaWidth, top + kAreaHeight};
}

void BuildScheme(Scheme& scheme, std::int32_t panelHeight, const ClearArea& clearArea) {
  const std::int32_t x0 = kOriginX;
  const std::int32_t y0 = panelHeight + kOriginBelowPanel;
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      Kel& e = scheme(row, stage);
      e.H = kElementSize;
      e.W = kElementSize;
      e.Y = y0 + (row - 1) * 2 * e.H;    // rows 120 px apart
      e.X = x0 + (stage - 1) * 4 * e.W;  // stages 240 px apart
      e.State = Idle;
      e.Priority = 0;
      e.Blocked = kNoWaitingInput;
      // Clears old links as well as packets, so JoinWires has to wait until the loops have reset
      // every element.
      for (KNt* contact : {&e.In0, &e.In1, &e.Out0, &e.Out1}) ResetContact(*contact, e);
      const std::int32_t upper = e.Y + e.H / 3;
      const std::int32_t lower = e.Y + (e.H / 3) * 2;
      PlaceInputStub(e.In0, e, upper);
      PlaceInputStub(e.In1, e, lower);
      PlaceOutputStub(e.Out0, e, upper);
      PlaceOutputStub(e.Out1, e, lower);
    }
  }
  JoinWires(scheme);
  if (clearArea) clearArea(SchemeArea(panelHeight));
}

void PutPacket(KNt& contact, const std::string& text) {
  contact.Packet = text;
  // Network inputs and last-stage outputs have no link, so only their own text changes. Elsewhere,
  // emptying an input also frees the output wire that feeds it.
  if (contact.Link != nullptr) contact.Link->Packet = text;
}

void PlaceAtInput(Scheme& scheme, int input, const std::string& text) {
  if (input < 0 || input >= Scheme::kPorts) return;
  // Replaces any packet already there; a stage 1 input has no other end to update.
  scheme.Input(input).Packet = text;
}

bool HoldsPacket(const Scheme& scheme) {
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      const Kel& e = scheme(row, stage);
      for (const KNt* contact : {&e.In0, &e.In1, &e.Out0, &e.Out1}) {
        if (!contact->Packet.empty()) return true;
      }
    }
  }
  return false;
}

}  // namespace banyan
