#include "core/engines/cpu_builds.h"

namespace banyan::load {

bool CpuRuns(CpuLevel level) {
  switch (level) {
    case CpuLevel::Baseline:
      return true;
    case CpuLevel::X86_64_V3:
#if BANYAN_HAS_V3
      // The features of x86-64-v3 that both compilers can ask the CPU for;
      // every CPU with AVX2 and BMI2 has the rest.
      return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("fma") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("sse4.2");
#else
      return false;
#endif
  }
  return false;
}

CpuLevel BestCpuLevel() {
  static const CpuLevel best =
      CpuRuns(CpuLevel::X86_64_V3) ? CpuLevel::X86_64_V3 : CpuLevel::Baseline;
  return best;
}

const char* CpuLevelName(CpuLevel level) {
  return level == CpuLevel::X86_64_V3 ? "x86-64-v3" : "baseline";
}

}  // namespace banyan::load
