// The SSE2 span routines: the same bits as ScalarSpans, with eight depth entries tested (or
// raised) at a time. Built only behind the x86 gate (x86_local.h); the AVX2 and AVX-512 sets
// take their eight running depths and whole blocks of depth entries from here too.
#pragma once

#include "render3d/x86_local.h"

#if TARVINOX_X86

#include <algorithm>
#include <cstdint>

#include "common/config.h"
#include "common/pixel.h"
#include "render3d/spans_local.h"

namespace render3d_detail {

namespace sse2_spans {

// The depths of the next eight pixels of a span whose running depth is z: z + zStep, ...,
// z + 8 zStep in wrapping 16-bit lanes, the same values the running depth reaches.
inline __m128i nextEightDepths(Depth8 z, Depth8 zStep)
{
    return _mm_add_epi16(_mm_set1_epi16(z), _mm_mullo_epi16(_mm_set1_epi16(zStep), _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8)));
}

// z + k zStep in 16-bit arithmetic: the running depth k pixels on.
inline Depth8 depthAfter(Depth8 z, Depth8 zStep, int k) { return static_cast<Depth8>(z + zStep * k); }

// Eight pixels from s on, all of whose depths matched: texels copied.
inline void copyEight(Pixel32 *s, const Pixel32 *texture, int &u, int &v, int uStep, int vStep)
{
    for (int i = 0; i < 8; ++i) {
        u += uStep;
        v += vStep;
        s[i] = texelAt(texture, u, v);
    }
}

// Eight pixels from s on, all of whose depths matched: texels added, four pixels per
// saturating byte add, the top byte cleared afterwards.
inline void addEight(Pixel32 *s, const Pixel32 *texture, int &u, int &v, int uStep, int vStep)
{
    for (int half = 0; half < 8; half += 4) {
        __m128i texels[4];
        for (int i = 0; i < 4; ++i) {
            u += uStep;
            v += vStep;
            texels[i] = _mm_cvtsi32_si128(static_cast<int>(texelAt(texture, u, v)));
        }
        const __m128i four =
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(texels[0], texels[1]), _mm_unpacklo_epi32(texels[2], texels[3]));
        __m128i *at = reinterpret_cast<__m128i *>(s + half);
        const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(at), four);
        _mm_storeu_si128(at, _mm_and_si128(sum, _mm_set1_epi32(0x00FFFFFF)));
    }
}

// The pixels of a stretch of a span during which neither coordinate reaches a clamp or wraps:
// u and v step as plain integers by uStep and vStep (zero for a coordinate held at 16320).
// z, u and v are left at the last pixel; true when some pixel's depth matched.
template <TexelOp kOp>
SPAN_INLINE bool drawClampFreeRun(ClampFreeStretch run, Depth8 &zRunning, int &u, int &v, int uStep, int vStep)
{
    const Depth8 *d = run.depth;
    Pixel32 *s = run.screen;
    const int n = run.count;
    const Pixel32 *texture = run.texture;
    const Depth8 zStep = run.zStep;
    Depth8 z = zRunning;
    int k = 0;
    int passed = 0;
    // Eight depth tests at a time; a block whose pixels all pass or all fail needs no test
    // per pixel.
    if (n >= 8) {
        __m128i zs = nextEightDepths(z, zStep);
        const __m128i step8 = _mm_set1_epi16(depthAfter(0, zStep, 8));
        for (; k + 8 <= n; k += 8) {
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k));
            const int pass = _mm_movemask_epi8(_mm_cmpeq_epi16(stored, zs));
            passed |= pass;
            zs = _mm_add_epi16(zs, step8);
            if (pass == 0xFFFF) {
                if constexpr (kOp == TexelOp::Copy)
                    copyEight(s + k, texture, u, v, uStep, vStep);
                else
                    addEight(s + k, texture, u, v, uStep, vStep);
            } else if (pass == 0) {
                u += 8 * uStep;
                v += 8 * vStep;
            } else {
                for (int i = 0; i < 8; ++i) {
                    u += uStep;
                    v += vStep;
                    if (pass & (1 << (2 * i)))
                        putTexel<kOp>(s[k + i], texelAt(texture, u, v));
                }
            }
        }
        z = depthAfter(z, zStep, k);
    }
    for (; k < n; ++k) {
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

// The depth span's whole blocks of eight entries from d on, of the n entries in the span: a
// signed maximum is the depth test, and the lanes where the maximum is the span's own depth
// reached the buffer (they are or-ed into `reached`). zs holds the depths of the next eight
// pixels and is left at those after the last whole block; returns the entries done.
inline int raiseWholeBlocks(Depth8 *d, int n, Depth8 zStep, __m128i &zs, __m128i &reached)
{
    const __m128i step8 = _mm_set1_epi16(depthAfter(0, zStep, 8));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m128i *at = reinterpret_cast<__m128i *>(d + k);
        const __m128i raised = _mm_max_epi16(_mm_loadu_si128(at), zs);
        _mm_storeu_si128(at, raised);
        reached = _mm_or_si128(reached, _mm_cmpeq_epi16(raised, zs));
        zs = _mm_add_epi16(zs, step8);
    }
    return k;
}

