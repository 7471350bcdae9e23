// Triangle scan conversion: the depth fill and the two textured fills over the depth buffer,
// the row-by-row walk, and the choice of the span set the fills draw with.
//
// All three fills walk the same edges with the same fixed-point steps, so one triangle reaches
// the same 16-bit depth at every pixel in each of them: a textured fill draws exactly where its
// triangle won the depth fill (or tied with another triangle drawn there). The edges are
// defined as walked into a table of span ends per row; the fills take each row's two ends
// straight from the two edges that cross it (the table only where an end could read as a free
// slot), and hand the row's span to a span set (spans_local.h). The vector fills set up eight
// rows at a time instead (fills_simd.cpp).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/fills_simd_local.h"
#include "render3d/fills_walk_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_local.h"
#include "render3d/spans_scalar_local.h"

using namespace render3d_detail;

namespace {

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
    int left, right;  // clipped: pixels left .. right - 1 are drawn
    int leftX, width; // unclipped left x and right x - left x
    RowEnd l, r;      // the left end and the right one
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
FILL_INLINE bool drawTexturedRow(const RowEnd &a, const RowEnd &b, int y, const Depth8 *depth, const Pixel32 *texture,
                                 Pixel32 *screen)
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
                u = static_cast<Texel64>(static_cast<std::uint32_t>(u) +
                                         static_cast<std::uint32_t>(skipped) * static_cast<std::uint32_t>(du));
                v = static_cast<Texel64>(static_cast<std::uint32_t>(v) +
                                         static_cast<std::uint32_t>(skipped) * static_cast<std::uint32_t>(dv));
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
constexpr const char *kPlain = "plain";

// The fills over a span set, or null where this build or this processor cannot run it.
const FillSet *fillSetFor(const std::string &name)
{
    if (name == kPlain)
        return &kScalarFills;
    for (const SimdTarget &target : simdTargets())
        if (simdTargetName(target.target) == name)
            return target.fills;
    return nullptr;
}

// The fills in use: picked on first use, unless a span set was chosen before; the processor's
// best target is looked up once. Threads that race to pick store the same choice.
std::atomic<const FillSet *> current{nullptr};

inline const FillSet &fills()
{
    const FillSet *set = current.load(std::memory_order_relaxed);
    if (set == nullptr) [[unlikely]] {
        set = simdFills();
        if (set == nullptr)
            set = &kScalarFills;
        current.store(set, std::memory_order_relaxed);
    }
    return *set;
}

} // namespace

#if !TARVINOX_SIMD
// A build without vector code: the plain fills alone.
const FillSet *render3d_detail::simdFills() { return nullptr; }
std::vector<SimdTarget> render3d_detail::simdTargets() { return {}; }
std::string render3d_detail::simdTargetName(std::int64_t) { return {}; }
#endif

std::vector<std::string> render3d_detail::spanSets()
{
    std::vector<std::string> names{kPlain};
    for (const SimdTarget &target : simdTargets())
        names.push_back(simdTargetName(target.target));
    return names;
}

std::string render3d_detail::fastestSpanSet()
{
    const std::vector<std::string> names = spanSets();
    return names.size() > 1 ? names[1] : names[0];
}

bool render3d_detail::useSpanSet(const std::string &name)
{
    const FillSet *set = fillSetFor(name);
    if (set == nullptr)
        return false;
    current.store(set, std::memory_order_relaxed);
    return true;
}

const FillSet &render3d_detail::fillsInUse() { return fills(); }

std::string render3d_detail::spanSetInUse()
{
    const FillSet *set = &fills();
    for (const SimdTarget &target : simdTargets())
        if (set == target.fills)
            return simdTargetName(target.target);
    return kPlain;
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

void fillDepthTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                       ScreenCoord x3, ScreenCoord y3, DepthUnit z3, Depth8 *depth)
{
    fillDepth(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3), depth);
}

void fillTexturedTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                          ScreenCoord x3, ScreenCoord y3, DepthUnit z3, TexelCoord u1, TexelCoord v1, TexelCoord u2,
                          TexelCoord v2, TexelCoord u3, TexelCoord v3, const Depth8 *depth, const Pixel32 *texture,
                          Pixel32 *screen)
{
    fillTextured(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3), depth, texture, screen);
}

void fillTexturedAddTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                             ScreenCoord x3, ScreenCoord y3, DepthUnit z3, TexelCoord u1, TexelCoord v1, TexelCoord u2,
                             TexelCoord v2, TexelCoord u3, TexelCoord v3, const Depth8 *depth, const Pixel32 *texture,
                             Pixel32 *screen)
{
    fillTexturedAdd(triangleOf(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3), depth, texture, screen);
}
