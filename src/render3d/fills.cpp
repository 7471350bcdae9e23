// Triangle scan conversion: the depth fill and the two textured fills over the depth buffer.
//
// All three fills walk the same edges with the same fixed-point steps, so one triangle reaches
// the same 16-bit depth at every pixel in each of them: a textured fill draws exactly where its
// triangle won the depth fill (or tied with another triangle drawn there). The edges are
// defined as walked into a table of span ends per row; the fills take each row's two ends
// straight from the two edges that cross it (the table only where an end could read as a free
// slot), and hand the row's span to a span set (spans.h), picked here when the fills are built.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"
#include "render3d/spans.h"
#include "render3d/spans_scalar.h"

// The span sets the fills can draw with: AVX-512 or AVX2 where the processor has them, SSE2
// where the compiler targets it, the plain spans otherwise and in the portable build.
#if defined(__SSE2__) && !defined(TARVINOX_RENDER3D_PORTABLE)
#define FILLS_SSE2 1
#include "render3d/spans_sse2.h"
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FILLS_AVX2 1
#include "render3d/spans_avx2.h"
#include "render3d/spans_avx512.h"
#endif
#endif

using namespace render3d_detail;

// The edge walks run once per edge of every triangle: inlined into the fills, they keep the
// set-up of a small triangle short.
#if defined(__GNUC__)
#define FILL_INLINE [[gnu::always_inline]] inline
#else
#define FILL_INLINE inline
#endif

