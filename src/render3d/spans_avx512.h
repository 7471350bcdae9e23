// The AVX-512 span routines (with the byte-and-word and 128/256-bit extensions): the depth
// span tests and raises eight entries at a time as the SSE2 one does, and a span of one to
// seven pixels, or its last one to seven, under a mask of its pixels, which needs neither a
// blend nor room past its end in the row. The other routines are the AVX2 ones.
//
// Built for these extensions on their own (a target attribute), like the AVX2 routines; the
// fills call them only where the processor has them.
#pragma once

#include <cstdint>

#include <immintrin.h>

#include "common/config.h"
#include "render3d/spans.h"
#include "render3d/spans_avx2.h"
#include "render3d/spans_sse2.h"

#if defined(__GNUC__)
#define SPAN_AVX512_TARGET "avx2,bmi,bmi2,avx512f,avx512bw,avx512vl"
#define SPAN_AVX512 [[gnu::target(SPAN_AVX512_TARGET)]]
#else
#define SPAN_AVX512_TARGET ""
#define SPAN_AVX512
#endif

namespace render3d_detail {

// Only to be called where the processor has these extensions (processorHasAvx512()).
struct Avx512Spans {
    SPAN_AVX512 static bool depth(const DepthSpan &span)
    {
        Depth8 *d = span.depthRow + span.start;
        const int n = span.count;
        // Whole blocks of eight as the SSE2 span takes them.
        __m128i zs = sse2_spans::nextEightDepths(span.z, span.zStep);
        __m128i reached = _mm_setzero_si128();
        const int k = sse2_spans::raiseWholeBlocks(d, n, span.zStep, zs, reached);
        bool reachedAny = _mm_movemask_epi8(reached) != 0;
        if (k < n) {
            // The last one to seven pixels under a mask: entries past the span are neither read
            // nor written.
            const auto inSpan = static_cast<__mmask8>((1u << (n - k)) - 1u);
            const __m128i stored = _mm_maskz_loadu_epi16(inSpan, d + k);
            reachedAny |= _mm_mask_cmpge_epi16_mask(inSpan, zs, stored) != 0;
            _mm_mask_storeu_epi16(d + k, inSpan, _mm_max_epi16(stored, zs));
        }
        return reachedAny;
    }
    SPAN_AVX512 static bool behind(const DepthBox &box) { return Avx2Spans::behind(box); }
    SPAN_AVX512 static bool textured(const TexturedSpan &span) { return Avx2Spans::textured(span); }
    SPAN_AVX512 static bool texturedAdd(const TexturedSpan &span) { return Avx2Spans::texturedAdd(span); }
};

// True when the processor this runs on has AVX2, the bit-manipulation extensions and the
// AVX-512 foundation, byte-and-word and vector-length extensions (and the system saves their
// registers).
inline bool processorHasAvx512()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

} // namespace render3d_detail
