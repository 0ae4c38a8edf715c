/*
 * Checks how an element's setting is derived from the packets at its two inputs, the stage and the
 * priority. The table of cases fills a single element by hand and evaluates it for a given stage;
 * the last test evaluates a built scheme, where the stage comes from the element's place.
 * Evaluation writes only State and Blocked and moves no packet, so it can be repeated with the
 * same result.
 */
#include "model/evaluation.h"

#include <gtest/gtest.h>

#include <string>

namespace banyan {
namespace {

struct EvaluationCase {
  const char* name;
  // Counted from 1 and selects the routing character: stage 3 looks at the third character of the
  // packet.
  int stage;
  // An empty string means that no packet stands at the input.
  std::string in0;
  std::string in1;
  int priority;
  int state;
  // The input whose packet has to wait, 0 or 1, or kNoWaitingInput when nobody waits.
  int blocked;
};

void PrintTo(const EvaluationCase& c, std::ostream* out) {
  *out << c.name;
}

class EvaluationTest : public testing::TestWithParam<EvaluationCase> {};

TEST_P(EvaluationTest, SetsStateAndBlocked) {
  const EvaluationCase& c = GetParam();
  Kel e;
  e.In0.Packet = c.in0;
  e.In1.Packet = c.in1;
  e.Priority = c.priority;
  e.State = Cross;  // whatever was there before must not leak through
  e.Blocked = 0;
  EvaluateElement(e, c.stage);
  EXPECT_EQ(e.State, c.state);
  EXPECT_EQ(e.Blocked, c.blocked);
  EXPECT_EQ(e.Priority, c.priority) << "evaluation only reads the priority";
}

// Straight joins In0 to output 0 and In1 to output 1; Cross swaps them. In ConflictOnOnesPriority0
// both third characters are '1': In0 wins, needs output 1 and so crosses, and input 1 waits. With
// priority 1, In1 wins and reaches output 1 straight, and input 0 waits. A packet without a valid
// routing character gives way to a valid one; alone, or against another such packet, it crosses.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluationTest,
    testing::Values(
        EvaluationCase{"Empty", 1, "", "", 0, Idle, kNoWaitingInput},
        EvaluationCase{"EmptyWithPriority1", 2, "", "", 1, Idle, kNoWaitingInput},
        EvaluationCase{"AloneAtIn0Zero", 1, "00100001011", "", 0, Straight, kNoWaitingInput},
        EvaluationCase{"AloneAtIn0One", 1, "10100001000", "", 0, Cross, kNoWaitingInput},
        EvaluationCase{"AloneAtIn1Zero", 1, "", "00100001011", 0, Cross, kNoWaitingInput},
        EvaluationCase{"AloneAtIn1One", 3, "", "00100001011", 0, Straight, kNoWaitingInput},
        EvaluationCase{"DifferentBitsFollowIn0", 2, "00011111111", "01011111111", 0, Straight,
                       kNoWaitingInput},
        EvaluationCase{"DifferentBitsIn0One", 2, "01011111111", "00011111111", 1, Cross,
                       kNoWaitingInput},
        EvaluationCase{"ConflictPriority0", 1, "00011111111", "00111111111", 0, Straight, 1},
        EvaluationCase{"ConflictPriority1", 1, "00011111111", "00111111111", 1, Cross, 0},
        EvaluationCase{"ConflictOnOnesPriority0", 3, "11111111111", "10111111111", 0, Cross, 1},
        EvaluationCase{"ConflictOnOnesPriority1", 3, "11111111111", "10111111111", 1, Straight, 0},
        EvaluationCase{"LoneInvalidAtIn0Crosses", 1, "???00000101", "", 0, Cross, kNoWaitingInput},
        EvaluationCase{"LoneInvalidAtIn1Crosses", 2, "", "???00000101", 0, Cross, kNoWaitingInput},
        EvaluationCase{"ValidZeroIn0InvalidIn1", 1, "00000000001", "???00000000", 0, Straight,
                       kNoWaitingInput},
        EvaluationCase{"ValidOneIn0InvalidIn1", 1, "10000000001", "???00000000", 0, Cross,
                       kNoWaitingInput},
        // An invalid In0 beside a valid In1: the valid packet sets the switch.
        EvaluationCase{"InvalidIn0ValidOneIn1", 1, "???00000101", "10000000001", 0, Straight,
                       kNoWaitingInput},
        EvaluationCase{"InvalidIn0ValidZeroIn1", 1, "???00000101", "00000000001", 0, Cross,
                       kNoWaitingInput},
        EvaluationCase{"TwoInvalidConflictPriority0", 2, "???00000000", "???11111111", 0, Cross, 1},
        EvaluationCase{"TwoInvalidConflictPriority1", 2, "???00000000", "???11111111", 1, Cross, 0},
        EvaluationCase{"ShortTextHasNoRoutingCharacter", 3, "0", "", 0, Cross, kNoWaitingInput}),
    [](const testing::TestParamInfo<EvaluationCase>& test) { return test.param.name; });

TEST(EvaluateSchemeTest, EvaluatesEachElementByItsOwnStage) {
  Scheme scheme;
  BuildScheme(scheme, kDesignPanelHeight);
  // Address "011": '0' at stage 1, '1' at stages 2 and 3.
  for (int stage = 1; stage <= 3; ++stage) scheme(1, stage).In0.Packet = "01100000000";
  // The same packet stands in row 1 at all three stages, so differing results can come only from
  // the stage each element is evaluated for.
  EvaluateScheme(scheme);
  // At In0 a '0' goes straight to output 0, while the '1' read at stages 2 and 3 has to cross to
  // output 1.
  EXPECT_EQ(scheme(1, 1).State, Straight);
  EXPECT_EQ(scheme(1, 2).State, Cross);
  EXPECT_EQ(scheme(1, 3).State, Cross);
  // No packet was put here, so the element must come out idle.
  EXPECT_EQ(scheme(4, 3).State, Idle);
  // Repeating the evaluation without moving packets changes nothing.
  EvaluateScheme(scheme);
  EXPECT_EQ(scheme(1, 2).State, Cross);
  EXPECT_EQ(scheme(1, 2).Blocked, kNoWaitingInput);
}

}  // namespace
}  // namespace banyan