namespace {

using Edge256 = std::int32_t; // edge x or depth accumulator, units x 256 (8 fractional bits)

constexpr std::int16_t kNoEnd = -16000; // a span end not yet found
constexpr int kLastRow = kScreenHeight - 1;
constexpr int kLastColumn = kScreenWidth - 1;

// The span ends found for one screen row: slot 0 is the first end written, slot 1 the second.
struct DepthRow {
    std::int16_t x[2];
    Depth8 z[2];
};

struct TexturedRow {
    std::int16_t x[2];
    Depth8 z[2];
    Texel64 u[2];
    Texel64 v[2];
};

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

constexpr Divider kDivide;

// A texture coordinate in 64ths, kept to 16 bits.
inline int texel64(TexelCoord c) { return static_cast<Texel64>(c * 64); }

// Walks the edge a -> b into the row tables: the rows below its upper end down to and
// including its lower end, each value written to the row's first end if that is still free,
// otherwise to its second. The steps are truncated once per edge, so the accumulated values
// follow the truncated steps, not the exact edge.
template <typename Row, bool kTextured>
FILL_INLINE void walkEdge(Row *rows, const FillCorner &first, const FillCorner &second)
{
    if (first.y == second.y)
        return;
    const FillCorner &a = second.y < first.y ? second : first; // the upper end
    const FillCorner &b = second.y < first.y ? first : second;
    const int h = b.y - a.y;
    const Edge256 dx = kDivide((b.x - a.x) * 256, h);
    const Edge256 dz = kDivide((b.z - a.z) * 256, h);
    Edge256 x = a.x * 256 + dx;
    Edge256 z = a.z * 256 + dz;
    Texel64 du = 0, dv = 0, u = 0, v = 0;
    if constexpr (kTextured) {
        du = static_cast<Texel64>(kDivide(texel64(b.u) - texel64(a.u), h));
        dv = static_cast<Texel64>(kDivide(texel64(b.v) - texel64(a.v), h));
        u = static_cast<Texel64>(texel64(a.u) + du);
        v = static_cast<Texel64>(texel64(a.v) + dv);
    }

    int y = a.y + 1;
    const int yEnd = std::min<int>(b.y, kLastRow);
    if (yEnd < 0)
        return; // the whole edge lies above the screen: skipping to row 0 would run past its end
    if (y < 0) {
        // Step over the rows above the screen at once; the 16-bit coordinates wrap as they
        // would row by row.
        const int skipped = -y;
        x += skipped * dx;
        z += skipped * dz;
        if constexpr (kTextured) {
            u = static_cast<Texel64>(static_cast<std::uint32_t>(u) +
                                     static_cast<std::uint32_t>(skipped) * static_cast<std::uint32_t>(du));
            v = static_cast<Texel64>(static_cast<std::uint32_t>(v) +
                                     static_cast<std::uint32_t>(skipped) * static_cast<std::uint32_t>(dv));
        }
        y = 0;
    }
    for (; y <= yEnd; ++y) {
        Row &row = rows[y];
        const int slot = row.x[0] == kNoEnd ? 0 : 1;
        row.x[slot] = static_cast<std::int16_t>(x >> 8);
        row.z[slot] = static_cast<Depth8>(z >> 5);
        x += dx;
        z += dz;
        if constexpr (kTextured) {
            row.u[slot] = u;
            row.v[slot] = v;
            u = static_cast<Texel64>(u + du);
            v = static_cast<Texel64>(v + dv);
        }
    }
}

// Walks the three edges 0 -> 1, 1 -> 2, 2 -> 0.
template <typename Row, bool kTextured>
FILL_INLINE void walkEdges(Row *rows, const FillTriangle &t)
{
    walkEdge<Row, kTextured>(rows, t.corner[0], t.corner[1]);
    walkEdge<Row, kTextured>(rows, t.corner[1], t.corner[2]);
    walkEdge<Row, kTextured>(rows, t.corner[2], t.corner[0]);
}

// The rows a triangle may touch: top = min y, bottom = max y, both cut to the screen.
struct RowRange {
    int top, bottom;
};

inline RowRange rowRange(const FillTriangle &t)
{
    const int y1 = t.corner[0].y, y2 = t.corner[1].y, y3 = t.corner[2].y;
    return {std::max(std::min({y1, y2, y3}), 0), std::min(std::max({y1, y2, y3}), kLastRow)};
}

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

// One end of a row's span: x, and the depth and texture coordinates there.
struct RowEnd {
    int x;
    Depth8 z;
    Texel64 u, v;
};

// The clipped columns between a row's two ends, given in either order. Only a row whose two
// ends differ can have a non-empty span, so the span steps of an empty row (which would keep
// earlier values) never matter. The values are picked by comparison, not by indexing, so
// that they stay in registers.
struct RowSpan {
    int left, right;   // clipped: pixels left .. right - 1 are drawn
    int leftX, width;  // unclipped left x and right x - left x
    RowEnd l, r;       // the left end and the right one
};

FILL_INLINE bool spanOf(const RowEnd &a, const RowEnd &b, RowSpan &span)
{
    // The first end is the left one if its x is smaller, else the second.
    const bool firstLeft = a.x < b.x;
    span.l = firstLeft ? a : b;
    span.r = firstLeft ? b : a;
    span.left = std::min(std::max(span.l.x, 0), kLastColumn);
    span.right = std::min(std::max(span.r.x, 0), kLastColumn); // the right end itself is excluded
    span.leftX = span.l.x;
    span.width = span.r.x - span.l.x;
    return span.left < span.right;
}

// The two ends of a row of the row table.
inline RowEnd endOf(const DepthRow &row, int slot) { return {row.x[slot], row.z[slot], 0, 0}; }

inline RowEnd endOf(const TexturedRow &row, int slot) { return {row.x[slot], row.z[slot], row.u[slot], row.v[slot]}; }

// Per-pixel step of a quantity across a span, kept to 16 bits.
inline std::int16_t spanStep(int leftValue, int rightValue, int width)
{
    return static_cast<std::int16_t>(kDivide(rightValue - leftValue, width));
}

// A left end left of the screen is moved to column 0 along the span, in 16-bit arithmetic.
inline std::int16_t clipLeft(std::int16_t value, std::int16_t step, int leftX)
{
    return leftX < 0 ? static_cast<std::int16_t>(value - step * leftX) : value;
}

// One row's span between two ends, handed to the span set: true when the triangle's depth was
// at least the stored entry at some pixel of it.
template <class SpanSet>
FILL_INLINE bool drawDepthRow(const RowEnd &a, const RowEnd &b, int y, Depth8 *depth)
{
    RowSpan columns;
    if (!spanOf(a, b, columns))
        return false;
    const Depth8 zStep = spanStep(columns.l.z, columns.r.z, columns.width);
    const DepthSpan span{depth + y * kScreenWidth, columns.left, columns.right - columns.left,
                         clipLeft(columns.l.z, zStep, columns.leftX), zStep};
    return SpanSet::depth(span);
}

// True when some pixel's depth matched the stored entry.
template <class SpanSet, TexelOp kOp>
FILL_INLINE bool drawTexturedRow(const RowEnd &a, const RowEnd &b, int y, const Depth8 *depth,
                                 const Pixel32 *texture, Pixel32 *screen)
{
    RowSpan columns;
    if (!spanOf(a, b, columns))
        return false;
    const Depth8 zStep = spanStep(columns.l.z, columns.r.z, columns.width);
    const Texel64 uStep = spanStep(columns.l.u, columns.r.u, columns.width);
    const Texel64 vStep = spanStep(columns.l.v, columns.r.v, columns.width);
    const TexturedSpan span{depth + y * kScreenWidth,
                            screen + y * kScreenWidth,
                            columns.left,
                            columns.right - columns.left,
                            clipLeft(columns.l.z, zStep, columns.leftX),
                            zStep,
                            static_cast<std::uint16_t>(clipLeft(columns.l.u, uStep, columns.leftX)),
                            static_cast<std::uint16_t>(clipLeft(columns.l.v, vStep, columns.leftX)),
                            uStep,
                            vStep,
                            texture};
    if constexpr (kOp == TexelOp::Copy)
        return SpanSet::textured(span);
    else
        return SpanSet::texturedAdd(span);
}

// One edge walked from its upper end a down to its lower end b (a.y < b.y), with the same
// truncated steps as walkEdge, its values taken at one row at a time.
template <bool kTextured>
struct EdgeStepper {
    Edge256 x, z, dx, dz;
    Texel64 u, v, du, dv;

