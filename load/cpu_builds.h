#pragma once

// The hot loops are built twice, for the baseline amd64 and for CPUs with
// AVX2 and the bit instructions beside it (x86-64-v3: Haswell, Zen and
// later); the loader picks one as the program starts, so the package runs on
// every amd64.
#define BANYAN_HOT __attribute__((target_clones("arch=x86-64-v3", "default")))
