#pragma once

#include <cstdint>

#include "core/fabrics/study_settings.h"

namespace banyan::load {

// The bytes one run of the network holds on the engine that runs it, for
// sizing the threads to the memory.
std::uint64_t RunBytes(const StudySettings& settings);

}  // namespace banyan::load