    // The values at row `first`, at or below the row under a.
    FILL_INLINE EdgeStepper(const FillCorner &a, const FillCorner &b, int first)
    {
        const int h = b.y - a.y;
        dx = kDivide((b.x - a.x) * 256, h);
        dz = kDivide((b.z - a.z) * 256, h);
        x = a.x * 256 + dx;
        z = a.z * 256 + dz;
        du = dv = u = v = 0;
        if constexpr (kTextured) {
            du = static_cast<Texel64>(kDivide(texel64(b.u) - texel64(a.u), h));
            dv = static_cast<Texel64>(kDivide(texel64(b.v) - texel64(a.v), h));
            u = static_cast<Texel64>(texel64(a.u) + du);
            v = static_cast<Texel64>(texel64(a.v) + dv);
        }
        const int skipped = first - (a.y + 1);
        if (skipped > 0) {
            x += skipped * dx;
            z += skipped * dz;
            if constexpr (kTextured) {
                u = static_cast<Texel64>(static_cast<std::uint32_t>(u) + static_cast<std::uint32_t>(skipped) *
                                                                             static_cast<std::uint32_t>(du));
                v = static_cast<Texel64>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(skipped) *
                                                                             static_cast<std::uint32_t>(dv));
            }
        }
    }

    FILL_INLINE void step()
    {
        x += dx;
        z += dz;
        if constexpr (kTextured) {
            u = static_cast<Texel64>(u + du);
            v = static_cast<Texel64>(v + dv);
        }
    }
};

// The end an edge gives its current row. Its x lies between the x of the edge's corners (the
// steps are truncated toward zero), so it needs no cut to 16 bits.
template <bool kTextured>
FILL_INLINE RowEnd endOf(const EdgeStepper<kTextured> &e)
{
    return {e.x >> 8, static_cast<Depth8>(e.z >> 5), e.u, e.v};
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

// The rows of a triangle without a row table. Every row below the top corner down to the
// bottom one lies on exactly two edges that are not level: the edge from the top corner to
// the bottom one, and one of the two through the middle corner. Their ends are what walkEdges
// writes into the row's two slots; which slot holds which matters only where both ends are
// equal, and then the span is empty. The table is still needed where an end could equal
// kNoEnd (a corner at or left of column -16000): then the row walk is the table's. Only the
// rows within `rows` are handed on.
template <bool kTextured, class DrawRow>
FILL_INLINE bool walkRows(const FillTriangle &t, FaceRows rows, DrawRow drawRow)
{
    RowWalk walk;
    if (!rowWalkOf(t, rows, walk))
        return false;
    const auto [top, mid, bottom, first, last] = walk;
    if (first > last)
        return true;
    int y = first;
    EdgeStepper<kTextured> across(*top, *bottom, y);
    const int upperLast = std::min<int>(mid->y, last);
    if (y <= upperLast) {
        EdgeStepper<kTextured> upper(*top, *mid, y);
        for (;;) {
            drawRow(endOf(across), endOf(upper), y);
            if (++y > upperLast)
                break;
            across.step();
            upper.step();
        }
        across.step();
    }
    if (y <= last) {
        EdgeStepper<kTextured> lower(*mid, *bottom, y);
        for (;;) {
            drawRow(endOf(across), endOf(lower), y);
            if (++y > last)
                break;
            across.step();
            lower.step();
        }
    }
    return true;
}

// The fills' core over a span set (spans.h): the rows of the triangle, each with a non-empty
// clipped span becoming one span record for the set to draw.
#if defined(FILLS_AVX2)
#define ROWS_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// The AVX2 fills set up the spans of eight rows at a time, the same values walkRows hands on
// row by row: an edge's values at row y are its upper end's plus (y - upper y) truncated steps,
// wrapped as the steps accumulate, and each span step is the same truncated quotient, taken
// here in single precision: the dividend (a difference of two 16-bit values) and the divisor
// (a span's width, below 2^16) are exact, their quotient q has |q| x divisor below 2^17, so
// rounding moves it by less than its distance to the next whole number and the truncation
// is the integer one.
ROWS_AVX2 __m256i laneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

ROWS_AVX2 __m256i signExtend16(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }

// One edge's values at eight rows in a row: x and z x 256, u and v (their low 16 bits count).
template <bool kTextured>
struct EdgeLanes {
    __m256i x, z, u, v;     // at the eight rows
    __m256i x8, z8, u8, v8; // eight rows on

    // An edge with no rows: every value zero.
    ROWS_AVX2 EdgeLanes() { x = z = u = v = x8 = z8 = u8 = v8 = _mm256_setzero_si256(); }

    // Rows first .. first + 7 of the edge a -> b (a.y < b.y); an edge that is level has none and
    // stays zero.
    ROWS_AVX2 EdgeLanes(const FillCorner &a, const FillCorner &b, int first) : EdgeLanes()
    {
        const int h = b.y - a.y;
        if (h <= 0)
            return;
        const auto rows = static_cast<std::uint32_t>(first - a.y);
        setLanes(static_cast<std::uint32_t>(a.x * 256), static_cast<std::uint32_t>(kDivide((b.x - a.x) * 256, h)),
                 rows, x, x8);
        setLanes(static_cast<std::uint32_t>(a.z * 256), static_cast<std::uint32_t>(kDivide((b.z - a.z) * 256, h)),
                 rows, z, z8);
        if constexpr (kTextured) {
            const auto step16 = [h](int from, int to) {
                return static_cast<std::uint32_t>(static_cast<Texel64>(kDivide(to - from, h)));
            };
            setLanes(static_cast<std::uint32_t>(texel64(a.u)), step16(texel64(a.u), texel64(b.u)), rows, u, u8);
            setLanes(static_cast<std::uint32_t>(texel64(a.v)), step16(texel64(a.v), texel64(b.v)), rows, v, v8);
        }
    }

    // A value `rows` steps on from `start`, in lane 0, and one more step in each lane after.
    ROWS_AVX2 static void setLanes(std::uint32_t start, std::uint32_t step, std::uint32_t rows, __m256i &value,
                                   __m256i &step8)
    {
        value = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start + rows * step)),
                                 _mm256_mullo_epi32(laneIndex(), _mm256_set1_epi32(static_cast<int>(step))));
        step8 = _mm256_set1_epi32(static_cast<int>(8u * step));
    }

    ROWS_AVX2 void step()
    {
        x = _mm256_add_epi32(x, x8);
        z = _mm256_add_epi32(z, z8);
        if constexpr (kTextured) {
            u = _mm256_add_epi32(u, u8);
            v = _mm256_add_epi32(v, v8);
        }
    }
};

