/*
 * Checks the model of an eight-input, eight-output switching network of four rows by three stages:
 * its pixel geometry, its wiring and how packets are put on contacts. Every test starts from a
 * scheme freshly built at the design height, and some build it again to check that old state goes
 * or that another height moves the layout. The wiring is checked twice, first link by link against
 * a table and then by walking from each input to each output. Contacts are compared by address, so
 * the tests depend on pointers into the fixture's own scheme.
 */
#include "model/scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace banyan {
namespace {

class SchemeTest : public testing::Test {
 protected:
  void SetUp() override { BuildScheme(scheme, kDesignPanelHeight); }
  Scheme scheme;
};

// The ends of a contact's line: (x1, y1) is the outer end and (x2, y2) the pixel next to the box.
// An output's x therefore runs backwards, from 154 to 140.
struct Stub {
  int x1, y1, x2, y2;
};

void ExpectStub(const KNt& contact, Stub expected, const char* name) {
  EXPECT_EQ(contact.X1, expected.x1) << name;
  EXPECT_EQ(contact.Y1, expected.y1) << name;
  EXPECT_EQ(contact.X2, expected.x2) << name;
  EXPECT_EQ(contact.Y2, expected.y2) << name;
  // The length counts both end pixels: 65 to 79 is 15.
  EXPECT_EQ(contact.Len, 15) << name;
}

TEST_F(SchemeTest, FirstElementGeometryAtDesignPanelHeight) {
  const Kel& e = scheme(1, 1);
  EXPECT_EQ(e.X, 80);
  EXPECT_EQ(e.Y, 185);
  EXPECT_EQ(e.W, 60);
  EXPECT_EQ(e.H, 60);
  ExpectStub(e.In0, {65, 205, 79, 205}, "In0");
  ExpectStub(e.In1, {65, 225, 79, 225}, "In1");
  ExpectStub(e.Out0, {154, 205, 140, 205}, "Out0");
  ExpectStub(e.Out1, {154, 225, 140, 225}, "Out1");
}

TEST_F(SchemeTest, ElementsSitOnA240By120Grid) {
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      EXPECT_EQ(scheme(row, stage).X, 80 + (stage - 1) * 240) << row << stage;
      EXPECT_EQ(scheme(row, stage).Y, 185 + (row - 1) * 120) << row << stage;
    }
  }
  EXPECT_EQ(scheme(4, 3).X, 560);
  EXPECT_EQ(scheme(4, 3).Y, 545);
}

TEST_F(SchemeTest, BuildEmptiesAndResetsEveryElement) {
  // Dirty every element, then build again.
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      Kel& e = scheme(row, stage);
      e.State = Cross;
      e.Priority = 1;
      e.Blocked = 0;
      // An all-zero text is still not empty, so the contact counts as holding a packet until the
      // rebuild.
      for (KNt* c : {&e.In0, &e.In1, &e.Out0, &e.Out1}) c->Packet = "00000000000";
    }
  }
  BuildScheme(scheme, kDesignPanelHeight);
  EXPECT_FALSE(HoldsPacket(scheme));
  for (int row = 1; row <= 4; ++row) {
    for (int stage = 1; stage <= 3; ++stage) {
      const Kel& e = scheme(row, stage);
      EXPECT_EQ(e.State, Idle);
      EXPECT_EQ(e.Priority, 0);
      EXPECT_EQ(e.Blocked, kNoWaitingInput);
      for (const KNt* c : {&e.In0, &e.In1, &e.Out0, &e.Out1}) {
        // Owner must point into this very scheme, because the address walk in the last test steps
        // from contact to element through it.
        EXPECT_EQ(c->Owner, &e);
        EXPECT_TRUE(c->Packet.empty());
      }
    }
  }
}

TEST_F(SchemeTest, GeometryFollowsPanelHeight) {
  // Everything moves down by 55: the box top from 185 to 240, In0 stays 20 below it at 260, and
  // the area keeps its 600 rows.
  BuildScheme(scheme, 200);
  EXPECT_EQ(scheme(1, 1).Y, 240);
  EXPECT_EQ(scheme(1, 1).In0.Y1, 260);
  EXPECT_EQ(SchemeArea(200), (Rect{60, 220, 860, 820}));
}

TEST_F(SchemeTest, BuildClearsTheSchemeArea) {
  std::vector<Rect> cleared;
  BuildScheme(scheme, kDesignPanelHeight, [&](const Rect& r) { cleared.push_back(r); });
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0], (Rect{60, 165, 860, 765}));
}

enum Port { kIn0, kIn1, kOut0, kOut1 };

// Returns a reference into the scheme, not a copy, so that callers can compare its address with a
// Link.
KNt& ContactOf(Scheme& s, int row, int stage, Port port) {
  Kel& e = s(row, stage);
  switch (port) {
    case kIn0:
      return e.In0;
    case kIn1:
      return e.In1;
    case kOut0:
      return e.Out0;
    case kOut1:
      return e.Out1;
  }
  return e.In0;
}

struct Wire {
  int fromRow, fromStage;
  Port fromPort;
  int toRow, toStage;
  Port toPort;
};

