#pragma once

// Random123's counter-based generators. Its feature check refuses every
// architecture its authors have not tried, WebAssembly among them, though
// the generators are plain 32- and 64-bit integer arithmetic. For
// WebAssembly the features it would work out are given here in full (no
// assembly, no vector instructions, clang's 128-bit integers), and its check
// is passed by; every other target includes it as it is.
#if defined(__wasm__)
// NOLINTBEGIN(bugprone-reserved-identifier)
#define __gccfeatures_dot_hpp
#define R123_STATIC_INLINE static __inline__
#define R123_FORCE_INLINE(decl) decl __attribute__((always_inline))
#define R123_CUDA_DEVICE
#define R123_ASSERT(x) assert(x)
#define R123_BUILTIN_EXPECT(expr, likely) __builtin_expect(expr, likely)
#define R123_USE_AES_NI 0
#define R123_USE_SSE4_2 0
#define R123_USE_SSE4_1 0
#define R123_USE_SSE 0
#define R123_USE_AES_OPENSSL 0
#define R123_USE_GNU_UINT128 1
#define R123_USE_ASM_GNU 0
#define R123_USE_CPUID_MSVC 0
#define R123_USE_X86INTRIN_H 0
#define R123_USE_IA32INTRIN_H 0
#define R123_USE_XMMINTRIN_H 0
#define R123_USE_EMMINTRIN_H 0
#define R123_USE_SMMINTRIN_H 0
#define R123_USE_WMMINTRIN_H 0
#define R123_USE_INTRIN_H 0
#define R123_USE_MULHILO32_ASM 0
#define R123_USE_MULHILO64_MSVC_INTRIN 0
#define R123_USE_MULHILO64_CUDA_INTRIN 0
#define R123_USE_MULHILO64_OPENCL_INTRIN 0
#define R123_USE_MULHILO64_MULHI_INTRIN 0
#define R123_USE_MULHILO64_ASM 0
#define R123_USE_MULHILO32_MULHI_INTRIN 0
// NOLINTEND(bugprone-reserved-identifier)
#include <cassert>
#include <cstdint>
#endif

#include <Random123/philox.h>
