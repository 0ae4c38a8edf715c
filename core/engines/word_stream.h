#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/engines/cpu_builds.h"

namespace banyan::load {

// Whole words of random bits for one batch of the fast engine: four
// xoshiro256** generators side by side, one vector register wide, their
// states drawn from Philox by (seed, load, batch), so that a batch's stream
// does not depend on the thread that runs it or on its load's place in a
// sweep. xoshiro's multiplications by 5 and 9 are shifts and adds, which
// vector registers do four at a time.
class WordStream {
 public:
  WordStream(std::uint64_t seed, std::uint32_t load, std::uint32_t batch,
             CpuLevel cpu = BestCpuLevel());

  // The next words of the stream, four at a time: a count that is not a
  // multiple of four leaves the rest of the last four unused.
  void Fill(std::uint64_t* words, std::size_t count);

 private:
  void FillBaseline(std::uint64_t* words, std::size_t count);
  void FillV3(std::uint64_t* words, std::size_t count);
  void Generate(std::uint64_t* words, std::size_t count);

  CpuLevel cpu_;
  // [state word][lane]
  std::array<std::array<std::uint64_t, 4>, 4> state_{};
};

}  // namespace banyan::load
