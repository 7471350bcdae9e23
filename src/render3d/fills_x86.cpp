// The eight-row walk and the fills built on it: the AVX2 fills, and the same code built for
// AVX-512. They hand the same spans to the span sets as the row-by-row walk of fills.cpp, set
// up eight rows at a time. Compiled only behind the x86 gate (x86_local.h).
#include "render3d/x86_local.h"

#if TARVINOX_X86

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/fills_walk_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_avx2_local.h"
#include "render3d/spans_avx512_local.h"
#include "render3d/spans_local.h"

using namespace render3d_detail;

namespace {

// The AVX2 fills set up the spans of eight rows at a time, the same values walkRows hands on
// row by row: an edge's values at row y are its upper end's plus (y - upper y) truncated steps,
// wrapped as the steps accumulate, and each span step is the same truncated quotient, taken
// here in single precision: the dividend (a difference of two 16-bit values) and the divisor
// (a span's width, below 2^16) are exact, their quotient q has |q| x divisor below 2^17, so
// rounding moves it by less than its distance to the next whole number and the truncation
// is the integer one.
X86_AVX2_INLINE __m256i laneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

X86_AVX2_INLINE __m256i signExtend16(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }

// One edge's values at eight rows in a row: x and z x 256, u and v (their low 16 bits count).
template <bool kTextured>
struct EdgeLanes {
    __m256i x, z, u, v;     // at the eight rows
    __m256i x8, z8, u8, v8; // eight rows on

    // An edge with no rows: every value zero.
    X86_AVX2_INLINE EdgeLanes() { x = z = u = v = x8 = z8 = u8 = v8 = _mm256_setzero_si256(); }

    // Rows first .. first + 7 of the edge a -> b (a.y < b.y); an edge that is level has none and
    // stays zero.
    X86_AVX2_INLINE EdgeLanes(const FillCorner &a, const FillCorner &b, int first) : EdgeLanes()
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
    X86_AVX2_INLINE static void setLanes(std::uint32_t start, std::uint32_t step, std::uint32_t rows, __m256i &value,
                                   __m256i &step8)
    {
        value = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start + rows * step)),
                                 _mm256_mullo_epi32(laneIndex(), _mm256_set1_epi32(static_cast<int>(step))));
        step8 = _mm256_set1_epi32(static_cast<int>(8u * step));
    }

    X86_AVX2_INLINE void step()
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
X86_AVX2_INLINE __m256i pickLanes(__m256i a, __m256i b, __m256i pick) { return _mm256_blendv_epi8(a, b, pick); }

// A span step for each lane: the truncated quotient of `to - from` by the width, cut to 16 bits.
X86_AVX2_INLINE __m256i spanSteps(__m256i from, __m256i to, __m256 width)
{
    return signExtend16(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(to, from)), width)));
}

// Lanes whose coordinate (read unsigned) stays within 0..16320 at the first and the last of
// `count` pixels, as staysOnTexture tests it.
X86_AVX2_INLINE __m256i onTextureLanes(__m256i x)
{
    // Read unsigned, a value below zero lies past 16320 too.
    return _mm256_cmpeq_epi32(_mm256_min_epu32(x, _mm256_set1_epi32(kTexelMax64)), x);
}

X86_AVX2_INLINE __m256i staysOnTextureLanes(__m256i value, __m256i step, __m256i count)
{
    const __m256i first = _mm256_add_epi32(_mm256_and_si256(value, _mm256_set1_epi32(0xFFFF)), step);
    const __m256i last = _mm256_add_epi32(first, _mm256_mullo_epi32(step, _mm256_sub_epi32(count, _mm256_set1_epi32(1))));
    return _mm256_and_si256(onTextureLanes(first), onTextureLanes(last));
}

// A left end left of the screen moved to column 0 along its span, in 16-bit arithmetic.
X86_AVX2_INLINE __m256i clipLeftLanes(__m256i value, __m256i step, __m256i leftX, __m256i leftOfScreen)
{
    const __m256i moved = signExtend16(_mm256_sub_epi32(value, _mm256_mullo_epi32(step, leftX)));
    return _mm256_blendv_epi8(value, moved, leftOfScreen);
}

