// Triangle scan conversion: the depth fill and the two textured fills over the depth buffer.
//
// All three fills walk the same edges with the same fixed-point steps, so one triangle reaches
// the same 16-bit depth at every pixel in each of them: a textured fill draws exactly where its
// triangle won the depth fill (or tied with another triangle drawn there).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"

// The edge walks and span walks run once per edge and per row of every triangle: inlined into
// the fills, they keep the set-up of a small triangle short.
#if defined(__GNUC__)
#define FILL_INLINE [[gnu::always_inline]] inline
#define FILL_OUTLINE [[gnu::noinline]]
#else
#define FILL_INLINE inline
#define FILL_OUTLINE
#endif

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

// Walks the edge a -> b into the row tables: the rows below its upper end down to and
// including its lower end, each value written to the row's first end if that is still free,
// otherwise to its second. The steps are truncated once per edge, so the accumulated values
// follow the truncated steps, not the exact edge.
template <typename Row, bool kTextured>
FILL_INLINE void walkEdgeInto(Row *rows, Corner a, Corner b)
{
    if (a.y == b.y)
        return;
    if (b.y < a.y)
        std::swap(a, b);
    const int h = b.y - a.y;
    const Edge256 dx = kDivide((b.x - a.x) * 256, h);
    const Edge256 dz = kDivide((b.z - a.z) * 256, h);
    Edge256 x = a.x * 256 + dx;
    Edge256 z = a.z * 256 + dz;
    Texel64 du = 0, dv = 0, u = 0, v = 0;
    if constexpr (kTextured) {
        du = static_cast<Texel64>(kDivide(b.u - a.u, h));
        dv = static_cast<Texel64>(kDivide(b.v - a.v, h));
        u = static_cast<Texel64>(a.u + du);
        v = static_cast<Texel64>(a.v + dv);
    }

    int y = a.y + 1;
    const int yEnd = std::min(b.y, kLastRow);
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

// The depth fill's edge walk: x and depth at both ends.
FILL_INLINE void walkEdge(DepthRow *rows, const Corner &a, const Corner &b) { walkEdgeInto<DepthRow, false>(rows, a, b); }
// The textured fills' edge walk: x, depth, u and v at both ends.
FILL_INLINE void walkEdgeUv(TexturedRow *rows, const Corner &a, const Corner &b)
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
    return static_cast<std::int16_t>(kDivide(rightValue - leftValue, width));
}

// A left end left of the screen is moved to column 0 along the span, in 16-bit arithmetic.
inline std::int16_t clipLeft(std::int16_t value, std::int16_t step, int leftX)
{
    return leftX < 0 ? static_cast<std::int16_t>(value - step * leftX) : value;
}

enum class TexelOp { Copy, Add };

// The depth of pixel k (1-based) of a span: the left depth plus k steps, in 16-bit arithmetic.
inline std::int16_t depthAt(std::int16_t leftDepth, std::int16_t step, int k)
{
    return static_cast<std::int16_t>(leftDepth + step * k);
}

#if defined(__SSE2__)
// The depths of the next eight pixels of a span whose running depth is z: z + sz, z + 2 sz, ...,
// z + 8 sz in wrapping 16-bit lanes, the same values the running depth reaches.
inline __m128i nextEightDepths(std::int16_t z, std::int16_t sz)
{
    return _mm_add_epi16(_mm_set1_epi16(z), _mm_mullo_epi16(_mm_set1_epi16(sz), _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8)));
}
#endif

