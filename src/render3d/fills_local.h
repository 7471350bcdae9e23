// Private to the object renderer: the triangle record the renderers hand to the fills' core.
#pragma once

#include "common/pixel.h"
#include "render3d/render3d.h"

namespace render3d_detail {

// One corner of a triangle to fill: screen pixels, whole depth units and whole texels (u and
// v are ignored by the depth fill).
struct FillCorner {
    ScreenCoord x, y;
    DepthUnit z;
    TexelCoord u, v;
};

// The three corners of a triangle, in the order the edges are walked: 0 -> 1, 1 -> 2, 2 -> 0.
struct FillTriangle {
    FillCorner corner[3];
};

// The fills' core; the public fills are thin wrappers that build the record.
void fillDepth(const FillTriangle &t, Depth8 *depth);
void fillTextured(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen);
void fillTexturedAdd(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen);

} // namespace render3d_detail
