/*
 * Drives packets through the three-stage network and checks the log lines, the packets' places and
 * the elements' settings after chosen cycles. StartRun builds the scheme and places up to two
 * packets; a cycle then moves them by the State and Blocked already stored in the elements,
 * without changing either. EvaluateScheme has to renew those settings before the next cycle, which
 * is why one test calls RunCycle and EvaluateScheme separately to look between them. The other
 * tests step through the fixture or StepRun, and the last one repeats whole runs to compare heap
 * use.
 */
#include "model/cycle.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "model/evaluation.h"
#include "tests/run_helpers.h"

namespace banyan {
namespace {

using testing_support::RunFixture;
using Lines = std::vector<std::string>;

// These two lines open the log of a run, even one with no packet placed, and they come before the
// first cycle's block.
const std::string kStart = "НАЧАЛО РАБОТЫ";
const std::string kPlaced = "Пакеты поданы на входы";

// One complete run: what is placed, how long it goes on and the full log it must leave. As a cycle
// starts its block with an empty line, expected holds as many empty strings as cycles says,
// including cycles in which nothing moves.
struct WholeRunCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and made of letters
  // and digits.
  const char* name;
  // The network input and the packet's text. kNoNetworkInput leaves the packet out, and when both
  // placements name the same input, b takes the place of a.
  Placement a;
  Placement b;
  int cycles;
  Lines expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WholeRunCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const WholeRunCase& c, std::ostream* out) {
  *out << c.name;
}

class WholeRunTest : public testing::TestWithParam<WholeRunCase> {};

// Compares the entire log at once, so an extra line, a missing one or a changed order fails as
// surely as a wrong word.
TEST_P(WholeRunTest, LogsEveryCycleLineByLine) {
  const WholeRunCase& c = GetParam();
  RunFixture run(c.a, c.b);
  run.Cycles(c.cycles);
  EXPECT_EQ(run.Lines(), c.expected);
}

// In КЭ21 the first digit is the row and the second the stage. Input 2 enters КЭ21 at its input 0;
// address 101 takes outputs 1, 0 and 1 through КЭ21, КЭ22 and КЭ33, and row 3's output 1 is
// network output 5. Within a cycle read-out is logged first and later stages before earlier ones,
// so a packet advances one stage per cycle and a waiting one can follow directly behind. A blocked
// input is logged before the transfer that beat it.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, WholeRunTest,
    testing::Values(WholeRunCase{"InitialWindowValues",
                                 {1, "00100001011"},
                                 {2, "10100001000"},
                                 6,
                                 {kStart, kPlaced, "", "КЭ11: передан пакет с 1 входа на 0 выход",
                                  "КЭ21: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ12: передан пакет с 0 входа на 0 выход",
                                  "КЭ22: передан пакет с 1 входа на 0 выход", "",
                                  "КЭ13: передан пакет с 0 входа на 1 выход",
                                  "КЭ33: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ13: пакет [00100001011] считан с выхода 1.",
                                  "КЭ33: пакет [10100001000] считан с выхода 5.", "", ""}},
                    WholeRunCase{"ConflictAtStageOne",
                                 {0, "00011111111"},
                                 {1, "00111111111"},
                                 5,
                                 {kStart, kPlaced, "",
                                  "КЭ11: заблокирован входной контакт 1. Пакет ожидает в буфере.",
                                  "КЭ11: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ12: передан пакет с 0 входа на 0 выход",
                                  "КЭ11: передан пакет с 1 входа на 0 выход", "",
                                  "КЭ13: передан пакет с 0 входа на 0 выход",
                                  "КЭ12: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ13: пакет [00011111111] считан с выхода 0.",
                                  "КЭ13: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ13: пакет [00111111111] считан с выхода 1."}},
                    WholeRunCase{"ConflictAtStageThree",
                                 {0, "01100000001"},
                                 {4, "01100000010"},
                                 5,
                                 {kStart, kPlaced, "", "КЭ11: передан пакет с 0 входа на 0 выход",
                                  "КЭ31: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ12: передан пакет с 0 входа на 1 выход",
                                  "КЭ32: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ23: заблокирован входной контакт 1. Пакет ожидает в буфере.",
                                  "КЭ23: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ23: пакет [01100000001] считан с выхода 3.",
                                  "КЭ23: передан пакет с 1 входа на 1 выход", "",
                                  "КЭ23: пакет [01100000010] считан с выхода 3."}},
                    WholeRunCase{"BothOutputsOfOneElement",
                                 {0, "01000000001"},
                                 {4, "01100000010"},
                                 4,
                                 {kStart, kPlaced, "", "КЭ11: передан пакет с 0 входа на 0 выход",
                                  "КЭ31: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ12: передан пакет с 0 входа на 1 выход",
                                  "КЭ32: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ23: передан пакет с 0 входа на 0 выход",
                                  "КЭ23: передан пакет с 1 входа на 1 выход", "",
                                  "КЭ23: пакет [01000000001] считан с выхода 2.",
                                  "КЭ23: пакет [01100000010] считан с выхода 3."}},
                    // An invalid address at In0 must not send the valid packet at In1 the
                    // wrong way: B, addressed to output 4, is read out at output 4.
                    WholeRunCase{"InvalidBesideValidKeepsValidOnItsWay",
                                 {0, "???00000101"},
                                 {1, "10000000001"},
                                 4,
                                 {kStart, kPlaced, "", "КЭ11: передан пакет с 0 входа на 0 выход",
                                  "КЭ11: передан пакет с 1 входа на 1 выход", "",
                                  "КЭ12: передан пакет с 0 входа на 1 выход",
                                  "КЭ22: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ23: передан пакет с 0 входа на 1 выход",
                                  "КЭ33: передан пакет с 0 входа на 0 выход", "",
                                  "КЭ23: пакет [???00000101] считан с выхода 3.",
                                  "КЭ33: пакет [10000000001] считан с выхода 4."}},
                    WholeRunCase{"NoPacketsPlaced",
                                 {kNoNetworkInput, "00100001011"},
                                 {kNoNetworkInput, ""},
                                 2,
                                 {kStart, kPlaced, "", ""}},
                    WholeRunCase{"BReplacesAOnASharedInput",
                                 {3, "00100001011"},
                                 {3, "10100001000"},
                                 4,
                                 {kStart, kPlaced, "", "КЭ21: передан пакет с 1 входа на 1 выход",
                                  "", "КЭ22: передан пакет с 1 входа на 0 выход", "",
                                  "КЭ33: передан пакет с 0 входа на 1 выход", "",
                                  "КЭ33: пакет [10100001000] считан с выхода 5."}}),
    [](const testing::TestParamInfo<WholeRunCase>& test) { return test.param.name; });

