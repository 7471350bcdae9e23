// Private to the triangle fills: what the row-by-row walk (fills.cpp) and the eight-row walk
// (fills_simd.cpp) share: the exact division of the set-ups, a triangle's corners sorted by row,
// the tests that pass over a triangle beside the screen or behind the depth, and the record of
// the rows a fill reached.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_local.h"

// The walks run once per triangle and per row: inlined into the fills, they keep the set-up of
// a small triangle short.
#if defined(__GNUC__)
#define FILL_INLINE [[gnu::always_inline]] inline
#else
#define FILL_INLINE inline
#endif

namespace render3d_detail {

using Edge256 = std::int32_t; // edge x or depth accumulator, units x 256 (8 fractional bits)

constexpr std::int16_t kNoEnd = -16000; // a span end not yet found
constexpr int kLastRow = kScreenHeight - 1;
constexpr int kLastColumn = kScreenWidth - 1;

// Truncated quotient n / d (toward zero) for |n| < 2^24 and d >= 1, as the set-ups divide:
// a divisor below 1024 multiplies by m = ceil(2^40 / d) instead. The result is exact: with
// |n| = q d + r, |n| m / 2^40 = q + (r + |n| (m d - 2^40) / 2^40) / d, and the error term
// |n| (m d - 2^40) < 2^24 x 2^10 stays below 2^40, so the floor is q. Larger divisors divide.
class Divider {
public:
    constexpr Divider()
    {
        for (std::uint64_t d = 1; d < kTableSize; ++d)
            reciprocal_[d] = ((std::uint64_t{1} << kShift) + d - 1) / d;
    }

    int operator()(int n, int d) const
    {
        if (d >= kTableSize)
            return n / d;
        const int sign = n >> 31; // 0 or -1
        const std::uint64_t magnitude = static_cast<std::uint32_t>((n ^ sign) - sign);
        const int q = static_cast<int>((magnitude * reciprocal_[d]) >> kShift);
        return (q ^ sign) - sign;
    }

private:
    static constexpr int kTableSize = 1024;
    static constexpr int kShift = 40;
    std::uint64_t reciprocal_[kTableSize] = {};
};

inline constexpr Divider kDivide;

// A texture coordinate in 64ths, kept to 16 bits.
inline int texel64(TexelCoord c) { return static_cast<Texel64>(c * 64); }

// True when no row of the triangle can have a span on the screen because all its corners lie
// at or left of column 0, or all at or right of the last column. An edge's steps are truncated
// toward zero, so every end it writes lies between its corners' x; a clipped span needs one
// end right of column 0 and one left of the last column.
inline bool besideTheScreen(const FillTriangle &t)
{
    const int x1 = t.corner[0].x, x2 = t.corner[1].x, x3 = t.corner[2].x;
    return std::max({x1, x2, x3}) <= 0 || std::min({x1, x2, x3}) >= kLastColumn;
}

// The box of depth entries a triangle's fills can touch and the largest depth they can give a
// pixel there; false where no such bound holds. Every row walked lies below the top corner and
// at or above the bottom one, and every end an edge gives lies between its corners' x and, x 8,
// their depths (the steps are truncated toward zero); the drawn pixels of a row lie from its
// left end up to the one before its right end, and their depths between the two ends'. That
// holds while the depths x 8 and their differences fit in 16 bits (corners within 2047 of
// zero), and not where the row table can mistake an end for a free slot.
FILL_INLINE bool depthBoxOf(const FillTriangle &t, const Depth8 *depth, DepthBox &box)
{
    constexpr int kDepthBound = 2047;
    const FillCorner &a = t.corner[0], &b = t.corner[1], &c = t.corner[2];
    const int nearest = std::max({a.z, b.z, c.z});
    if (std::min({a.x, b.x, c.x}) <= kNoEnd || std::min({a.z, b.z, c.z}) < -kDepthBound || nearest > kDepthBound)
        return false;
    box = {depth,
           std::max<int>(std::min({a.x, b.x, c.x}), 0),
           std::min(std::max({a.x, b.x, c.x}) - 1, kLastColumn - 1),
           std::max(std::min({a.y, b.y, c.y}) + 1, 0),
           std::min<int>(std::max({a.y, b.y, c.y}), kLastRow),
           static_cast<Depth8>(nearest * 8)};
    return true;
}

// True when the triangle lies behind the depth buffer wherever its fills can reach: its depth
// fill would then raise no entry and reach none, and its textured fills match nowhere.
template <class SpanSet>
FILL_INLINE bool hiddenWith(const FillTriangle &t, const Depth8 *depth)
{
    DepthBox box;
    return depthBoxOf(t, depth, box) && SpanSet::behind(box);
}

// A triangle's corners by row and the rows to walk (within `rows`): the start of both row walks.
struct RowWalk {
    const FillCorner *top, *mid, *bottom; // by row, top first
    int first, last;                      // the rows to walk; none when first > last
};

// False where the row table is needed instead.
FILL_INLINE bool rowWalkOf(const FillTriangle &t, FaceRows rows, RowWalk &walk)
{
    // The corners sorted by row, keeping their order where rows are equal: each goes to its
    // rank, the number of corners above it and of those before it on its row. Computed, not
    // swapped: which way a comparison goes cannot be foretold.
    const int y0 = t.corner[0].y, y1 = t.corner[1].y, y2 = t.corner[2].y;
    const FillCorner *byRow[3];
    byRow[int{y1 < y0} + int{y2 < y0}] = &t.corner[0];
    byRow[int{y0 <= y1} + int{y2 < y1}] = &t.corner[1];
    byRow[int{y0 <= y2} + int{y1 <= y2}] = &t.corner[2];
    const FillCorner *top = byRow[0], *mid = byRow[1], *bottom = byRow[2];
    if (std::min({top->x, mid->x, bottom->x}) <= kNoEnd)
        return false;
    walk = {top, mid, bottom, std::max({top->y + 1, 0, int{rows.top}}),
            std::min({int{bottom->y}, kLastRow, int{rows.bottom}})};
    return true;
}

// The rows of a triangle for which a row's span answered true, top to bottom.
class RowsFound {
public:
    FILL_INLINE void add(bool found, int y)
    {
        if (found) {
            top_ = std::min(top_, y);
            bottom_ = y;
        }
    }
    // Rows y + i for the bits i of `found`, all below every row added before.
    FILL_INLINE void addGroup(int found, int y)
    {
        if (found != 0) {
            top_ = std::min(top_, y + __builtin_ctz(static_cast<unsigned>(found)));
            bottom_ = y + 31 - __builtin_clz(static_cast<unsigned>(found));
        }
    }
    FILL_INLINE FaceRows rows() const { return {static_cast<std::int16_t>(top_), static_cast<std::int16_t>(bottom_)}; }

private:
    int top_ = kNoRow.top, bottom_ = kNoRow.bottom;
};

// A depth pass over the triangles in the given order, with the hidden test and the depth fill
// of one span set.
template <bool (*kHidden)(const FillTriangle &, const Depth8 *), FaceRows (*kFill)(const FillTriangle &, Depth8 *)>
FILL_INLINE void depthPassOf(const FillTriangle *triangles, const Index16 *order, std::size_t count, Depth8 *depth,
                             FaceRows *rows)
{
    for (std::size_t k = 0; k < count; ++k) {
        const FillTriangle &t = triangles[order[k]];
        const FaceRows reached = kHidden(t, depth) ? kNoRow : kFill(t, depth);
        if (rows != nullptr)
            rows[order[k]] = reached;
    }
}

} // namespace render3d_detail