// The spans of eight rows, lane i for row y + i: drawn lanes have bit i of `drawn` set.
struct RowLanes {
    alignas(32) std::int32_t left[8], count[8], z[8], zStep[8], u[8], v[8], uStep[8], vStep[8];
    int drawn;
    int shortOnTexture; // textured walks: the drawn rows of at most eight pixels whose coordinates
                        // stay within 0..16320 (staysOnTexture)
};

// Lane by lane, `b` where `pick` is set, else `a`.
ROWS_AVX2 __m256i pickLanes(__m256i a, __m256i b, __m256i pick) { return _mm256_blendv_epi8(a, b, pick); }

// A span step for each lane: the truncated quotient of `to - from` by the width, cut to 16 bits.
ROWS_AVX2 __m256i spanSteps(__m256i from, __m256i to, __m256 width)
{
    return signExtend16(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(to, from)), width)));
}

// Lanes whose coordinate (read unsigned) stays within 0..16320 at the first and the last of
// `count` pixels, as staysOnTexture tests it.
ROWS_AVX2 __m256i onTextureLanes(__m256i x)
{
    // Read unsigned, a value below zero lies past 16320 too.
    return _mm256_cmpeq_epi32(_mm256_min_epu32(x, _mm256_set1_epi32(kTexelMax64)), x);
}

ROWS_AVX2 __m256i staysOnTextureLanes(__m256i value, __m256i step, __m256i count)
{
    const __m256i first = _mm256_add_epi32(_mm256_and_si256(value, _mm256_set1_epi32(0xFFFF)), step);
    const __m256i last = _mm256_add_epi32(first, _mm256_mullo_epi32(step, _mm256_sub_epi32(count, _mm256_set1_epi32(1))));
    return _mm256_and_si256(onTextureLanes(first), onTextureLanes(last));
}

// A left end left of the screen moved to column 0 along its span, in 16-bit arithmetic.
ROWS_AVX2 __m256i clipLeftLanes(__m256i value, __m256i step, __m256i leftX, __m256i leftOfScreen)
{
    const __m256i moved = signExtend16(_mm256_sub_epi32(value, _mm256_mullo_epi32(step, leftX)));
    return _mm256_blendv_epi8(value, moved, leftOfScreen);
}

