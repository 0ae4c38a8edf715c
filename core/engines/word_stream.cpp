/*
 * Fills arrays with random 64-bit words from four xoshiro256** generators advanced in lockstep.
 * The constructor seeds each generator from one Philox block; Fill then picks the build for the
 * processor, and both builds inline the same Generate, so they give the same words. The state
 * carries over between calls, so what a call yields depends on the sizes of the calls before it.
 */
#include "core/engines/word_stream.h"

#include "core/fabrics/random123.h"

#include <cstring>

namespace banyan::load {
namespace {

// Apart from every stream the reference engine draws.
constexpr std::uint64_t kWordStreamTag = 0x5ead;

// The lanes never pass through a call, whose convention would differ between
// the two builds: they are worked on in the loop itself.
using Lanes = std::uint64_t __attribute__((vector_size(32)));

}  // namespace

// A level this processor cannot run becomes the baseline here, so Fill can choose by cpu_ without
// asking again.
WordStream::WordStream(std::uint64_t seed, std::uint32_t load, std::uint32_t batch, CpuLevel cpu)
    : cpu_(CpuRuns(cpu) ? cpu : CpuLevel::Baseline) {
  const r123::Philox4x64 philox;
  const r123::Philox4x64::key_type key = {{seed, kWordStreamTag}};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    // The lane number in the counter gives each generator a block of its own under the one key.
    const r123::Philox4x64::ctr_type r = philox({{lane, load, batch, kWordStreamTag}}, key);
    for (std::size_t k = 0; k < 4; ++k) state_[k][lane] = r[k];
    if ((r[0] | r[1] | r[2] | r[3]) == 0) state_[0][lane] = 1;  // xoshiro's one bad state
  }
}

BANYAN_ALWAYS_INLINE void WordStream::Generate(std::uint64_t* words, std::size_t count) {
  Lanes s[4];
  std::memcpy(s, state_.data(), sizeof s);
  for (std::size_t i = 0; i < count; i += 4) {
    const Lanes times5 = s[1] + (s[1] << 2);
    const Lanes rotated = (times5 << 7) | (times5 >> 57);
    const Lanes result = rotated + (rotated << 3);
    // Taken before s[1] changes below: the update needs its old value.
    const Lanes t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = (s[3] << 45) | (s[3] >> 19);
    if (i + 4 <= count) {
      std::memcpy(words + i, &result, sizeof result);
    } else {
      // With a count of 6 the second pass writes lanes 0 and 1 only, yet all four advance: filling
      // 6 and then 2 differs from filling 8.
      for (std::size_t lane = 0; i + lane < count; ++lane) words[i + lane] = result[lane];
    }
  }
  std::memcpy(state_.data(), s, sizeof s);
}

void WordStream::FillBaseline(std::uint64_t* words, std::size_t count) {
  Generate(words, count);
}

#if BANYAN_HAS_V3
BANYAN_TARGET_V3 void WordStream::FillV3(std::uint64_t* words, std::size_t count) {
  Generate(words, count);
}
#endif

void WordStream::Fill(std::uint64_t* words, std::size_t count) {
#if BANYAN_HAS_V3
  if (cpu_ == CpuLevel::X86_64_V3) {
    FillV3(words, count);
    return;
  }
#endif
  FillBaseline(words, count);
}

}  // namespace banyan::load
