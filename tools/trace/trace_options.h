#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/scheme.h"

namespace banyan::trace {

// One packet as the window's fields would hold it.
struct PacketFields {
  int Input = kNoNetworkInput;
  std::string OutputText;
  std::string InfoText;
};

struct TraceOptions {
  PacketFields A{1, "1", "11"};  // the window's initial values
  PacketFields B{2, "5", "8"};
  std::optional<std::uint64_t> Cycles;  // none: run until the network is empty
  bool Help = false;
  bool Version = false;
};

// Either options or a one-line message naming what is wrong.
struct ParseResult {
  std::optional<TraceOptions> Options;
  std::string Error;
};

ParseResult ParseTraceOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace banyan::trace
