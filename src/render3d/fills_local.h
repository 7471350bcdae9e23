// Private to the object renderer: the triangle record the renderers hand to the fills' core.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/config.h"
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

// The span sets the fills can draw with (spans_local.h): "plain", the reference, and the
// vector set built for each Highway target this build compiled and this processor runs, named
// as simdTargetName gives them ("avx3", "avx2", "sse4", "ssse3", "neon", "wasm"); plain first,
// then the vector ones best first.
std::vector<std::string> spanSets();

// The span set the fills use unless told otherwise: the best vector one, else plain.
std::string fastestSpanSet();

// Makes the fills draw with the named span set from now on; false (and nothing changed) when
// this build or this processor cannot run it. For tests and benchmarks that hold the span
// sets to one another.
bool useSpanSet(const std::string &name);

// The span set the fills draw with now.
std::string spanSetInUse();

// Every row of the screen, and none.
constexpr FaceRows kEveryRow{0, kScreenHeight - 1};
constexpr FaceRows kNoRow{kScreenHeight, -1};

// The three fills over one span set and their hidden-triangle test, as below.
struct FillSet {
    FaceRows (*depth)(const FillTriangle &, Depth8 *);
    FaceRows (*textured)(const FillTriangle &, const Depth8 *, const Pixel32 *, Pixel32 *, FaceRows);
    FaceRows (*texturedAdd)(const FillTriangle &, const Depth8 *, const Pixel32 *, Pixel32 *, FaceRows);
    bool (*hidden)(const FillTriangle &, const Depth8 *);
    // A depth pass: triangles[order[0]], triangles[order[1]], ... each passed over where it is
    // hidden, else filled; rows[order[k]] (when rows is not null) gets the rows it reached.
    void (*depthPass)(const FillTriangle *triangles, const Index16 *order, std::size_t count, Depth8 *depth,
                      FaceRows *rows);
};

// The fills drawing with the span set in use now: for a renderer that fills many triangles,
// to look them up once.
const FillSet &fillsInUse();

// The fills' core; the public fills are thin wrappers that build the record. The depth fill
// returns the rows where the triangle's depth was at least the stored entry at some pixel of
// its span. The textured fills draw only the rows in `rows` (every pixel of the triangle's
// other rows must fail the depth test, so the picture is the same) and return the rows where
// some pixel's depth matched.
FaceRows fillDepth(const FillTriangle &t, Depth8 *depth);
FaceRows fillTextured(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                      FaceRows rows = kEveryRow);
FaceRows fillTexturedAdd(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                         FaceRows rows = kEveryRow);

// True only when the triangle lies behind the stored depth at every pixel its fills can reach
// (a box around it, larger than the triangle): its depth fill would then change nothing and
// return no rows, and its textured fills match nowhere, so a depth pass or a colour pass can
// pass over it. False may also mean "not known".
bool hiddenInDepth(const FillTriangle &t, const Depth8 *depth);

// The fills over the plain spans with every triangle's edges walked into a table of span ends
// per row first, the way the fills take only where an end could be mistaken for a free slot:
// the reference the fills' row walk is held to (tests), and the walk the eight-row fills hand
// such a triangle to.
FaceRows fillDepthThroughRowTable(const FillTriangle &t, Depth8 *depth);
FaceRows fillTexturedThroughRowTable(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                     Pixel32 *screen, bool add, FaceRows rows = kEveryRow);

} // namespace render3d_detail