// walkRows eight rows at a time: drawRows(y, lanes) for each group of eight rows from y on
// that has a row to draw. False where the row table is needed.
template <bool kTextured, class DrawRows>
[[gnu::target("avx2")]] inline bool walkRowsEight(const FillTriangle &t, FaceRows rows, DrawRows drawRows)
{
    RowWalk walk;
    if (!rowWalkOf(t, rows, walk))
        return false;
    const auto [top, mid, bottom, first, last] = walk;
    if (first > last)
        return true;
    int y = first;
    // Rows down to the middle corner lie on the upper edge, the rows below it on the lower.
    EdgeLanes<kTextured> across(*top, *bottom, y), upper, lower;
    if (y <= mid->y)
        upper = EdgeLanes<kTextured>(*top, *mid, y);
    if (last > mid->y)
        lower = EdgeLanes<kTextured>(*mid, *bottom, y);
    const __m256i midY = _mm256_set1_epi32(mid->y), afterLast = _mm256_set1_epi32(last + 1);
    const __m256i zero = _mm256_setzero_si256(), lastColumn = _mm256_set1_epi32(kLastColumn);
    RowLanes lanes;
    for (; y <= last; y += 8) {
        const __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(y), laneIndex());
        const __m256i belowMid = _mm256_cmpgt_epi32(ys, midY);
        const __m256i ax = _mm256_srai_epi32(across.x, 8), az = signExtend16(_mm256_srai_epi32(across.z, 5));
        const __m256i bx = _mm256_srai_epi32(pickLanes(upper.x, lower.x, belowMid), 8);
        const __m256i bz = signExtend16(_mm256_srai_epi32(pickLanes(upper.z, lower.z, belowMid), 5));
        // The first end (the across edge's) is the left one if its x is smaller.
        const __m256i firstLeft = _mm256_cmpgt_epi32(bx, ax);
        const __m256i lx = pickLanes(bx, ax, firstLeft), rx = pickLanes(ax, bx, firstLeft);
        const __m256i left = _mm256_min_epi32(_mm256_max_epi32(lx, zero), lastColumn);
        const __m256i right = _mm256_min_epi32(_mm256_max_epi32(rx, zero), lastColumn);
        const __m256i drawn = _mm256_and_si256(_mm256_cmpgt_epi32(right, left), _mm256_cmpgt_epi32(afterLast, ys));
        lanes.drawn = _mm256_movemask_ps(_mm256_castsi256_ps(drawn));
        if (lanes.drawn != 0) {
            const __m256 width = _mm256_cvtepi32_ps(_mm256_sub_epi32(rx, lx));
            // Only a span that starts left of the screen moves its left end (rare, and a long
            // multiply on the way to the spans).
            const __m256i leftOfScreen = _mm256_cmpgt_epi32(zero, lx);
            const bool clipped = !_mm256_testz_si256(leftOfScreen, leftOfScreen);
            const __m256i lz = pickLanes(bz, az, firstLeft), rz = pickLanes(az, bz, firstLeft);
            const __m256i zStep = spanSteps(lz, rz, width);
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.left), left);
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.count), _mm256_sub_epi32(right, left));
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.z),
                               clipped ? clipLeftLanes(lz, zStep, lx, leftOfScreen) : lz);
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.zStep), zStep);
            if constexpr (kTextured) {
                const __m256i au = signExtend16(across.u), av = signExtend16(across.v);
                const __m256i bu = signExtend16(pickLanes(upper.u, lower.u, belowMid));
                const __m256i bv = signExtend16(pickLanes(upper.v, lower.v, belowMid));
                const __m256i lu = pickLanes(bu, au, firstLeft), ru = pickLanes(au, bu, firstLeft);
                const __m256i lv = pickLanes(bv, av, firstLeft), rv = pickLanes(av, bv, firstLeft);
                const __m256i uStep = spanSteps(lu, ru, width), vStep = spanSteps(lv, rv, width);
                const __m256i u = clipped ? clipLeftLanes(lu, uStep, lx, leftOfScreen) : lu;
                const __m256i v = clipped ? clipLeftLanes(lv, vStep, lx, leftOfScreen) : lv;
                _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.u), u);
                _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.v), v);
                _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.uStep), uStep);
                _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.vStep), vStep);
                const __m256i count = _mm256_sub_epi32(right, left);
                const __m256i quick = _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(9), count), drawn),
                    _mm256_and_si256(staysOnTextureLanes(u, uStep, count), staysOnTextureLanes(v, vStep, count)));
                lanes.shortOnTexture = _mm256_movemask_ps(_mm256_castsi256_ps(quick));
            }
            drawRows(y, lanes);
        }
        across.step();
        upper.step();
        lower.step();
    }
    return true;
}

