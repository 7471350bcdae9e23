// The plain span routines: one pixel at a time, exactly as spans_local.h defines a span. The
// portable build draws with these, and the faster span sets are held to them.
#pragma once

#include <cstdint>

#include "common/config.h"
#include "common/pixel.h"
#include "render3d/spans_local.h"

namespace render3d_detail {

struct ScalarSpans {
    SPAN_INLINE static bool depth(const DepthSpan &span)
    {
        Depth8 *d = span.depthRow + span.start;
        const Depth8 zStep = span.zStep;
        Depth8 z = span.z;
        bool reached = false;
        for (int count = span.count; count > 0; --count) {
            z = static_cast<Depth8>(z + zStep);
            reached |= *d <= z;
            if (*d < z)
                *d = z;
            ++d;
        }
        return reached;
    }

    SPAN_INLINE static bool behind(const DepthBox &box)
    {
        for (int y = box.top; y <= box.bottom; ++y) {
            const Depth8 *row = box.depth + y * kScreenWidth;
            for (int x = box.left; x <= box.right; ++x)
                if (row[x] <= box.nearest)
                    return false;
        }
        return true;
    }

    SPAN_INLINE static bool textured(const TexturedSpan &span) { return texturedWith<TexelOp::Copy>(span); }
    SPAN_INLINE static bool texturedAdd(const TexturedSpan &span) { return texturedWith<TexelOp::Add>(span); }

private:
    // The textured spans: each pixel whose depth equals the span's takes (or adds) its texel.
    template <TexelOp kOp>
    SPAN_INLINE static bool texturedWith(const TexturedSpan &span)
    {
        if (!staysOnTexture(span))
            return drawClampedSpan<kOp>(span);
        bool passed = false;
        const Depth8 *d = span.depthRow + span.start;
        Pixel32 *s = span.screenRow + span.start;
        const Pixel32 *texture = span.texture;
        const Depth8 zStep = span.zStep;
        const int uStep = span.uStep, vStep = span.vStep;
        Depth8 z = span.z;
        int u = span.u, v = span.v; // no wrap and no clamp: the span stays on the texture
        for (int count = span.count; count > 0; --count) {
            z = static_cast<Depth8>(z + zStep);
            u += uStep;
            v += vStep;
            if (*d == z) {
                putTexel<kOp>(*s, texelAt(texture, u, v));
                passed = true;
            }
            ++d;
            ++s;
        }
        return passed;
    }
};

} // namespace render3d_detail
