// Private to the triangle fills: one span (the drawn part of one row) as the span routines
// take it, and the exact per-pixel rule every span set must follow.
//
// A span set is a type with three static functions, one per fill kind:
//     static bool depth(const DepthSpan &);           // true when some pixel's depth was at
//                                                     // least its entry (raised or equal)
//     static bool textured(const TexturedSpan &);     // copies texels
//     static bool texturedAdd(const TexturedSpan &);  // adds texels, saturating
// The textured spans return true when some pixel's depth matched. A fourth function tells a
// depth pass which triangles it can pass over:
//     static bool behind(const DepthBox &);           // true when every entry of the box is
//                                                     // larger than its nearest depth
// A set may also have a textured span for the commonest spans of small triangles, at most
// eight pixels whose coordinates stay on the texture (staysOnTexture):
//     template <TexelOp> static bool shortTextured(const TexturedSpan &);
// the eight-row fills mark such rows when they set them up and call it for them.
// ScalarSpans (spans_scalar.h) is the plain reference; Sse2Spans (spans_sse2.h) draws the
// same bits eight depth entries at a time, Avx2Spans (spans_avx2.h) and Avx512Spans
// (spans_avx512.h) with AVX2 and AVX-512 where the processor has them. The fills pick one
// when they are built.
#pragma once

#include <algorithm>
#include <cstdint>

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
    Depth8 *depthRow;  // column 0 of the row
    int start, count;  // count >= 1, and start + count <= 319
    Depth8 z, zStep;   // x8 depth just left of the first pixel, and per pixel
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

// A span whose coordinates reach the clamp somewhere, pixel by pixel exactly as defined
// above. Read unsigned, a coordinate that steps below zero is held at 16320 too.
template <TexelOp kOp>
SPAN_OUTLINE bool drawClampedSpan(TexturedSpan span)
{
    bool passed = false;
    const Depth8 *d = span.depthRow + span.start;
    Pixel32 *s = span.screenRow + span.start;
    const Pixel32 *texture = span.texture;
    const Depth8 zStep = span.zStep;
    const Texel64 uStep = span.uStep, vStep = span.vStep;
    Depth8 z = span.z;
    std::uint16_t u = span.u, v = span.v;
    for (int count = span.count; count > 0; --count) {
        z = static_cast<Depth8>(z + zStep);
        u = std::min<std::uint16_t>(static_cast<std::uint16_t>(u + uStep), kTexelMax64);
        v = std::min<std::uint16_t>(static_cast<std::uint16_t>(v + vStep), kTexelMax64);
        if (*d == z) {
            putTexel<kOp>(*s, texelAt(texture, u, v));
            passed = true;
        }
        ++d;
        ++s;
    }
    return passed;
}

} // namespace render3d_detail