// The clamp-free walk drawClampedRuns hands its stretches to.
struct ClampFreeRun {
    template <TexelOp kOp>
    SPAN_INLINE static bool draw(ClampFreeStretch run, Depth8 &z, int &u, int &v, int uStep, int vStep)
    {
        return drawClampFreeRun<kOp>(run, z, u, v, uStep, vStep);
    }
};

// A span where a clamp acts somewhere (rare): out of line.
template <TexelOp kOp>
SPAN_OUTLINE bool drawClamped(TexturedSpan span)
{
    return drawClampedRuns<kOp, ClampFreeRun>(span);
}

// A whole textured span: the clamp-free walk where it stays on the texture, else by stretches.
template <TexelOp kOp>
SPAN_INLINE bool drawWholeSpan(const TexturedSpan &span)
{
    if (!staysOnTexture(span))
        return drawClamped<kOp>(span);
    Depth8 z = span.z;
    int u = span.u, v = span.v;
    return drawClampFreeRun<kOp>(stretchOf(span, 0, span.count), z, u, v, span.uStep, span.vStep);
}

} // namespace sse2_spans

struct Sse2Spans {
    SPAN_INLINE static bool depth(const DepthSpan &span)
    {
        using sse2_spans::depthAfter;
        Depth8 *d = span.depthRow + span.start;
        const int n = span.count;
        const Depth8 zStep = span.zStep;
        __m128i zs = sse2_spans::nextEightDepths(span.z, zStep);
        __m128i reached = _mm_setzero_si128();
        // Most spans of small triangles are one block (the branch below with k = 0).
        int k = n < 8 ? 0 : sse2_spans::raiseWholeBlocks(d, n, zStep, zs, reached);
        if (k < n && span.start + k + 8 <= kScreenWidth) {
            // The last one to seven pixels in one go, inside the row: the entries past the
            // span are written back as they were read.
            __m128i *at = reinterpret_cast<__m128i *>(d + k);
            const __m128i stored = _mm_loadu_si128(at);
            const __m128i inSpan = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(n - k)),
                                                   _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
            const __m128i raised = _mm_max_epi16(stored, zs);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(inSpan, raised), _mm_andnot_si128(inSpan, stored)));
            reached = _mm_or_si128(reached, _mm_and_si128(inSpan, _mm_cmpeq_epi16(raised, zs)));
            return _mm_movemask_epi8(reached) != 0;
        }
        bool reachedAny = _mm_movemask_epi8(reached) != 0;
        Depth8 z = depthAfter(span.z, zStep, k);
        for (; k < n; ++k) {
            z = static_cast<Depth8>(z + zStep);
            reachedAny |= d[k] <= z;
            if (d[k] < z)
                d[k] = z;
        }
        return reachedAny;
    }

    // Eight columns at a time, down the rows; the last eight of a row are read where fewer are
    // left, and the columns outside the box are masked off.
    SPAN_INLINE static bool behind(const DepthBox &box)
    {
        const __m128i nearest = _mm_set1_epi16(box.nearest);
        for (int x = box.left; x <= box.right; x += 8) {
            const int at = std::min(x, kScreenWidth - 8);
            const __m128i column = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                                 _mm_set1_epi16(static_cast<std::int16_t>(at)));
            const __m128i inBox =
                _mm_andnot_si128(_mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(x)), column),
                                 _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(box.right + 1)), column));
            const Depth8 *entries = box.depth + box.top * kScreenWidth + at;
            for (int y = box.top; y <= box.bottom; ++y, entries += kScreenWidth) {
                const __m128i farther =
                    _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(entries)), nearest);
                if (_mm_movemask_epi8(_mm_andnot_si128(farther, inBox)) != 0)
                    return false;
            }
        }
        return true;
    }

    SPAN_INLINE static bool textured(const TexturedSpan &span)
    {
        return sse2_spans::drawWholeSpan<TexelOp::Copy>(span);
    }
    SPAN_INLINE static bool texturedAdd(const TexturedSpan &span)
    {
        return sse2_spans::drawWholeSpan<TexelOp::Add>(span);
    }
};

} // namespace render3d_detail

#endif // TARVINOX_X86
