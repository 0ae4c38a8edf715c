#pragma once

#include <cstdint>

namespace banyan::load {

// How many independent batches a load point's measured cycles are split into;
// each batch is a run of its own with its own warm-up, and the batches' means
// give the confidence intervals. Either engine sizes a batch by it.
std::uint32_t BatchCount(std::uint64_t cycles);
// The measured cycles of one batch.
std::uint64_t BatchCycles(std::uint64_t cycles, std::uint32_t batch);

}  // namespace banyan::load
