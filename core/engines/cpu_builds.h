#pragma once

// The hot loops are built for two CPU levels on amd64: the baseline every
// amd64 runs, and x86-64-v3 (AVX2 and the bit instructions beside it:
// Haswell, Zen and later). The level is chosen here, once, from what the CPU
// reports; a target with a single build (WebAssembly, other CPUs) has only
// the baseline.
//
// A hot function is written once, always inlined, and entered through one
// thin wrapper per level, the x86-64-v3 one marked BANYAN_TARGET_V3; its
// caller picks the wrapper by the level it was given, so a test can run
// either build on a machine that has both.

namespace banyan::load {

enum class CpuLevel { Baseline, X86_64_V3 };

// Whether this build and CPU can run `level`.
bool CpuRuns(CpuLevel level);
// The highest level that runs here.
CpuLevel BestCpuLevel();
const char* CpuLevelName(CpuLevel level);

}  // namespace banyan::load

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define BANYAN_HAS_V3 1
#define BANYAN_TARGET_V3 __attribute__((target("arch=x86-64-v3")))
#else
#define BANYAN_HAS_V3 0
#endif

#define BANYAN_ALWAYS_INLINE inline __attribute__((always_inline))
