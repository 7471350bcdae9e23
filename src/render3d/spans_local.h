// Private to the triangle fills: one span (the drawn part of one row) as the span routines
// take it, the exact per-pixel rule every span set must follow, and what the sets share.
//
// A span set is a type with these static functions:
//     static bool depth(const DepthSpan &);           // true when some pixel's depth was at
//                                                     // least its entry (raised or equal)
//     static bool behind(const DepthBox &);           // true when every entry of the box is
//                                                     // larger than its nearest depth: a depth
//                                                     // pass can pass over the triangle
//     static bool textured(const TexturedSpan &);     // copies texels
//     static bool texturedAdd(const TexturedSpan &);  // adds texels, saturating
// The textured spans return true when some pixel's depth matched. A set may also draw the
// commonest spans of small triangles its own way, those of at most eight pixels whose
// coordinates stay on the texture (shortOnTexture):
//     template <TexelOp> static bool shortTextured(const TexturedSpan &);
// The eight-row fills hand each textured span to drawTexturedSpan below, which alone picks
// that path (the row-by-row walk draws with the plain set, which has none).
//
// Two sets: ScalarSpans (spans_scalar_local.h), the plain reference, and the vector set
// (fills_simd.cpp, on Highway, built for each of its targets), which draws the same bits
// several entries at a time. The fills pick one set when they are built.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/config.h"
#include "common/pixel.h"
#include "render3d/render3d.h"

// The span routines run once per row of every triangle: inlined into the fills, they keep
// the set-up of a small triangle short. A rare slow path stays out of line.
#if defined(__GNUC__)
#define SPAN_INLINE [[gnu::always_inline]] inline
#define SPAN_OUTLINE [[gnu::noinline]]
#else
#define SPAN_INLINE inline
#define SPAN_OUTLINE
#endif