// The rows of one group of eight, in order.
template <class DrawRow>
FILL_INLINE void forEachDrawnRow(int y, const RowLanes &lanes, DrawRow drawRow)
{
    for (int bits = lanes.drawn; bits != 0; bits &= bits - 1) {
        const int i = __builtin_ctz(static_cast<unsigned>(bits));
        drawRow(y + i, i);
    }
}
#endif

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

template <class SpanSet, bool kRowTableOnly = false>
FaceRows fillDepthWith(const FillTriangle &t, Depth8 *depth)
{
    if (besideTheScreen(t))
        return kNoRow;
    RowsFound reached;
    const auto draw = [depth, &reached](const RowEnd &a, const RowEnd &b, int y) {
        reached.add(drawDepthRow<SpanSet>(a, b, y, depth), y);
    };
    if (!kRowTableOnly && walkRows<false>(t, kEveryRow, draw))
        return reached.rows();
    const RowRange range = rowRange(t);
    // The table lives in this call's frame; the rows the triangle may touch start with no
    // ends found and every other entry zero.
    DepthRow rows[kScreenHeight];
    for (int y = range.top; y <= range.bottom; ++y)
        rows[y] = DepthRow{{kNoEnd, kNoEnd}, {0, 0}};
    walkEdges<DepthRow, false>(rows, t);
    for (int y = range.top; y <= range.bottom; ++y)
        draw(endOf(rows[y], 0), endOf(rows[y], 1), y);
    return reached.rows();
}

template <class SpanSet, TexelOp kOp, bool kRowTableOnly = false>
FaceRows fillTexturedWith(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                          FaceRows drawnRows)
{
    if (besideTheScreen(t))
        return kNoRow;
    RowsFound matched;
    const auto draw = [depth, texture, screen, &matched](const RowEnd &a, const RowEnd &b, int y) {
        matched.add(drawTexturedRow<SpanSet, kOp>(a, b, y, depth, texture, screen), y);
    };
    if (!kRowTableOnly && walkRows<true>(t, drawnRows, draw))
        return matched.rows();
    const RowRange range = rowRange(t);
    // The table lives in this call's frame; the rows the triangle may touch start with no
    // ends found and every other entry zero.
    TexturedRow rows[kScreenHeight];
    for (int y = range.top; y <= range.bottom; ++y)
        rows[y] = TexturedRow{{kNoEnd, kNoEnd}, {0, 0}, {0, 0}, {0, 0}};
    walkEdges<TexturedRow, true>(rows, t);
    const int last = std::min<int>(range.bottom, drawnRows.bottom);
    for (int y = std::max<int>(range.top, drawnRows.top); y <= last; ++y)
        draw(endOf(rows[y], 0), endOf(rows[y], 1), y);
    return matched.rows();
}

FillTriangle triangleOf(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                        ScreenCoord x3, ScreenCoord y3, DepthUnit z3, TexelCoord u1 = 0, TexelCoord v1 = 0,
                        TexelCoord u2 = 0, TexelCoord v2 = 0, TexelCoord u3 = 0, TexelCoord v3 = 0)
{
    return {{{x1, y1, z1, u1, v1}, {x2, y2, z2, u2, v2}, {x3, y3, z3, u3, v3}}};
}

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

template <class SpanSet>
void depthPassWith(const FillTriangle *triangles, const Index16 *order, std::size_t count, Depth8 *depth,
                   FaceRows *rows)
{
    depthPassOf<hiddenWith<SpanSet>, fillDepthWith<SpanSet>>(triangles, order, count, depth, rows);
}

template <class SpanSet>
constexpr FillSet fillSetOf()
{
    return {fillDepthWith<SpanSet>, fillTexturedWith<SpanSet, TexelOp::Copy>, fillTexturedWith<SpanSet, TexelOp::Add>,
            hiddenWith<SpanSet>, depthPassWith<SpanSet>};
}

constexpr FillSet kScalarFills = fillSetOf<ScalarSpans>();
#if defined(FILLS_SSE2)
constexpr FillSet kSse2Fills = fillSetOf<Sse2Spans>();
#endif
#if defined(FILLS_AVX2)
// The textured fills of the eight-row walk over a span set, built into the AVX2 and AVX-512
// fills below as a whole so that the span routines are inlined into the row loop like the
// other span sets' (flatten inlines every call).
// One textured span through a span set: by the set's short path where the row is marked for
// it (and the set has one), else by its textured or additive span.
template <class SpanSet, TexelOp kOp>
FILL_INLINE bool drawTexturedSpan(const TexturedSpan &span, bool shortOnTexture)
{
    if constexpr (requires { SpanSet::template shortTextured<kOp>(span); }) {
        if (shortOnTexture)
            return SpanSet::template shortTextured<kOp>(span);
    }
    if constexpr (kOp == TexelOp::Copy)
        return SpanSet::textured(span);
    else
        return SpanSet::texturedAdd(span);
}

