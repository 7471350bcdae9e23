// The AVX2 span routines: the same bits as ScalarSpans. The textured spans test eight depth
// entries at a time, fetch the eight texels with one gather and store them under the mask of
// the passing pixels, so a span shorter than eight pixels (or its last one to seven) goes
// through the same path, its lanes past the span's end masked off; one of at most eight
// pixels that stays on the texture (shortTextured) also skips the set-up of a longer walk.
// The depth span is the SSE2 one (borrowed, spans_local.h).
//
// Built behind the x86 gate, for AVX2 on its own (x86_local.h); the fills call these only
// where the processor has AVX2.
#pragma once

#include "render3d/x86_local.h"

#if TARVINOX_X86

#include <algorithm>
#include <cstdint>

#include "common/config.h"
#include "common/pixel.h"
#include "render3d/spans_local.h"
#include "render3d/spans_sse2_local.h"

namespace render3d_detail {

namespace avx2_spans {

// The pixels of a stretch of a span during which neither coordinate reaches a clamp or wraps:
// u and v step as plain integers (a step of zero for a coordinate held at 16320). A block of
// eight depth entries is read only where it fits in the row (run.room); the pixels of a block
// that would not are drawn one at a time. z, u and v are left at the last pixel; true when
// some pixel's depth matched.
template <TexelOp kOp>
X86_AVX2_INLINE bool drawClampFreeRun(ClampFreeStretch run, Depth8 &zRunning, int &u, int &v, int uStep, int vStep)
{
    const __m128i lane16 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lane32 = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    const Depth8 *d = run.depth;
    Pixel32 *s = run.screen;
    const int n = run.count, room = run.room;
    const Pixel32 *texture = run.texture;
    const int *texels = reinterpret_cast<const int *>(texture);
    const Depth8 zStep = run.zStep;
    Depth8 z = zRunning;
    int k = 0;
    int passed = 0;
    __m128i zs = sse2_spans::nextEightDepths(z, zStep);
    const __m128i zStep8 = _mm_set1_epi16(sse2_spans::depthAfter(0, zStep, 8));
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(_mm256_set1_epi32(uStep), lane32));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(_mm256_set1_epi32(vStep), lane32));
    const __m256i uStep8 = _mm256_set1_epi32(8 * uStep), vStep8 = _mm256_set1_epi32(8 * vStep);
    for (; k < n && k + 8 <= room; k += 8) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k));
        const __m128i inSpan = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(std::min(n - k, 8))), lane16);
        const __m128i pass16 = _mm_and_si128(_mm_cmpeq_epi16(stored, zs), inSpan);
        const int passMask = _mm_movemask_epi8(pass16);
        passed |= passMask;
        if (passMask != 0) {
            const __m256i pass = _mm256_cvtepi16_epi32(pass16);
            // Texel (u >> 6, v >> 6): both lie in 0..16320, so the index is v / 64 * 256 + u / 64.
            const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(vs, 6), 8),
                                                  _mm256_srli_epi32(us, 6));
            __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, pass, 4);
            int *at = reinterpret_cast<int *>(s + k);
            if constexpr (kOp == TexelOp::Add)
                texel = _mm256_and_si256(_mm256_adds_epu8(_mm256_maskload_epi32(at, pass), texel),
                                         _mm256_set1_epi32(0x00FFFFFF));
            _mm256_maskstore_epi32(at, pass, texel);
        }
        zs = _mm_add_epi16(zs, zStep8);
        us = _mm256_add_epi32(us, uStep8);
        vs = _mm256_add_epi32(vs, vStep8);
    }
    const int done = std::min(k, n);
    z = sse2_spans::depthAfter(z, zStep, done);
    u += done * uStep;
    v += done * vStep;
    for (k = done; k < n; ++k) {
        z = static_cast<Depth8>(z + zStep);
        u += uStep;
        v += vStep;
        if (z == d[k]) {
            putTexel<kOp>(s[k], texelAt(texture, u, v));
            passed = 1;
        }
    }
    zRunning = z;
    return passed != 0;
}

// The clamp-free walk drawClampedRuns hands its stretches to: built for AVX2 and not always
// inlined (drawClampedRuns, which has no target, could not take it), so drawClamped flattens.
struct ClampFreeRun {
    template <TexelOp kOp>
    X86_AVX2 static bool draw(ClampFreeStretch run, Depth8 &z, int &u, int &v, int uStep, int vStep)
    {
        return drawClampFreeRun<kOp>(run, z, u, v, uStep, vStep);
    }
};

// A span where a clamp acts somewhere (rare): out of line, with the clamp-free walk inlined.
template <TexelOp kOp>
X86_AVX2_FLATTEN SPAN_OUTLINE bool drawClamped(TexturedSpan span)
{
    return drawClampedRuns<kOp, ClampFreeRun>(span);
}