// Raises the n entries from d on to the span's depths: left depth + one step at the first,
// one more step at each next. Equal entries stay (a store of the same value changes nothing).
// `bufferEnd` is the end of the depth buffer.
FILL_INLINE void drawDepthSpan(Depth8 *d, int n, std::int16_t z, std::int16_t sz,
                               [[maybe_unused]] const Depth8 *bufferEnd)
{
    int k = 0;
#if defined(__SSE2__)
    // Eight entries at a time; a signed maximum is the depth test.
    __m128i zs = nextEightDepths(z, sz);
    const __m128i step8 = _mm_set1_epi16(depthAt(0, sz, 8));
    for (; k + 8 <= n; k += 8) {
        __m128i *at = reinterpret_cast<__m128i *>(d + k);
        _mm_storeu_si128(at, _mm_max_epi16(_mm_loadu_si128(at), zs));
        zs = _mm_add_epi16(zs, step8);
    }
    if (k < n && d + k + 8 <= bufferEnd) {
        // The last one to seven pixels in one go: the entries past the span are written back
        // as they were read.
        __m128i *at = reinterpret_cast<__m128i *>(d + k);
        const __m128i stored = _mm_loadu_si128(at);
        const __m128i inSpan = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<std::int16_t>(n - k)),
                                               _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        const __m128i raised = _mm_max_epi16(stored, zs);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(inSpan, raised), _mm_andnot_si128(inSpan, stored)));
        return;
    }
    z = depthAt(z, sz, k);
#endif
    for (; k < n; ++k) {
        z = static_cast<std::int16_t>(z + sz);
        if (d[k] < z)
            d[k] = z;
    }
}

// The running values of a textured span: depth, and u and v read as unsigned 16-bit numbers.
struct SpanWalk {
    std::int16_t z;
    std::uint16_t u, v;
    std::int16_t sz, su, sv;
};

// How many of the next steps keep a coordinate inside 0..16320 without wrapping or being
// clamped, starting from `value` (not counting it); the count is large when none ever would.
inline int clampFreeSteps(std::uint16_t value, std::int16_t step)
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
inline bool pinnedAtMax(std::uint16_t value, std::int16_t step)
{
    return value == kTexelMax64 && (step > 0 || step < -kTexelMax64);
}

template <TexelOp kOp>
inline void putTexel(Pixel32 &pixel, Pixel32 texel)
{
    if constexpr (kOp == TexelOp::Copy)
        pixel = texel;
    else
        pixel = render3d_detail::addSaturateSwar(pixel, texel);
}

// One pixel exactly as the span walk defines it: step, clamp the coordinates (the clamp changes
// the running coordinate itself: the next pixels step on from 16320; read unsigned, a negative
// coordinate clamps there too), then draw if the depth matches.
template <TexelOp kOp>
inline void clampedPixel(SpanWalk &w, Depth8 d, Pixel32 &pixel, const Pixel32 *texture)
{
    w.z = static_cast<std::int16_t>(w.z + w.sz);
    w.u = std::min<std::uint16_t>(static_cast<std::uint16_t>(w.u + w.su), kTexelMax64);
    w.v = std::min<std::uint16_t>(static_cast<std::uint16_t>(w.v + w.sv), kTexelMax64);
    if (w.z == d)
        putTexel<kOp>(pixel, texture[(w.v >> 6) * kTextureSize + (w.u >> 6)]);
}

// n pixels during which neither coordinate reaches a clamp or wraps: u and v step as plain
// integers by su and sv (zero for a coordinate pinned at 16320). Leaves w at the last pixel.
template <TexelOp kOp>
FILL_INLINE void clampFreeRun(SpanWalk &w, int su, int sv, const Depth8 *d, Pixel32 *s, int n,
                         const Pixel32 *texture)
{
    std::int16_t z = w.z;
    int u = w.u, v = w.v;
    const std::int16_t sz = w.sz;
    int k = 0;
#if defined(__SSE2__)
    // Eight depth tests at a time; a block whose pixels all pass or all fail needs no test
    // per pixel.
    if (n >= 8) {
        __m128i zs = nextEightDepths(z, sz);
        const __m128i step8 = _mm_set1_epi16(depthAt(0, sz, 8));
        for (; k + 8 <= n; k += 8) {
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k));
            const int pass = _mm_movemask_epi8(_mm_cmpeq_epi16(stored, zs));
            zs = _mm_add_epi16(zs, step8);
            if (pass == 0xFFFF) {
                if constexpr (kOp == TexelOp::Copy) {
                    for (int i = 0; i < 8; ++i) {
                        u += su;
                        v += sv;
                        s[k + i] = texture[(v >> 6) * kTextureSize + (u >> 6)];
                    }
                } else {
                    // Four pixels per saturating byte add; the top byte is cleared afterwards.
                    for (int half = 0; half < 8; half += 4) {
                        __m128i texels[4];
                        for (int i = 0; i < 4; ++i) {
                            u += su;
                            v += sv;
                            texels[i] = _mm_cvtsi32_si128(static_cast<int>(texture[(v >> 6) * kTextureSize + (u >> 6)]));
                        }
                        const __m128i four = _mm_unpacklo_epi64(_mm_unpacklo_epi32(texels[0], texels[1]),
                                                                _mm_unpacklo_epi32(texels[2], texels[3]));
                        __m128i *at = reinterpret_cast<__m128i *>(s + k + half);
                        const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(at), four);
                        _mm_storeu_si128(at, _mm_and_si128(sum, _mm_set1_epi32(0x00FFFFFF)));
                    }
                }
            } else if (pass == 0) {
                u += 8 * su;
                v += 8 * sv;
            } else {
                for (int i = 0; i < 8; ++i) {
                    u += su;
                    v += sv;
                    if (pass & (1 << (2 * i)))
                        putTexel<kOp>(s[k + i], texture[(v >> 6) * kTextureSize + (u >> 6)]);
                }
            }
        }
        z = depthAt(z, sz, k);
    }