template <class SpanSet, TexelOp kOp>
FaceRows fillTexturedEight(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                           FaceRows rows)
{
    if (besideTheScreen(t))
        return kNoRow;
    RowsFound matched;
    const auto draw = [depth, texture, screen, &matched](int y, const RowLanes &lanes) {
        int found = 0;
        forEachDrawnRow(y, lanes, [&lanes, depth, texture, screen, &found](int row, int i) {
            const TexturedSpan span{depth + row * kScreenWidth,
                                    screen + row * kScreenWidth,
                                    lanes.left[i],
                                    lanes.count[i],
                                    static_cast<Depth8>(lanes.z[i]),
                                    static_cast<Depth8>(lanes.zStep[i]),
                                    static_cast<std::uint16_t>(lanes.u[i]),
                                    static_cast<std::uint16_t>(lanes.v[i]),
                                    static_cast<Texel64>(lanes.uStep[i]),
                                    static_cast<Texel64>(lanes.vStep[i]),
                                    texture};
            found |= int{drawTexturedSpan<SpanSet, kOp>(span, (lanes.shortOnTexture >> i) & 1)} << i;
        });
        matched.addGroup(found, y);
    };
    if (!walkRowsEight<true>(t, rows, draw))
        return fillTexturedWith<SpanSet, kOp, true>(t, depth, texture, screen, rows);
    return matched.rows();
}

template <TexelOp kOp>
[[gnu::target("avx2"), gnu::flatten]] FaceRows fillTexturedAvx2(const FillTriangle &t, const Depth8 *depth,
                                                               const Pixel32 *texture, Pixel32 *screen, FaceRows rows)
{
    return fillTexturedEight<Avx2Spans, kOp>(t, depth, texture, screen, rows);
}

// The depth fill of the eight-row walk over a span set; built into the AVX2 and AVX-512 fills
// below as a whole (flatten).
template <class SpanSet>
FaceRows fillDepthEight(const FillTriangle &t, Depth8 *depth)
{
    if (besideTheScreen(t))
        return kNoRow;
    RowsFound reached;
    const auto draw = [depth, &reached](int y, const RowLanes &lanes) {
        int found = 0;
        forEachDrawnRow(y, lanes, [&lanes, depth, &found](int row, int i) {
            const DepthSpan span{depth + row * kScreenWidth, lanes.left[i], lanes.count[i],
                                 static_cast<Depth8>(lanes.z[i]), static_cast<Depth8>(lanes.zStep[i])};
            found |= int{SpanSet::depth(span)} << i;
        });
        reached.addGroup(found, y);
    };
    if (!walkRowsEight<false>(t, kEveryRow, draw))
        return fillDepthWith<SpanSet, true>(t, depth);
    return reached.rows();
}

// The depth fill: the SSE2 spans, in AVX2's encoding.
[[gnu::target("avx2"), gnu::flatten]] FaceRows fillDepthAvx2(const FillTriangle &t, Depth8 *depth)
{
    return fillDepthEight<Avx2Spans>(t, depth);
}

[[gnu::target("avx2")]] bool hiddenAvx2(const FillTriangle &t, const Depth8 *depth)
{
    return hiddenWith<Avx2Spans>(t, depth);
}

// The depth pass with the hidden test and the depth fill inlined into its loop.
[[gnu::target("avx2"), gnu::flatten]] void depthPassAvx2(const FillTriangle *triangles, const Index16 *order,
                                                          std::size_t count, Depth8 *depth, FaceRows *rows)
{
    depthPassOf<hiddenAvx2, fillDepthAvx2>(triangles, order, count, depth, rows);
}

constexpr FillSet kAvx2Fills = {fillDepthAvx2, fillTexturedAvx2<TexelOp::Copy>, fillTexturedAvx2<TexelOp::Add>,
                                hiddenAvx2, depthPassAvx2};

// The AVX-512 fills: the same code as the AVX2 fills, built for AVX-512 (whose masks and
// three-operand logic shorten the row set-up), with depth spans whose masks need no blend.
#define FILLS_AVX512 [[gnu::target(SPAN_AVX512_TARGET), gnu::flatten]]

template <TexelOp kOp>
FILLS_AVX512 FaceRows fillTexturedAvx512(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                         Pixel32 *screen, FaceRows rows)
{
    return fillTexturedEight<Avx512Spans, kOp>(t, depth, texture, screen, rows);
}

FILLS_AVX512 FaceRows fillDepthAvx512(const FillTriangle &t, Depth8 *depth)
{
    return fillDepthEight<Avx512Spans>(t, depth);
}