// A whole textured span: the clamp-free walk where it stays on the texture, else by stretches.
template <TexelOp kOp>
X86_AVX2_INLINE bool drawWholeSpan(const TexturedSpan &span)
{
    if (!staysOnTexture(span))
        return drawClamped<kOp>(span);
    Depth8 z = span.z;
    int u = span.u, v = span.v;
    return drawClampFreeRun<kOp>(stretchOf(span, 0, span.count), z, u, v, span.uStep, span.vStep);
}

// u and v of pixels 1 .. 8 of a span (u + k uStep, v + k vStep) side by side in 16-bit lanes,
// v in the upper half of each pixel's lane: the true values while they stay within 0..16320.
X86_AVX2_INLINE __m256i sideBySide(std::uint16_t u, std::uint16_t v)
{
    return _mm256_set1_epi32(static_cast<int>(u | (std::uint32_t{v} << 16)));
}

X86_AVX2_INLINE __m256i texelsAtSideBySide(const TexturedSpan &span)
{
    const __m256i steps = sideBySide(static_cast<std::uint16_t>(span.uStep), static_cast<std::uint16_t>(span.vStep));
    return _mm256_add_epi16(sideBySide(span.u, span.v),
                            _mm256_mullo_epi16(steps, _mm256_setr_epi16(1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8)));
}

// The texel index (v >> 6) * 256 + (u >> 6) of each lane of texelsAtSideBySide: (v << 16) >> 14
// with its low byte cleared, and the low byte of the lane >> 6.
X86_AVX2_INLINE __m256i texelIndexSideBySide(__m256i at)
{
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(at, 14), _mm256_set1_epi32(~0xFF)),
                           _mm256_and_si256(_mm256_srli_epi32(at, 6), _mm256_set1_epi32(0xFF)));
}

} // namespace avx2_spans

// Only to be called where the processor has AVX2 (processorHasAvx2()).
struct Avx2Spans : private Sse2Spans {
    using Sse2Spans::depth;

    // Sixteen columns at a time, as Sse2Spans::behind takes eight.
    X86_AVX2 static bool behind(const DepthBox &box)
    {
        const __m256i nearest = _mm256_set1_epi16(box.nearest);
        for (int x = box.left; x <= box.right; x += 16) {
            const int at = std::min(x, kScreenWidth - 16);
            const __m256i column =
                _mm256_add_epi16(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                 _mm256_set1_epi16(static_cast<std::int16_t>(at)));
            const __m256i afterRight = _mm256_set1_epi16(static_cast<std::int16_t>(box.right + 1));
            const __m256i inBox =
                _mm256_andnot_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(x)), column),
                                    _mm256_cmpgt_epi16(afterRight, column));
            const Depth8 *entries = box.depth + box.top * kScreenWidth + at;
            for (int y = box.top; y <= box.bottom; ++y, entries += kScreenWidth) {
                const __m256i farther =
                    _mm256_cmpgt_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(entries)), nearest);
                if (!_mm256_testc_si256(farther, inBox))
                    return false;
            }
        }
        return true;
    }
    X86_AVX2 static bool textured(const TexturedSpan &span)
    {
        return avx2_spans::drawWholeSpan<TexelOp::Copy>(span);
    }
    X86_AVX2 static bool texturedAdd(const TexturedSpan &span)
    {
        return avx2_spans::drawWholeSpan<TexelOp::Add>(span);
    }
    // A span of at most eight pixels whose coordinates stay on the texture (staysOnTexture):
    // where the row has room for a block of eight from its start, one pass with u and v side
    // by side in 16-bit lanes (v in the upper half of each pixel's lane); else as textured().
    template <TexelOp kOp>
    X86_AVX2 static bool shortTextured(const TexturedSpan &span)
    {
        if (span.start + 8 > kScreenWidth)
            return avx2_spans::drawWholeSpan<kOp>(span);
        const Depth8 *d = span.depthRow + span.start;
        const __m128i inSpan = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(span.count)),
                                               _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        const __m128i pass16 = _mm_and_si128(
            inSpan, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d)),
                                    sse2_spans::nextEightDepths(span.z, span.zStep)));
        if (_mm_movemask_epi8(pass16) == 0)
            return false;
        const __m256i at = avx2_spans::texelsAtSideBySide(span);
        const __m256i pass = _mm256_cvtepi16_epi32(pass16);
        Pixel32 *s = span.screenRow + span.start;
        int *to = reinterpret_cast<int *>(s);
        __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int *>(span.texture),
                                                    avx2_spans::texelIndexSideBySide(at), pass, 4);
        if constexpr (kOp == TexelOp::Add)
            texel = _mm256_and_si256(_mm256_adds_epu8(_mm256_maskload_epi32(to, pass), texel),
                                     _mm256_set1_epi32(0x00FFFFFF));
        _mm256_maskstore_epi32(to, pass, texel);
        return true;
    }
};

} // namespace render3d_detail

#endif // TARVINOX_X86
