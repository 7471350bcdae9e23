// The AVX-512 span routines (with the byte-and-word and 128/256-bit extensions): a span of at
// most eight pixels (most spans of small triangles) is drawn in one pass under a mask of its
// pixels, which needs neither a blend nor room past its end in the row; the depth span takes
// a longer one eight entries at a time as the SSE2 one does, its last one to seven under the
// mask. Longer textured spans, and those whose coordinates reach a clamp, are the AVX2 ones,
// and so is the test of a box behind the depth (borrowed, spans_local.h).
//
// Built behind the x86 gate, for these extensions on their own (x86_local.h); the fills call
// these only where the processor has them.
#pragma once

#include "render3d/x86_local.h"

#if TARVINOX_X86

#include <cstdint>

#include "common/config.h"
#include "render3d/spans_avx2_local.h"
#include "render3d/spans_local.h"
#include "render3d/spans_sse2_local.h"

namespace render3d_detail {

// Only to be called where the processor has these extensions (processorHasAvx512()).
struct Avx512Spans : private Avx2Spans {
    using Avx2Spans::behind;
    using Avx2Spans::textured;
    using Avx2Spans::texturedAdd;

    X86_AVX512 static bool depth(const DepthSpan &span)
    {
        Depth8 *d = span.depthRow + span.start;
        const int n = span.count;
        __m128i zs = sse2_spans::nextEightDepths(span.z, span.zStep);
        if (n <= 8) {
            // Most spans of small triangles: one masked pass.
            const auto inSpan = static_cast<__mmask8>(_bzhi_u32(0xFFu, static_cast<unsigned>(n)));
            const __m128i stored = _mm_maskz_loadu_epi16(inSpan, d);
            _mm_mask_storeu_epi16(d, inSpan, _mm_max_epi16(stored, zs));
            return _mm_mask_cmpge_epi16_mask(inSpan, zs, stored) != 0;
        }
        // Whole blocks of eight as the SSE2 span takes them.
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
    // A span of at most eight pixels whose coordinates stay on the texture (staysOnTexture) in
    // one masked pass: its pixels' depths, and u and v side by side in 16-bit lanes (v in the
    // upper half of each pixel's lane); the texels of the matching pixels gathered and stored
    // under the mask.
    template <TexelOp kOp>
    X86_AVX512 static bool shortTextured(const TexturedSpan &span)
    {
        const auto inSpan = static_cast<__mmask8>(_bzhi_u32(0xFFu, static_cast<unsigned>(span.count)));
        const Depth8 *d = span.depthRow + span.start;
        const __m128i zs = sse2_spans::nextEightDepths(span.z, span.zStep);
        const __mmask8 pass = _mm_mask_cmpeq_epi16_mask(inSpan, _mm_maskz_loadu_epi16(inSpan, d), zs);
        if (pass == 0)
            return false;
        const __m256i index = avx2_spans::texelIndexSideBySide(avx2_spans::texelsAtSideBySide(span));
        Pixel32 *s = span.screenRow + span.start;
        __m256i texel = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), pass, index,
                                                     reinterpret_cast<const int *>(span.texture), 4);
        if constexpr (kOp == TexelOp::Add)
            texel = _mm256_and_si256(_mm256_adds_epu8(_mm256_maskz_loadu_epi32(pass, s), texel),
                                     _mm256_set1_epi32(0x00FFFFFF));
        _mm256_mask_storeu_epi32(s, pass, texel);
        return true;
    }
};

} // namespace render3d_detail

#endif // TARVINOX_X86
