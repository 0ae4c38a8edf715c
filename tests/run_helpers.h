#pragma once

#include <string>
#include <vector>

#include "model/log.h"
#include "model/packet.h"
#include "model/run.h"
#include "model/scheme.h"

namespace banyan::testing_support {

inline constexpr int kDesignPanelHeight = 145;

// A whole run as the window does it: build with A and B placed, then cycles.
class RunFixture {
 public:
  RunFixture(Placement a, Placement b) { StartRun(scheme, kDesignPanelHeight, a, b, log); }
  void Cycle() { StepRun(scheme, log); }
  void Cycles(int count) {
    for (int i = 0; i < count; ++i) Cycle();
  }
  const std::vector<std::string>& Lines() const { return log.Lines(); }

  Scheme scheme;
  LineLog log;
};

}  // namespace banyan::testing_support
