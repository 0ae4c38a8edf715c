#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/log.h"
#include "model/messages.h"
#include "model/packet.h"
#include "model/run.h"
#include "model/scheme.h"

namespace banyan::testing_support {

// A whole run as the window does it: build with A and B placed, then cycles.
class RunFixture {
 public:
  RunFixture(const Placement& a, const Placement& b) {
    StartRun(scheme, kDesignPanelHeight, a, b, log);
  }
  void Cycle() { StepRun(scheme, log); }
  void Cycles(int count) {
    for (int i = 0; i < count; ++i) Cycle();
  }
  const std::vector<std::string>& Lines() const { return log.Lines(); }

  Scheme scheme;
  LineLog log;
};

// Every packet where it now sits: at an element input (a wire's far end holds
// the same packet and is not counted again), or at a network output.
inline std::multiset<std::string> PacketsInNetwork(const Scheme& scheme) {
  std::multiset<std::string> packets;
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      for (const KNt* in : {&scheme(row, stage).In0, &scheme(row, stage).In1}) {
        if (!in->Packet.empty()) packets.insert(in->Packet);
      }
    }
  }
  for (int n = 0; n < Scheme::kPorts; ++n) {
    if (!scheme.Output(n).Packet.empty()) packets.insert(scheme.Output(n).Packet);
  }
  return packets;
}

// Whether a log line is one of the blocking lines: a packet waits.
inline bool IsBlockingLine(const std::string& line) {
  for (int row = 1; row <= Scheme::kRows; ++row) {
    for (int stage = 1; stage <= Scheme::kStages; ++stage) {
      if (line == BlockedMessage(row, stage, 0) || line == BlockedMessage(row, stage, 1)) {
        return true;
      }
    }
  }
  return false;
}

// A log that keeps nothing, when only the network matters.
class DiscardingLog final : public Log {
 public:
  void Append(std::string_view /*line*/) override {}
  void Clear() override {}
};

}  // namespace banyan::testing_support
