// The one gate to the object renderer's x86 code: whether it is built, the target attributes
// its AVX2 and AVX-512 functions carry, and the processor checks that let them run.
//
// TARVINOX_X86 is 1 where GCC or Clang builds for x86 with SSE2 (Linux, MinGW) and the build
// is not the portable one; then the SSE2 routines are built for the baseline and the AVX2 and
// AVX-512 ones for their extensions alone (a target attribute), so the program still runs on
// any x86-64 processor and calls them only where the checks below say it may. Anywhere else
// (another processor family, another compiler, the portable build) TARVINOX_X86 is 0, nothing
// x86 is compiled and the plain routines serve.
#pragma once

#if TARVINOX_SIMD && defined(__GNUC__) && defined(__SSE2__) &&                             \
    (defined(__x86_64__) || defined(__i386__))
#define TARVINOX_X86 1
#else
#define TARVINOX_X86 0
#endif

#if TARVINOX_X86

#include <immintrin.h>

// The extensions the AVX-512 routines use: the foundation, byte-and-word and vector-length
// parts, with AVX2 and the bit-manipulation instructions beside them.
#define X86_AVX512_EXTENSIONS "avx2,bmi,bmi2,avx512f,avx512bw,avx512vl"

// A function built for AVX2, or for the AVX-512 extensions; _INLINE is one that is always
// inlined (into a caller built for the same extensions or more); _FLATTEN one that inlines
// every call it makes, so that a whole fill is one function in that encoding.
#define X86_AVX2 [[gnu::target("avx2")]]
#define X86_AVX2_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline
#define X86_AVX2_FLATTEN [[gnu::target("avx2"), gnu::flatten]]
#define X86_AVX512 [[gnu::target(X86_AVX512_EXTENSIONS)]]
#define X86_AVX512_INLINE [[gnu::target(X86_AVX512_EXTENSIONS), gnu::always_inline]] inline
#define X86_AVX512_FLATTEN [[gnu::target(X86_AVX512_EXTENSIONS), gnu::flatten]]

namespace render3d_detail {

// True when the processor this runs on has AVX2 (and the system saves its registers).
inline bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }

// True when it has every extension in X86_AVX512_EXTENSIONS (and the system saves their
// registers).
inline bool processorHasAvx512()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

} // namespace render3d_detail

#endif // TARVINOX_X86
