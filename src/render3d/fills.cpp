// Triangle scan conversion: the depth fill and the two textured fills over the depth buffer.
//
// All three fills walk the same edges with the same fixed-point steps, so one triangle reaches
// the same 16-bit depth at every pixel in each of them: a textured fill draws exactly where its
// triangle won the depth fill (or tied with another triangle drawn there).
#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"

namespace {

using Edge256 = std::int32_t; // edge x or depth accumulator, units x 256 (8 fractional bits)
using Texel64 = std::int16_t; // texture coordinate or step, texels x 64 (6 fractional bits)

constexpr std::int16_t kNoEnd = -16000; // a span end not yet found
constexpr int kLastRow = kScreenHeight - 1;
constexpr int kLastColumn = kScreenWidth - 1;
constexpr int kTexelMax64 = 16320; // texel 255 in 64ths: a running coordinate never goes past it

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

// One corner as the edge walk sees it; u and v are already in 64ths.
struct Corner {
    int x, y, z, u, v;
};

// Walks the edge a -> b into the row tables: the rows below its upper end down to and
// including its lower end, each value written to the row's first end if that is still free,
// otherwise to its second. The steps are truncated once per edge, so the accumulated values
// follow the truncated steps, not the exact edge.
template <typename Row, bool kTextured>
inline void walkEdgeInto(Row *rows, Corner a, Corner b)
{
    if (a.y == b.y)
        return;
    if (b.y < a.y)
        std::swap(a, b);
    const int h = b.y - a.y;
    const Edge256 dx = ((b.x - a.x) * 256) / h;
    const Edge256 dz = ((b.z - a.z) * 256) / h;
    Edge256 x = a.x * 256 + dx;
    Edge256 z = a.z * 256 + dz;
    Texel64 du = 0, dv = 0, u = 0, v = 0;
    if constexpr (kTextured) {
        du = static_cast<Texel64>((b.u - a.u) / h);
        dv = static_cast<Texel64>((b.v - a.v) / h);
        u = static_cast<Texel64>(a.u + du);
        v = static_cast<Texel64>(a.v + dv);
    }

    int y = a.y + 1;
    const int yEnd = std::min(b.y, kLastRow);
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

// The depth fill's edge walk: x and depth at both ends.
inline void walkEdge(DepthRow *rows, const Corner &a, const Corner &b) { walkEdgeInto<DepthRow, false>(rows, a, b); }
// The textured fills' edge walk: x, depth, u and v at both ends.
inline void walkEdgeUv(TexturedRow *rows, const Corner &a, const Corner &b)
{
    walkEdgeInto<TexturedRow, true>(rows, a, b);
}

// The rows a triangle may touch: top = min y, bottom = max y, both cut to the screen.
struct RowRange {
    int top, bottom;
};

inline RowRange rowRange(int y1, int y2, int y3)
{
    return {std::max(std::min({y1, y2, y3}), 0), std::min(std::max({y1, y2, y3}), kLastRow)};
}

// The clipped span of one row. Only a row whose two ends differ can have a non-empty span,
// so the span steps of an empty row (which would keep earlier values) never matter.
struct Span {
    int left, right;  // clipped: pixels left .. right - 1 are drawn
    int leftEnd;      // slot of the left end: the first end if its x is smaller, else the second
    int leftX, width; // unclipped left x and right x - left x
};

inline bool spanOf(const std::int16_t x[2], Span &span)
{
    span.leftEnd = x[0] < x[1] ? 0 : 1;
    const int lx = x[span.leftEnd];
    const int rx = x[1 - span.leftEnd];
    span.left = std::min(std::max(lx, 0), kLastColumn);
    span.right = std::min(std::max(rx, 0), kLastColumn); // the right end itself is excluded
    span.leftX = lx;
    span.width = rx - lx;
    return span.left < span.right;
}

// Per-pixel step of a quantity across a span, kept to 16 bits.
inline std::int16_t spanStep(int leftValue, int rightValue, int width)
{
    return static_cast<std::int16_t>((rightValue - leftValue) / width);
}

// A left end left of the screen is moved to column 0 along the span, in 16-bit arithmetic.
inline std::int16_t clipLeft(std::int16_t value, std::int16_t step, int leftX)
{
    return leftX < 0 ? static_cast<std::int16_t>(value - step * leftX) : value;
}

enum class TexelOp { Copy, Add };

template <TexelOp kOp>
void fillTextured(int x1, int y1, int z1, int x2, int y2, int z2, int x3, int y3, int z3,
                  int u1, int v1, int u2, int v2, int u3, int v3,
                  const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    const RowRange range = rowRange(y1, y2, y3);
    // The tables live in this call's frame; the rows the triangle may touch start with no
    // ends found and every other entry zero.
    TexturedRow rows[kScreenHeight];
    for (int y = range.top; y <= range.bottom; ++y)
        rows[y] = TexturedRow{{kNoEnd, kNoEnd}, {0, 0}, {0, 0}, {0, 0}};

    // Texture coordinates become 64ths, kept to 16 bits.
    const auto t64 = [](int c) { return static_cast<int>(static_cast<Texel64>(c * 64)); };
    const Corner c1{x1, y1, z1, t64(u1), t64(v1)};
    const Corner c2{x2, y2, z2, t64(u2), t64(v2)};
    const Corner c3{x3, y3, z3, t64(u3), t64(v3)};
    walkEdgeUv(rows, c1, c2);
    walkEdgeUv(rows, c2, c3);
    walkEdgeUv(rows, c3, c1);

    for (int y = range.top; y <= range.bottom; ++y) {
        const TexturedRow &row = rows[y];
        Span span;
        if (!spanOf(row.x, span))
            continue;
        const int l = span.leftEnd, r = 1 - l;
        const std::int16_t sz = spanStep(row.z[l], row.z[r], span.width);
        const std::int16_t su = spanStep(row.u[l], row.u[r], span.width);
        const std::int16_t sv = spanStep(row.v[l], row.v[r], span.width);
        std::int16_t z = clipLeft(row.z[l], sz, span.leftX);
        std::uint16_t u = static_cast<std::uint16_t>(clipLeft(row.u[l], su, span.leftX));
        std::uint16_t v = static_cast<std::uint16_t>(clipLeft(row.v[l], sv, span.leftX));

        const Depth8 *d = depth + y * kScreenWidth;
        Pixel32 *s = screen + y * kScreenWidth;
        for (int x = span.left; x < span.right; ++x) {
            z = static_cast<std::int16_t>(z + sz);
            // The clamp changes the running coordinate itself: the next pixels step on from
            // 16320. Read unsigned, a negative coordinate clamps there too.
            u = std::min<std::uint16_t>(static_cast<std::uint16_t>(u + su), kTexelMax64);
            v = std::min<std::uint16_t>(static_cast<std::uint16_t>(v + sv), kTexelMax64);
            if (z == d[x]) {
                const Pixel32 texel = texture[(v >> 6) * kTextureSize + (u >> 6)];
                if constexpr (kOp == TexelOp::Copy)
                    s[x] = texel;
                else
                    s[x] = render3d_detail::addSaturateSwar(s[x], texel);
            }
        }
    }
}

} // namespace

void fillDepthTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                       ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                       ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                       Depth8 *depth)
{
    const RowRange range = rowRange(y1, y2, y3);
    // The tables live in this call's frame; the rows the triangle may touch start with no
    // ends found and every other entry zero.
    DepthRow rows[kScreenHeight];
    for (int y = range.top; y <= range.bottom; ++y)
        rows[y] = DepthRow{{kNoEnd, kNoEnd}, {0, 0}};

    const Corner c1{x1, y1, z1, 0, 0}, c2{x2, y2, z2, 0, 0}, c3{x3, y3, z3, 0, 0};
    walkEdge(rows, c1, c2);
    walkEdge(rows, c2, c3);
    walkEdge(rows, c3, c1);

    for (int y = range.top; y <= range.bottom; ++y) {
        const DepthRow &row = rows[y];
        Span span;
        if (!spanOf(row.x, span))
            continue;
        const int l = span.leftEnd, r = 1 - l;
        const std::int16_t sz = spanStep(row.z[l], row.z[r], span.width);
        std::int16_t z = clipLeft(row.z[l], sz, span.leftX);
        Depth8 *d = depth + y * kScreenWidth;
        for (int x = span.left; x < span.right; ++x) {
            // The first pixel of a span receives left depth + one step; equal entries stay.
            z = static_cast<std::int16_t>(z + sz);
            if (d[x] < z)
                d[x] = z;
        }
    }
}

void fillTexturedTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                          ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                          ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                          TexelCoord u1, TexelCoord v1, TexelCoord u2, TexelCoord v2,
                          TexelCoord u3, TexelCoord v3,
                          const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    fillTextured<TexelOp::Copy>(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3, depth,
                                texture, screen);
}

void fillTexturedAddTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1,
                             ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                             ScreenCoord x3, ScreenCoord y3, DepthUnit z3,
                             TexelCoord u1, TexelCoord v1, TexelCoord u2, TexelCoord v2,
                             TexelCoord u3, TexelCoord v3,
                             const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    fillTextured<TexelOp::Add>(x1, y1, z1, x2, y2, z2, x3, y3, z3, u1, v1, u2, v2, u3, v3, depth,
                               texture, screen);
}