#endif
    for (; k < n; ++k) {
        z = static_cast<std::int16_t>(z + sz);
        u += su;
        v += sv;
        if (z == d[k])
            putTexel<kOp>(s[k], texture[(v >> 6) * kTextureSize + (u >> 6)]);
    }
    w.z = z;
    w.u = static_cast<std::uint16_t>(u);
    w.v = static_cast<std::uint16_t>(v);
}

// Draws the n pixels of a span from d and s on, where a coordinate reaches the clamp somewhere.
// Stretches where neither can take the fast walk; a pixel where one does is drawn on its own,
// exactly as defined.
template <TexelOp kOp>
FILL_OUTLINE void drawClampedSpan(SpanWalk w, const Depth8 *d, Pixel32 *s, int n, const Pixel32 *texture)
{
    int k = 0;
    while (k < n) {
        const bool uPinned = pinnedAtMax(w.u, w.su), vPinned = pinnedAtMax(w.v, w.sv);
        const int uSteps = uPinned ? std::numeric_limits<int>::max() : clampFreeSteps(w.u, w.su);
        const int vSteps = vPinned ? std::numeric_limits<int>::max() : clampFreeSteps(w.v, w.sv);
        const int run = std::min({uSteps, vSteps, n - k});
        if (run > 0) {
            clampFreeRun<kOp>(w, uPinned ? 0 : w.su, vPinned ? 0 : w.sv, d + k, s + k, run, texture);
            k += run;
        } else {
            clampedPixel<kOp>(w, d[k], s[k], texture);
            ++k;
        }
    }
}

// Draws the n pixels of a span from d and s on.
template <TexelOp kOp>
FILL_INLINE void drawTexturedSpan(SpanWalk w, const Depth8 *d, Pixel32 *s, int n, const Pixel32 *texture)
{
    // The usual span: both coordinates inside 0..16320 at its first and last pixel, so at
    // every pixel between (they move in a straight line).
    const auto inside = [](int first, int step, int n) {
        const int last = first + step * (n - 1);
        return first >= 0 && first <= kTexelMax64 && last >= 0 && last <= kTexelMax64;
    };
    if (inside(w.u + w.su, w.su, n) && inside(w.v + w.sv, w.sv, n))
        clampFreeRun<kOp>(w, w.su, w.sv, d, s, n, texture);
    else
        drawClampedSpan<kOp>(w, d, s, n, texture);
}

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

        SpanWalk walk{z, u, v, sz, su, sv};
        drawTexturedSpan<kOp>(walk, depth + y * kScreenWidth + span.left, screen + y * kScreenWidth + span.left,
                              span.right - span.left, texture);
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
        drawDepthSpan(depth + y * kScreenWidth + span.left, span.right - span.left, z, sz, depth + kScreenPixels);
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
