#include "model/cycle.h"

#include "model/messages.h"

namespace banyan {
namespace {

void ReadOut(KNt& output, int row, int number, Log& log) {
  if (!output.Packet.empty()) {
    log.Append(ReadOutMessage(row, Scheme::kStages, output.Packet, number));
  }
  PutPacket(output, "");
}

// Moves the packet at one input through the element's setting: straight keeps
// the port number, cross swaps it.
void Transfer(Kel& e, int row, int stage, int input, Log& log) {
  KNt& from = input == 0 ? e.In0 : e.In1;
  if (e.State == Straight || e.State == Cross) {
    const int output = e.State == Straight ? input : 1 - input;
    PutPacket(output == 0 ? e.Out0 : e.Out1, from.Packet);
    log.Append(TransferMessage(row, stage, input, output));
  }
  PutPacket(from, "");
}

void CycleElement(Kel& e, int row, int stage, Log& log) {
  if (stage == Scheme::kStages) {
    ReadOut(e.Out0, row, 2 * row - 2, log);
    ReadOut(e.Out1, row, 2 * row - 1, log);
  }
  if (e.In0.Packet.empty() && e.In1.Packet.empty()) return;
  if (e.Blocked == 0 || e.Blocked == 1) log.Append(BlockedMessage(row, stage, e.Blocked));
  // A waiting packet stays at its input, and through the link on the
  // previous stage's output wire.
  if (!e.In0.Packet.empty() && e.Blocked != 0) Transfer(e, row, stage, 0, log);
  if (!e.In1.Packet.empty() && e.Blocked != 1) Transfer(e, row, stage, 1, log);
  e.Priority = e.Priority == 0 ? 1 : 0;
}

}  // namespace

void RunCycle(Scheme& scheme, Log& log) {
  log.Append("");
  for (int stage = Scheme::kStages; stage >= 1; --stage) {
    for (int row = 1; row <= Scheme::kRows; ++row) {
      CycleElement(scheme(row, stage), row, stage, log);
    }
  }
}

}  // namespace banyan