// The sixteen inter-stage wires, as drawn in the design.
const Wire kWires[] = {
    {1, 1, kOut0, 1, 2, kIn0}, {1, 1, kOut1, 2, 2, kIn0}, {2, 1, kOut0, 1, 2, kIn1},
    {2, 1, kOut1, 2, 2, kIn1}, {3, 1, kOut0, 3, 2, kIn0}, {3, 1, kOut1, 4, 2, kIn0},
    {4, 1, kOut0, 3, 2, kIn1}, {4, 1, kOut1, 4, 2, kIn1}, {1, 2, kOut0, 1, 3, kIn0},
    {1, 2, kOut1, 2, 3, kIn0}, {2, 2, kOut0, 3, 3, kIn0}, {2, 2, kOut1, 4, 3, kIn0},
    {3, 2, kOut0, 1, 3, kIn1}, {3, 2, kOut1, 2, 3, kIn1}, {4, 2, kOut0, 3, 3, kIn1},
    {4, 2, kOut1, 4, 3, kIn1},
};

TEST_F(SchemeTest, SixteenWiresLinkBothEnds) {
  for (const Wire& w : kWires) {
    KNt& from = ContactOf(scheme, w.fromRow, w.fromStage, w.fromPort);
    KNt& to = ContactOf(scheme, w.toRow, w.toStage, w.toPort);
    EXPECT_EQ(from.Link, &to) << "from [" << w.fromRow << "," << w.fromStage << "]";
    EXPECT_EQ(to.Link, &from) << "to [" << w.toRow << "," << w.toStage << "]";
  }
  // Network ports have no wire beyond them, so their Link is null.
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(scheme.Input(n).Link, nullptr) << "input " << n;
    EXPECT_EQ(scheme.Output(n).Link, nullptr) << "output " << n;
  }
}

TEST_F(SchemeTest, NetworkPortNumbering) {
  for (int n = 0; n < 8; ++n) {
    // Two ports share a row: port 5 gives row 5 / 2 + 1 = 3 and, being odd, the second contact.
    Kel& first = scheme(n / 2 + 1, 1);
    Kel& last = scheme(n / 2 + 1, 3);
    EXPECT_EQ(&scheme.Input(n), n % 2 == 0 ? &first.In0 : &first.In1) << n;
    EXPECT_EQ(&scheme.Output(n), n % 2 == 0 ? &last.Out0 : &last.Out1) << n;
  }
}

TEST_F(SchemeTest, PutPacketChangesBothEndsOfAWire) {
  PutPacket(scheme(1, 1).Out1, "10100001000");
  EXPECT_EQ(scheme(2, 2).In0.Packet, "10100001000");
  // Emptying goes through the input end this time, so both directions of the link are exercised.
  PutPacket(scheme(2, 2).In0, "");
  EXPECT_TRUE(scheme(1, 1).Out1.Packet.empty());
  EXPECT_FALSE(HoldsPacket(scheme));
}

TEST_F(SchemeTest, PutPacketAtNetworkPortsChangesOnlyThatContact) {
  PutPacket(scheme.Input(3), "00100001011");
  PutPacket(scheme.Output(6), "11000000000");
  EXPECT_EQ(scheme(2, 1).In1.Packet, "00100001011");
  EXPECT_EQ(scheme(4, 3).Out0.Packet, "11000000000");
  // Clears just these two contacts directly; a packet that had spread to another contact would
  // still be found.
  scheme.Input(3).Packet.clear();
  scheme.Output(6).Packet.clear();
  EXPECT_FALSE(HoldsPacket(scheme));
}

TEST_F(SchemeTest, PlaceAtInputIgnoresNumbersOutside0To7) {
  PlaceAtInput(scheme, 5, "00100001011");
  EXPECT_EQ(scheme(3, 1).In1.Packet, "00100001011");
  scheme(3, 1).In1.Packet.clear();
  // -1 and 8 are the nearest numbers outside the range on either side.
  for (int input : {-1, 8, -100, 1000}) PlaceAtInput(scheme, input, "00100001011");
  EXPECT_FALSE(HoldsPacket(scheme));
}

TEST_F(SchemeTest, FollowingAddressBitsAlongWiresReachesThatOutput) {
  // From every input, leaving each stage through output b_s must end at
  // network output 4 b1 + 2 b2 + b3.
  for (int input = 0; input < 8; ++input) {
    for (int address = 0; address < 8; ++address) {
      const KNt* contact = &scheme.Input(input);
      for (int stage = 1; stage <= 3; ++stage) {
        const Kel& e = *contact->Owner;
        // The highest bit steers the first stage. From input 0, address 6 (110) leaves [1,1] by
        // Out1, [2,2] by Out1 and [4,3] by Out0, which is output 6.
        const int bit = (address >> (3 - stage)) & 1;
        const KNt& out = bit == 0 ? e.Out0 : e.Out1;
        // The last stage's outputs have no Link, so the walk ends on the output contact itself.
        contact = stage < 3 ? out.Link : &out;
        ASSERT_NE(contact, nullptr);
      }
      EXPECT_EQ(contact, &scheme.Output(address)) << "input " << input << " address " << address;
    }
  }
}

}  // namespace
}  // namespace banyan