FILLS_AVX512 bool hiddenAvx512(const FillTriangle &t, const Depth8 *depth) { return hiddenWith<Avx512Spans>(t, depth); }

FILLS_AVX512 void depthPassAvx512(const FillTriangle *triangles, const Index16 *order, std::size_t count,
                                  Depth8 *depth, FaceRows *rows)
{
    depthPassOf<hiddenAvx512, fillDepthAvx512>(triangles, order, count, depth, rows);
}

constexpr FillSet kAvx512Fills = {fillDepthAvx512, fillTexturedAvx512<TexelOp::Copy>,
                                  fillTexturedAvx512<TexelOp::Add>, hiddenAvx512, depthPassAvx512};
#endif

const FillSet *fillSetFor(SpanSetKind kind)
{
    switch (kind) {
    case SpanSetKind::Scalar: return &kScalarFills;
#if defined(FILLS_SSE2)
    case SpanSetKind::Sse2: return &kSse2Fills;
#endif
#if defined(FILLS_AVX2)
    case SpanSetKind::Avx2: return processorHasAvx2() ? &kAvx2Fills : nullptr;
    case SpanSetKind::Avx512: return processorHasAvx512() ? &kAvx512Fills : nullptr;
#endif
    default: return nullptr;
    }
}

// The fills in use: picked on first use, unless a span set was chosen before. Threads that
// race to pick store the same choice.
std::atomic<const FillSet *> current{nullptr};

inline const FillSet &fills()
{
    const FillSet *set = current.load(std::memory_order_relaxed);
    if (set == nullptr) [[unlikely]] {
        set = fillSetFor(fastestSpanSet());
        current.store(set, std::memory_order_relaxed);
    }
    return *set;
}

} // namespace

SpanSetKind render3d_detail::fastestSpanSet()
{
    for (SpanSetKind kind : {SpanSetKind::Avx512, SpanSetKind::Avx2, SpanSetKind::Sse2})
        if (fillSetFor(kind) != nullptr)
            return kind;
    return SpanSetKind::Scalar;
}

bool render3d_detail::useSpanSet(SpanSetKind kind)
{
    const FillSet *set = fillSetFor(kind);
    if (set == nullptr)
        return false;
    current.store(set, std::memory_order_relaxed);
    return true;
}

const FillSet &render3d_detail::fillsInUse() { return fills(); }

SpanSetKind render3d_detail::spanSetInUse()
{
    [[maybe_unused]] const FillSet &set = fills();
#if defined(FILLS_AVX2)
    if (&set == &kAvx512Fills)
        return SpanSetKind::Avx512;
    if (&set == &kAvx2Fills)
        return SpanSetKind::Avx2;
#endif
#if defined(FILLS_SSE2)
    if (&set == &kSse2Fills)
        return SpanSetKind::Sse2;
#endif
    return SpanSetKind::Scalar;
}

FaceRows render3d_detail::fillDepth(const FillTriangle &t, Depth8 *depth) { return fills().depth(t, depth); }

FaceRows render3d_detail::fillTextured(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                       Pixel32 *screen, FaceRows rows)
{
    return fills().textured(t, depth, texture, screen, rows);
}

FaceRows render3d_detail::fillTexturedAdd(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                          Pixel32 *screen, FaceRows rows)
{
    return fills().texturedAdd(t, depth, texture, screen, rows);
}

bool render3d_detail::hiddenInDepth(const FillTriangle &t, const Depth8 *depth) { return fills().hidden(t, depth); }

FaceRows render3d_detail::fillDepthThroughRowTable(const FillTriangle &t, Depth8 *depth)
{
    return fillDepthWith<ScalarSpans, true>(t, depth);
}

FaceRows render3d_detail::fillTexturedThroughRowTable(const FillTriangle &t, const Depth8 *depth,
                                                      const Pixel32 *texture, Pixel32 *screen, bool add, FaceRows rows)
{
    if (add)
        return fillTexturedWith<ScalarSpans, TexelOp::Add, true>(t, depth, texture, screen, rows);
    return fillTexturedWith<ScalarSpans, TexelOp::Copy, true>(t, depth, texture, screen, rows);
}

void fillDepthTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                       ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                       ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                       Depth8 *depth)
{
    fillDepth(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3), depth);
}

void fillTexturedTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                          ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                          ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                          TexelCoord u1, TexelCoord v1, TexelCoord u2, TexelCoord v2,
                          TexelCoord u3, TexelCoord v3,
                          const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    fillTextured(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3), depth, texture, screen);
}

void fillTexturedAddTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                             ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                             ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                             TexelCoord u1, TexelCoord v1, TexelCoord u2, TexelCoord v2,
                             TexelCoord u3, TexelCoord v3,
                             const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    fillTexturedAdd(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3), depth, texture, screen);
}
