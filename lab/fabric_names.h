#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lab/lab_session.h"

namespace banyan::lab {

// The fabrics, wirings and buffer depths as banyan-load names them on its
// command line, and the lab in its scenarios.
std::optional<load::FabricKind> FabricNamed(std::string_view name);
std::string_view FabricName(load::FabricKind fabric);
std::optional<load::Wiring> WiringNamed(std::string_view name);
std::string_view WiringName(load::Wiring wiring);
// single (1), none (0), or a FIFO's depth up to 64.
std::optional<int> DepthNamed(std::string_view name);
std::string DepthName(int depth);

// Why the settings name no fabric the lab draws, in banyan-load's words
// ("--radix: ..."), or nothing. `named` says which of the fabric's options
// were given at all: one that does not apply is refused whatever its value.
struct NamedOptions {
  bool Wiring = false;
  bool Buffer = false;
};
std::string FabricProblem(const LabSettings& settings, NamedOptions named);

}  // namespace banyan::lab