namespace render3d_detail {

using Texel64 = std::int16_t; // texture coordinate or step, texels x 64 (6 fractional bits)

constexpr int kTexelMax64 = 16320; // texel 255 in 64ths: a running coordinate never goes past it

// The depth fill's span: entries start .. start + count - 1 of one row. Pixel k (1-based)
// has depth z + k * zStep, wrapped to 16 bits, and raises the entry to it if it is larger.
// The span reached the buffer where that depth was at least the entry before the pixel.
struct DepthSpan {
    Depth8 *depthRow; // column 0 of the row
    int start, count; // count >= 1, and start + count <= 319
    Depth8 z, zStep;  // x8 depth just left of the first pixel, and per pixel
};

// A textured fill's span over the same columns. At each pixel, in order:
//   z += zStep; u += uStep; v += vStep   (16-bit wrap; u and v read unsigned)
//   u = min(u, 16320); v = min(v, 16320) (the running values themselves are held there)
//   where z equals the depth entry, the texel (u >> 6, v >> 6) is copied or added.
struct TexturedSpan {
    const Depth8 *depthRow; // column 0 of the row
    Pixel32 *screenRow;     // column 0 of the row
    int start, count;       // count >= 1, and start + count <= 319
    Depth8 z, zStep;        // x8 depth just left of the first pixel, and per pixel
    std::uint16_t u, v;     // texels x 64 just left of the first pixel, read unsigned
    Texel64 uStep, vStep;   // texels x 64 per pixel
    const Pixel32 *texture; // 256 x 256 texels, row pitch kTextureSize
};

// A box of depth entries (rows top .. bottom, columns left .. right, on the screen) and the
// largest depth any pixel drawn into it can have. A box with no row or no column is empty.
struct DepthBox {
    const Depth8 *depth; // column 0 of row 0
    int left, right, top, bottom;
    Depth8 nearest;
};

enum class TexelOp { Copy, Add };

// Per-channel min(a + b, 255) of two 0x00RRGGBB pixels (top bytes ignored), with a zero top
// byte; the same value as addSaturate, computed on two 9-bit lanes at once.
inline Pixel32 addSaturateSwar(Pixel32 a, Pixel32 b)
{
    std::uint32_t rb = (a & 0xFF00FFu) + (b & 0xFF00FFu);
    std::uint32_t g = (a & 0x00FF00u) + (b & 0x00FF00u);
    const std::uint32_t rbCarry = rb & 0x1000100u;
    const std::uint32_t gCarry = g & 0x0010000u;
    // A lane that carried out becomes all ones.
    rb |= rbCarry - (rbCarry >> 8);
    g |= gCarry - (gCarry >> 8);
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

template <TexelOp kOp>
inline void putTexel(Pixel32 &pixel, Pixel32 texel)
{
    if constexpr (kOp == TexelOp::Copy)
        pixel = texel;
    else
        pixel = addSaturateSwar(pixel, texel);
}

inline const Pixel32 &texelAt(const Pixel32 *texture, int u64, int v64)
{
    return texture[(v64 >> 6) * kTextureSize + (u64 >> 6)];
}

// True when neither coordinate needs its clamp anywhere in the span: both lie inside
// 0..16320 at the first and the last pixel, so at every pixel between (they move in a
// straight line).
inline bool staysOnTexture(const TexturedSpan &span)
{
    const auto inside = [n = span.count](int start, int step) {
        const int first = start + step;
        const int last = first + step * (n - 1);
        return first >= 0 && first <= kTexelMax64 && last >= 0 && last <= kTexelMax64;
    };
    return inside(span.u, span.uStep) && inside(span.v, span.vStep);
}

// One pixel of a span (pixel k + 1, 0-based k) whose coordinates may reach the clamp, exactly
// as defined above: z, u and v are the running values just left of it and are left at it.
// Read unsigned, a coordinate that steps below zero is held at 16320 too.
template <TexelOp kOp>
SPAN_INLINE bool drawClampedPixel(const TexturedSpan &span, int k, Depth8 &z, std::uint16_t &u, std::uint16_t &v)
{
    z = static_cast<Depth8>(z + span.zStep);
    u = std::min<std::uint16_t>(static_cast<std::uint16_t>(u + span.uStep), kTexelMax64);
    v = std::min<std::uint16_t>(static_cast<std::uint16_t>(v + span.vStep), kTexelMax64);
    if (span.depthRow[span.start + k] != z)
        return false;
    putTexel<kOp>(span.screenRow[span.start + k], texelAt(span.texture, u, v));
    return true;
}

// A span whose coordinates reach the clamp somewhere, pixel by pixel: the plain reference.
template <TexelOp kOp>
SPAN_OUTLINE bool drawClampedSpan(TexturedSpan span)
{
    bool passed = false;
    Depth8 z = span.z;
    std::uint16_t u = span.u, v = span.v;
    for (int k = 0; k < span.count; ++k)
        passed |= drawClampedPixel<kOp>(span, k, z, u, v);
    return passed;
}

// How many of the next steps keep a coordinate inside 0..16320 without wrapping or being
// clamped, starting from `value` (not counting it); the count is large when none ever would.
inline int clampFreeSteps(std::uint16_t value, Texel64 step)
{
    constexpr int kAlways = std::numeric_limits<int>::max();
    if (step == 0)
        return value <= kTexelMax64 ? kAlways : 0;
    if (step > 0)
        return value <= kTexelMax64 ? (kTexelMax64 - value) / step : 0;
    // Falling: every step stays at or below the first, and the walk ends where it would go
    // below zero (it would wrap to a large unsigned value there).
    if (value + step > kTexelMax64)
        return 0;
    return value / -step;
}

// A coordinate clamped to 16320 that stays there: each further step goes past 16320, either
// upward or, for a step below -16320, by wrapping below zero.
inline bool pinnedAtMax(std::uint16_t value, Texel64 step)
{
    return value == kTexelMax64 && (step > 0 || step < -kTexelMax64);
}

// Pixels first + 1 .. first + count of a span, where no clamp acts, as the sets' clamp-free
// walks take them: a small record of its own, handed on by value. Handed the span itself by
// reference, a walk that is not inlined takes the span's address, and the out-of-line clamped
// span could no longer receive its span in registers: the eight-row fills would write every
// span out to memory first, in case it goes there.
struct ClampFreeStretch {
    const Depth8 *depth;    // the first pixel's depth entry
    Pixel32 *screen;        // and its pixel
    int count;              // pixels, at least one
    int room;               // entries from `depth` to the end of the row
    const Pixel32 *texture; // the span's texture
    Depth8 zStep;           // the span's depth step
};

inline ClampFreeStretch stretchOf(const TexturedSpan &span, int first, int count)
{
    const int at = span.start + first;
    return {span.depthRow + at, span.screenRow + at, count, kScreenWidth - at, span.texture, span.zStep};
}

// A span where a coordinate reaches the clamp somewhere, for a set with a faster walk where no
// clamp acts: the stretches where neither coordinate is clamped (or one stays held at 16320)
// go to that walk, Run::draw<kOp>(stretch, z, u, v, uStep, vStep), which draws the stretch's
// pixels as plain integer steps of u and v (a step of zero for a held coordinate) and leaves
// z, u and v at the last of them; a pixel where a clamp acts is drawn on its own.
template <TexelOp kOp, class Run>
SPAN_INLINE bool drawClampedRuns(const TexturedSpan &span)
{
    const int n = span.count;
    Depth8 z = span.z;
    std::uint16_t u = span.u, v = span.v;
    int k = 0;
    bool passed = false;
    while (k < n) {
        const bool uPinned = pinnedAtMax(u, span.uStep), vPinned = pinnedAtMax(v, span.vStep);
        const int uSteps = uPinned ? std::numeric_limits<int>::max() : clampFreeSteps(u, span.uStep);
        const int vSteps = vPinned ? std::numeric_limits<int>::max() : clampFreeSteps(v, span.vStep);
        const int run = std::min({uSteps, vSteps, n - k});
        if (run > 0) {
            int uRun = u, vRun = v;
            passed |= Run::template draw<kOp>(stretchOf(span, k, run), z, uRun, vRun, uPinned ? 0 : span.uStep,
                                              vPinned ? 0 : span.vStep);
            u = static_cast<std::uint16_t>(uRun);
            v = static_cast<std::uint16_t>(vRun);
            k += run;
        } else {
            passed |= drawClampedPixel<kOp>(span, k, z, u, v);
            ++k;
        }
    }
    return passed;
}

// True when a span may take its set's short path: at most eight pixels, whose coordinates
// stay on the texture. The eight-row walk finds this for eight rows at once as it sets them up.
inline bool shortOnTexture(const TexturedSpan &span) { return span.count <= 8 && staysOnTexture(span); }

// One textured span through a span set, the one place that picks its path: the set's short
// path where the span is short and on the texture (`isShort`, which the caller has from
// shortOnTexture or the eight-row walk) and the set has one, else its textured or additive span.
// Static, so that each file has its own copy: as an ordinary inline function GCC 12 built the
// eight-row fills' row loop with the mask of rows still to draw kept in memory, not in a
// register, and the scenes with the most small triangles took up to 7 % longer (the scenes
// benchmark, old and new builds run alternately, is what shows it).
template <class SpanSet, TexelOp kOp>
SPAN_INLINE static bool drawTexturedSpan(const TexturedSpan &span, bool isShort)
{
    if constexpr (requires { SpanSet::template shortTextured<kOp>(span); }) {
        if (isShort)
            return SpanSet::template shortTextured<kOp>(span);
    }
    if constexpr (kOp == TexelOp::Copy)
        return SpanSet::textured(span);
    else
        return SpanSet::texturedAdd(span);
}

} // namespace render3d_detail