// walkRows eight rows at a time: drawRows(y, lanes) for each group of eight rows from y on
// that has a row to draw. False where the row table is needed.
template <bool kTextured, class DrawRows>
X86_AVX2 inline bool walkRowsEight(const FillTriangle &t, FaceRows rows, DrawRows drawRows)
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

// The textured fills of the eight-row walk over a span set, built into the AVX2 and AVX-512
// fills below as a whole so that the span routines are inlined into the row loop (flatten
// inlines every call). A triangle the walk cannot take goes to the row table.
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
    if (!walkRowsEight<true>(t, rows, draw)) [[unlikely]]
        return fillTexturedThroughRowTable(t, depth, texture, screen, kOp == TexelOp::Add, rows);
    return matched.rows();
}

template <TexelOp kOp>
X86_AVX2_FLATTEN FaceRows fillTexturedAvx2(const FillTriangle &t, const Depth8 *depth,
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
    if (!walkRowsEight<false>(t, kEveryRow, draw)) [[unlikely]]
        return fillDepthThroughRowTable(t, depth);
    return reached.rows();
}

// The depth fill: the SSE2 spans, in AVX2's encoding.
X86_AVX2_FLATTEN FaceRows fillDepthAvx2(const FillTriangle &t, Depth8 *depth)
{
    return fillDepthEight<Avx2Spans>(t, depth);
}

X86_AVX2 bool hiddenAvx2(const FillTriangle &t, const Depth8 *depth)
{
    return hiddenWith<Avx2Spans>(t, depth);
}

// The depth pass with the hidden test and the depth fill inlined into its loop.
X86_AVX2_FLATTEN void depthPassAvx2(const FillTriangle *triangles, const Index16 *order,
                                                          std::size_t count, Depth8 *depth, FaceRows *rows)
{
    depthPassOf<hiddenAvx2, fillDepthAvx2>(triangles, order, count, depth, rows);
}

constexpr FillSet kAvx2Fills = {fillDepthAvx2, fillTexturedAvx2<TexelOp::Copy>, fillTexturedAvx2<TexelOp::Add>,
                                hiddenAvx2, depthPassAvx2};

// The AVX-512 fills: the same code as the AVX2 fills, built for AVX-512 (whose masks and
// three-operand logic shorten the row set-up), with depth spans whose masks need no blend.
template <TexelOp kOp>
X86_AVX512_FLATTEN FaceRows fillTexturedAvx512(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                         Pixel32 *screen, FaceRows rows)
{
    return fillTexturedEight<Avx512Spans, kOp>(t, depth, texture, screen, rows);
}

X86_AVX512_FLATTEN FaceRows fillDepthAvx512(const FillTriangle &t, Depth8 *depth)
{
    return fillDepthEight<Avx512Spans>(t, depth);
}

X86_AVX512_FLATTEN bool hiddenAvx512(const FillTriangle &t, const Depth8 *depth) { return hiddenWith<Avx512Spans>(t, depth); }

X86_AVX512_FLATTEN void depthPassAvx512(const FillTriangle *triangles, const Index16 *order, std::size_t count,
                                  Depth8 *depth, FaceRows *rows)
{
    depthPassOf<hiddenAvx512, fillDepthAvx512>(triangles, order, count, depth, rows);
}

constexpr FillSet kAvx512Fills = {fillDepthAvx512, fillTexturedAvx512<TexelOp::Copy>,
                                  fillTexturedAvx512<TexelOp::Add>, hiddenAvx512, depthPassAvx512};

} // namespace

const FillSet *render3d_detail::eightRowFills(SpanSetKind kind)
{
    switch (kind) {
    case SpanSetKind::Avx2: return processorHasAvx2() ? &kAvx2Fills : nullptr;
    case SpanSetKind::Avx512: return processorHasAvx512() ? &kAvx512Fills : nullptr;
    default: return nullptr;
    }
}

#endif // TARVINOX_X86
