#pragma once

#include <memory>

#include "core/fabrics/fabric.h"
#include "core/fabrics/study_settings.h"

namespace banyan::load {

// The fabric of the settings: BanyanNetwork for RunsOnBanyanNetwork's.
std::unique_ptr<SwitchFabric> MakeFabric(const StudySettings& settings);

}  // namespace banyan::load