TEST(RunCycleTest, StageOneConflictWaitsAndAlternatesPriority) {
  RunFixture run({0, "00011111111"}, {1, "00111111111"});
  // A reference, so the checks after the cycle and after the evaluation see the element as it then
  // stands.
  Kel& first = run.scheme(1, 1);
  // Addresses 000 and 001 both ask for output 0 at stage 1. With priority 0 the packet at In0 wins
  // and goes straight, and In1 is the input that waits.
  ASSERT_EQ(first.State, Straight);
  ASSERT_EQ(first.Blocked, 1);

  // Called directly, without the evaluation that would follow in a normal step, so the old setting
  // can still be seen next to the moved packets.
  RunCycle(run.scheme, run.log);
  EXPECT_EQ(first.In1.Packet, "00111111111") << "the loser waits at its input";
  EXPECT_EQ(run.scheme(1, 2).In0.Packet, "00011111111");
  // The priority has passed to In1, which would win if another conflict arose here.
  EXPECT_EQ(first.Priority, 1);
  EXPECT_EQ(first.State, Straight) << "the cycle never changes the setting";
  EXPECT_EQ(first.Blocked, 1);

  // Now only the waiting packet is left in the element, so the conflict is gone and the setting is
  // worked out for it alone.
  EvaluateScheme(run.scheme);
  EXPECT_EQ(first.State, Cross) << "alone at In1 with a '0', the waiting packet crosses";
  EXPECT_EQ(first.Blocked, kNoWaitingInput);
}

// Follows one packet from [1,1] to [1,2]. The priority flips in the cycle in which an element is
// visited holding a packet, not when a packet arrives there.
TEST(RunCycleTest, PriorityTogglesOnlyWhereAPacketWas) {
  RunFixture run({1, "00100001011"}, {kNoNetworkInput, ""});
  run.Cycle();
  EXPECT_EQ(run.scheme(1, 1).Priority, 1);
  EXPECT_EQ(run.scheme(2, 1).Priority, 0);
  EXPECT_EQ(run.scheme(1, 2).Priority, 0) << "the packet arrived after [1,2] was visited";
  run.Cycle();
  EXPECT_EQ(run.scheme(1, 2).Priority, 1);
  EXPECT_EQ(run.scheme(1, 1).Priority, 1) << "an empty element keeps its priority";
}

TEST(RunCycleTest, ReadOutEmptiesTheNetwork) {
  RunFixture run({1, "00100001011"}, {2, "10100001000"});
  // One cycle per stage: after three the packets stand at the network outputs, and it takes the
  // fourth to read them out.
  run.Cycles(3);
  EXPECT_EQ(run.scheme.Output(1).Packet, "00100001011");
  EXPECT_EQ(run.scheme.Output(5).Packet, "10100001000");
  run.Cycle();
  EXPECT_FALSE(HoldsPacket(run.scheme));
}

// Builds the scheme without StartRun, so the log holds neither of the fixed opening lines and the
// cycle's own output stands alone.
TEST(RunCycleTest, EmptyNetworkLogsOnlyTheEmptyLine) {
  Scheme scheme;
  BuildScheme(scheme, kDesignPanelHeight);
  LineLog log;
  RunCycle(scheme, log);
  EXPECT_EQ(log.Lines(), Lines{""});
}

TEST(StartRunTest, RebuildDiscardsPacketsInFlightAndRestartsTheLog) {
  RunFixture run({1, "00100001011"}, {2, "10100001000"});
  // Two cycles carry both packets to the inputs of stage 3 and leave priority 1 behind in [1,1],
  // so the restart has both packets and priorities to clear.
  run.Cycles(2);
  StartRun(run.scheme, kDesignPanelHeight, {0, "11100000000"}, {kNoNetworkInput, ""}, run.log);
  EXPECT_EQ(run.Lines(), (Lines{kStart, kPlaced}));
  EXPECT_EQ(run.scheme(1, 1).In0.Packet, "11100000000");
  EXPECT_TRUE(run.scheme(1, 2).In0.Packet.empty());
  EXPECT_TRUE(run.scheme(2, 2).In1.Packet.empty());
  // Was 1 after the first cycle, so a 0 here shows that the rebuild resets priorities and does not
  // merely replace packets.
  EXPECT_EQ(run.scheme(1, 1).Priority, 0);
}

// Heap in use, as glibc counts it; zero under a sanitizer's allocator.
std::size_t HeapInUse() {
  // uordblks counts bytes in allocated blocks; memory already freed but still held by the
  // allocator is left out and does not look like growth.
  return mallinfo2().uordblks;
}

TEST(RunCycleTest, ThousandsOfCyclesUseNoMoreMemory) {
  Scheme scheme;
  // A log that kept its lines would grow with the number of cycles and hide what the model itself
  // uses.
  testing_support::DiscardingLog log;
  StartRun(scheme, kDesignPanelHeight, {0, "01100000001"}, {4, "01100000010"}, log);
  // A first run before the measurement lets allocations that are made once and kept settle. These
  // two packets collide at stage 3 and need five cycles, so after ten the network is empty.
  for (int i = 0; i < 10; ++i) StepRun(scheme, log);
  const std::size_t before = HeapInUse();
  if (before == 0) GTEST_SKIP() << "the allocator keeps no count";
  for (int run = 0; run < 2000; ++run) {
    StartRun(scheme, kDesignPanelHeight, {0, "01100000001"}, {4, "01100000010"}, log);
    // Six steps are one more than the pair needs, so every run ends with an empty network, the
    // same state in which the first figure was taken.
    for (int i = 0; i < 6; ++i) StepRun(scheme, log);
  }
  // Exact equality is meant: even one small block lost per run would be there 2000 times.
  EXPECT_EQ(HeapInUse(), before);
}

}  // namespace
}  // namespace banyan
