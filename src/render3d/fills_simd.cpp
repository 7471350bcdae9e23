// The vector span set and the eight-row fills built on it, written once on Highway and built
// for each of its targets this build compiles (on x86 SSSE3, SSE4, AVX2 and AVX-512, chosen
// at run time; elsewhere the one target the compiler is told of: NEON on ARM64, SIMD128 in the
// browser). They draw the same bits as the plain span set (spans_scalar_local.h) and hand the
// same spans on as the row-by-row walk of fills.cpp, set up eight rows at a time (four on the
// 128-bit targets).
//
// Where the targets differ the code says so in one place each: a depth span's last pixels and
// the short textured spans go under a true mask on AVX-512 (no room past the span is needed,
// nothing is read or written outside it); elsewhere the last pixels are blended into a whole
// block where the row has room for one and drawn one at a time where it has not, and the
// texels are stored with a masked store on AVX2 (and AVX-512) and blended into the block on
// the 128-bit targets, whose 32-bit masked store is slow or missing.
#if TARVINOX_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render3d/fills_simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/fills_simd_local.h"
#include "render3d/fills_walk_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_local.h"

HWY_BEFORE_NAMESPACE();
namespace render3d_detail {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The plain spans serve where the only target is emulated: SSE2 alone is no Highway target, so
// an x86-64 processor without SSSE3 lands here.
#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR

const FillSet *SimdFills() { return nullptr; }
const SpanRoutines *SimdSpanRoutines() { return nullptr; }

#else

// AVX-512 stores and loads 16-bit and 32-bit lanes under a true mask.
constexpr bool kTrueMasks = HWY_TARGET <= HWY_AVX3;
// AVX2 stores 32-bit lanes under a mask in one instruction; the 128-bit targets do not.
constexpr bool kMaskedStore32 = HWY_TARGET <= HWY_AVX2;

using D16 = hn::FixedTag<std::int16_t, 8>;  // eight depth entries
using D32 = hn::CappedTag<std::int32_t, 8>; // a block of texels: eight, or four on 128-bit targets
using DH = hn::Rebind<std::int16_t, D32>;   // the block's depth entries
using DU8 = hn::Repartition<std::uint8_t, D32>;
using DF = hn::Rebind<float, D32>;
using V16 = hn::Vec<D16>;
using V32 = hn::Vec<D32>;

// The depths of the next lanes of a span whose running depth is z: z + zStep, z + 2 zStep, ...
// in wrapping 16-bit lanes, the values the running depth reaches.
template <class D>
HWY_INLINE hn::Vec<D> nextDepths(D d, Depth8 z, Depth8 zStep)
{
    return hn::Add(hn::Set(d, z), hn::Mul(hn::Set(d, zStep), hn::Iota(d, 1)));
}

// z + k zStep in 16-bit arithmetic: the running depth k pixels on.
HWY_INLINE Depth8 depthAfter(Depth8 z, Depth8 zStep, int k) { return static_cast<Depth8>(z + zStep * k); }

// Texels added to pixels: per byte, saturating, the top byte cleared.
template <class D>
HWY_INLINE hn::Vec<D> addTexels(hn::Vec<D> pixels, hn::Vec<D> texels)
{
    const D d;
    const hn::Repartition<std::uint8_t, D> du8;
    const auto sum = hn::BitCast(d, hn::SaturatedAdd(hn::BitCast(du8, pixels), hn::BitCast(du8, texels)));
    return hn::And(sum, hn::Set(d, 0x00FFFFFF));
}

// The texels of a block's passing pixels copied or added to the pixels from `at` on. With
// kRoomForBlock the row has room for the whole block there, which may then be read whole;
// without (AVX-512's short spans alone), only the passing pixels are read and written. index:
// the texel numbers, each on the texture (a lane past the span's end is given 0: its
// coordinates may lie anywhere).
template <TexelOp kOp, bool kRoomForBlock, class D>
HWY_INLINE void putTexels(D d, Pixel32 *at, const Pixel32 *texture, hn::Vec<D> index, hn::Mask<D> pass)
{
    auto *to = reinterpret_cast<std::int32_t *>(at);
    const auto *texels = reinterpret_cast<const std::int32_t *>(texture);
    auto texel = hn::GatherIndex(d, texels, index);
    if constexpr (kMaskedStore32) {
        if constexpr (kOp == TexelOp::Add)
            texel = addTexels<D>(kTrueMasks && !kRoomForBlock ? hn::MaskedLoad(pass, d, to) : hn::LoadU(d, to), texel);
        hn::BlendedStore(texel, pass, d, to);
    } else {
        const auto old = hn::LoadU(d, to);
        if constexpr (kOp == TexelOp::Add)
            texel = addTexels<D>(old, texel);
        hn::StoreU(hn::IfThenElse(pass, texel, old), d, to);
    }
}

// A block's depth test (16-bit lanes) as a mask of its texel lanes (32-bit): the same bits
// where masks are bits (AVX-512), else each lane widened.
template <class D>
HWY_INLINE hn::Mask<D> widened(D d, hn::Mask<hn::Rebind<std::int16_t, D>> m)
{
    if constexpr (kTrueMasks)
        return hn::Mask<D>{m.raw};
    else
        return hn::MaskFromVec(hn::PromoteTo(d, hn::VecFromMask(hn::Rebind<std::int16_t, D>(), m)));
}

// The texel number (v >> 6) * 256 + (u >> 6) of lanes whose u and v lie in 0..16320.
template <class V>
HWY_INLINE V texelIndex(V us, V vs)
{
    return hn::Or(hn::ShiftLeft<8>(hn::ShiftRight<6>(vs)), hn::ShiftRight<6>(us));
}

// The pixels of a stretch of a span during which neither coordinate reaches a clamp or wraps:
// u and v step as plain integers (a step of zero for a coordinate held at 16320). A block is
// read only where it fits in the row (run.room); the pixels of a block that would not are
// drawn one at a time. z, u and v are left at the last pixel; true when some pixel's depth
// matched.
template <TexelOp kOp>
HWY_INLINE bool drawClampFreeRun(ClampFreeStretch run, Depth8 &zRunning, int &u, int &v, int uStep, int vStep)
{
    const D32 d32;
    const DH dh;
    constexpr int kBlock = static_cast<int>(hn::MaxLanes(D32()));
    const Depth8 *d = run.depth;
    Pixel32 *s = run.screen;
    const int n = run.count, room = run.room;
    const Pixel32 *texture = run.texture;
    const Depth8 zStep = run.zStep;
    Depth8 z = zRunning;
    bool passed = false;
    auto zs = nextDepths(dh, z, zStep);
    const auto zStepBlock = hn::Set(dh, depthAfter(0, zStep, kBlock));
    V32 us = hn::Add(hn::Set(d32, u), hn::Mul(hn::Set(d32, uStep), hn::Iota(d32, 1)));
    V32 vs = hn::Add(hn::Set(d32, v), hn::Mul(hn::Set(d32, vStep), hn::Iota(d32, 1)));
    const V32 uStepBlock = hn::Set(d32, kBlock * uStep), vStepBlock = hn::Set(d32, kBlock * vStep);
    int k = 0;
    for (; k < n && k + kBlock <= room; k += kBlock) {
        auto pass16 = hn::Eq(hn::LoadU(dh, d + k), zs);
        const bool whole = k + kBlock <= n; // every lane on the span, so on the texture
        if (!whole)
            pass16 = hn::And(pass16, hn::FirstN(dh, static_cast<std::size_t>(n - k)));
        if (!hn::AllFalse(dh, pass16)) {
            passed = true;
            const auto pass = widened(d32, pass16);
            const V32 index = texelIndex(us, vs);
            putTexels<kOp, true>(d32, s + k, texture, whole ? index : hn::IfThenElseZero(pass, index), pass);
        }
        zs = hn::Add(zs, zStepBlock);
        us = hn::Add(us, uStepBlock);
        vs = hn::Add(vs, vStepBlock);
    }
    const int done = std::min(k, n);
    z = depthAfter(z, zStep, done);
    u += done * uStep;
    v += done * vStep;
    for (k = done; k < n; ++k) {
        z = static_cast<Depth8>(z + zStep);
        u += uStep;
        v += vStep;
        if (z == d[k]) {
            putTexel<kOp>(s[k], texelAt(texture, u, v));
            passed = true;
        }
    }
    zRunning = z;
    return passed;
}

// The clamp-free walk drawClampedRuns hands its stretches to: not inlined into that template
// (which is built without the target's extensions), so drawClamped flattens it in.
struct ClampFreeRun {
    template <TexelOp kOp>
    static bool draw(ClampFreeStretch run, Depth8 &z, int &u, int &v, int uStep, int vStep)
    {
        return drawClampFreeRun<kOp>(run, z, u, v, uStep, vStep);
    }
};

// A span where a clamp acts somewhere (rare): out of line.
template <TexelOp kOp>
[[gnu::flatten]] SPAN_OUTLINE bool drawClamped(TexturedSpan span)
{
    return drawClampedRuns<kOp, ClampFreeRun>(span);
}

// A whole textured span: the clamp-free walk where it stays on the texture, else by stretches.
template <TexelOp kOp>
HWY_INLINE bool drawWholeSpan(const TexturedSpan &span)
{
    if (!staysOnTexture(span))
        return drawClamped<kOp>(span);
    Depth8 z = span.z;
    int u = span.u, v = span.v;
    return drawClampFreeRun<kOp>(stretchOf(span, 0, span.count), z, u, v, span.uStep, span.vStep);
}

// The span set. Its routines are called from the shared templates of spans_local.h and
// fills_walk_local.h, which are built without the target's extensions and so cannot have them
// inlined on their own: the fills below flatten them in.
// A span the short path does not take: out of line, so that the fills' row loop keeps its
// row mask and spans in registers (inlined, its walk left the loop too few of them).
template <TexelOp kOp>
[[gnu::flatten]] SPAN_OUTLINE bool drawLongSpan(TexturedSpan span)
{
    return drawWholeSpan<kOp>(span);
}

struct SimdSpans {
    static bool depth(const DepthSpan &span)
    {
        const D16 d16;
        Depth8 *d = span.depthRow + span.start;
        const int n = span.count;
        const Depth8 zStep = span.zStep;
        V16 zs = nextDepths(d16, span.z, zStep);
        if constexpr (kTrueMasks) {
            if (n <= 8) {
                // Most spans of small triangles: one masked pass.
                const auto inSpan = hn::FirstN(d16, static_cast<std::size_t>(n));
                const V16 stored = hn::MaskedLoad(inSpan, d16, d);
                const V16 raised = hn::Max(stored, zs);
                hn::BlendedStore(raised, inSpan, d16, d);
                return !hn::AllFalse(d16, hn::And(inSpan, hn::Eq(raised, zs)));
            }
        }
        // Whole blocks of eight: a signed maximum is the depth test, and the lanes where the
        // maximum is the span's own depth reached the buffer. Those are gathered in a vector:
        // a mask carried from block to block went through a general register each time.
        V16 reached = hn::Zero(d16);
        const V16 step8 = hn::Set(d16, depthAfter(0, zStep, 8));
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            const V16 raised = hn::Max(hn::LoadU(d16, d + k), zs);
            hn::StoreU(raised, d16, d + k);
            reached = hn::Or(reached, hn::VecFromMask(d16, hn::Eq(raised, zs)));
            zs = hn::Add(zs, step8);
        }
        if (k < n) {
            const auto inSpan = hn::FirstN(d16, static_cast<std::size_t>(n - k));
            if constexpr (kTrueMasks) {
                // The last one to seven under the mask: entries past the span untouched.
                const V16 raised = hn::Max(hn::MaskedLoad(inSpan, d16, d + k), zs);
                hn::BlendedStore(raised, inSpan, d16, d + k);
                reached = hn::Or(reached, hn::VecFromMask(d16, hn::And(inSpan, hn::Eq(raised, zs))));
            } else if (span.start + k + 8 <= kScreenWidth) {
                // The last one to seven in one block inside the row: the entries past the span
                // are written back as they were read.
                const V16 stored = hn::LoadU(d16, d + k);
                const V16 raised = hn::Max(stored, zs);
                hn::StoreU(hn::IfThenElse(inSpan, raised, stored), d16, d + k);
                reached = hn::Or(reached, hn::VecFromMask(d16, hn::And(inSpan, hn::Eq(raised, zs))));
            } else {
                bool reachedAny = !hn::AllTrue(d16, hn::Eq(reached, hn::Zero(d16)));
                Depth8 z = depthAfter(span.z, zStep, k);
                for (; k < n; ++k) {
                    z = static_cast<Depth8>(z + zStep);
                    reachedAny |= d[k] <= z;
                    if (d[k] < z)
                        d[k] = z;
                }
                return reachedAny;
            }
        }
        return !hn::AllTrue(d16, hn::Eq(reached, hn::Zero(d16)));
    }

    // A block of columns at a time, down the rows; the last block of a row is read where fewer
    // columns are left, and the columns outside the box are masked off.
    static bool behind(const DepthBox &box)
    {
        using DB = hn::CappedTag<std::int16_t, 16>;
        const DB db;
        constexpr int kColumns = static_cast<int>(hn::MaxLanes(DB()));
        const auto nearest = hn::Set(db, box.nearest);
        const auto afterRight = hn::Set(db, static_cast<std::int16_t>(box.right + 1));
        for (int x = box.left; x <= box.right; x += kColumns) {
            const int at = std::min(x, kScreenWidth - kColumns);
            const auto column = hn::Iota(db, static_cast<std::int16_t>(at));
            // Integer lanes have no >=: x <= column is column > x - 1.
            const auto inBox =
                hn::And(hn::Gt(column, hn::Set(db, static_cast<std::int16_t>(x - 1))), hn::Gt(afterRight, column));
            const Depth8 *entries = box.depth + box.top * kScreenWidth + at;
            for (int y = box.top; y <= box.bottom; ++y, entries += kScreenWidth) {
                const auto farther = hn::Gt(hn::LoadU(db, entries), nearest);
                if (!hn::AllFalse(db, hn::AndNot(farther, inBox)))
                    return false;
            }
        }
        return true;
    }

    static bool textured(const TexturedSpan &span) { return drawLongSpan<TexelOp::Copy>(span); }
    static bool texturedAdd(const TexturedSpan &span) { return drawLongSpan<TexelOp::Add>(span); }

    // A span of at most eight pixels whose coordinates stay on the texture: one pass of eight
    // depth tests, the texels of the matching pixels gathered and stored. With true masks
    // nothing outside the span is touched; elsewhere the row needs room for eight entries from
    // the span's start (else the span is drawn as textured() draws it).
    template <TexelOp kOp>
    static bool shortTextured(const TexturedSpan &span)
    {
        if (!kTrueMasks && span.start + 8 > kScreenWidth)
            return drawWholeSpan<kOp>(span);
        // A gather costs by its width: a span of up to four pixels takes four lanes.
        if (span.count <= 4)
            return shortInBlocks<kOp>(hn::CappedTag<std::int32_t, 4>(), span);
        return shortInBlocks<kOp>(D32(), span);
    }

private:
    // The pixels of a short span in blocks of D's lanes: one block, or two of four pixels.
    template <TexelOp kOp, class D>
    HWY_INLINE static bool shortInBlocks(D d32, const TexturedSpan &span)
    {
        const hn::Rebind<std::int16_t, D> dh;
        constexpr int kBlock = static_cast<int>(hn::MaxLanes(D()));
        const Depth8 *d = span.depthRow + span.start;
        Pixel32 *s = span.screenRow + span.start;
        auto zs = nextDepths(dh, span.z, span.zStep);
        auto us = hn::Add(hn::Set(d32, span.u), hn::Mul(hn::Set(d32, span.uStep), hn::Iota(d32, 1)));
        auto vs = hn::Add(hn::Set(d32, span.v), hn::Mul(hn::Set(d32, span.vStep), hn::Iota(d32, 1)));
        bool passed = false;
        for (int k = 0; k < span.count; k += kBlock) {
            const auto inSpan = hn::FirstN(dh, static_cast<std::size_t>(span.count - k));
            const auto stored = kTrueMasks ? hn::MaskedLoad(inSpan, dh, d + k) : hn::LoadU(dh, d + k);
            const auto pass16 = hn::And(inSpan, hn::Eq(stored, zs));
            if (!hn::AllFalse(dh, pass16)) {
                passed = true;
                const auto pass = widened(d32, pass16);
                putTexels<kOp, !kTrueMasks>(d32, s + k, span.texture, hn::IfThenElseZero(pass, texelIndex(us, vs)),
                                            pass);
            }
            if (kBlock >= 8)
                break;
            zs = hn::Add(zs, hn::Set(dh, depthAfter(0, span.zStep, kBlock)));
            us = hn::Add(us, hn::Set(d32, kBlock * span.uStep));
            vs = hn::Add(vs, hn::Set(d32, kBlock * span.vStep));
        }
        return passed;
    }
};

// ---- The eight-row walk. Each lane sets up one row's span, the same values walkRows hands on
// row by row: an edge's values at row y are its upper end's plus (y - upper y) truncated steps,
// wrapped as the steps accumulate, and each span step is the same truncated quotient, taken
// here in single precision: the dividend (a difference of two 16-bit values) and the divisor
// (a span's width, below 2^16) are exact, their quotient q has |q| x divisor below 2^17, so
// rounding moves it by less than its distance to the next whole number and the truncation is
// the integer one.
constexpr int kRowsAtOnce = static_cast<int>(hn::MaxLanes(D32()));

HWY_INLINE V32 signExtend16(V32 v) { return hn::ShiftRight<16>(hn::ShiftLeft<16>(v)); }

// One edge's values at a group of rows: x and z x 256, u and v (their low 16 bits count).
template <bool kTextured>
struct EdgeLanes {
    V32 x, z, u, v;     // at the group's rows
    V32 xN, zN, uN, vN; // one group on

    // An edge with no rows: every value zero.
    HWY_INLINE EdgeLanes()
    {
        const D32 d;
        x = z = u = v = xN = zN = uN = vN = hn::Zero(d);
    }

    // The rows from `first` on of the edge a -> b (a.y < b.y); a level edge has none.
    HWY_INLINE EdgeLanes(const FillCorner &a, const FillCorner &b, int first) : EdgeLanes()
    {
        const int h = b.y - a.y;
        if (h <= 0)
            return;
        const auto rows = static_cast<std::uint32_t>(first - a.y);
        setLanes(static_cast<std::uint32_t>(a.x * 256), static_cast<std::uint32_t>(kDivide((b.x - a.x) * 256, h)), rows,
                 x, xN);
        setLanes(static_cast<std::uint32_t>(a.z * 256), static_cast<std::uint32_t>(kDivide((b.z - a.z) * 256, h)), rows,
                 z, zN);
        if constexpr (kTextured) {
            const auto step16 = [h](int from, int to) {
                return static_cast<std::uint32_t>(static_cast<Texel64>(kDivide(to - from, h)));
            };
            setLanes(static_cast<std::uint32_t>(texel64(a.u)), step16(texel64(a.u), texel64(b.u)), rows, u, uN);
            setLanes(static_cast<std::uint32_t>(texel64(a.v)), step16(texel64(a.v), texel64(b.v)), rows, v, vN);
        }
    }

    // A value `rows` steps on from `start`, in lane 0, and one more step in each lane after.
    HWY_INLINE static void setLanes(std::uint32_t start, std::uint32_t step, std::uint32_t rows, V32 &value, V32 &stepN)
    {
        const D32 d;
        value = hn::Add(hn::Set(d, static_cast<std::int32_t>(start + rows * step)),
                        hn::Mul(hn::Iota(d, 0), hn::Set(d, static_cast<std::int32_t>(step))));
        stepN = hn::Set(d, static_cast<std::int32_t>(static_cast<std::uint32_t>(kRowsAtOnce) * step));
    }

    HWY_INLINE void step()
    {
        x = hn::Add(x, xN);
        z = hn::Add(z, zN);
        if constexpr (kTextured) {
            u = hn::Add(u, uN);
            v = hn::Add(v, vN);
        }
    }
};

// The spans of a group of rows, lane i for row y + i: drawn lanes have bit i of `drawn` set.
struct RowLanes {
    alignas(32) std::int32_t left[8], count[8], z[8], zStep[8], u[8], v[8], uStep[8], vStep[8];
    int drawn;
    int shortOnTexture; // textured walks: the drawn rows of at most eight pixels whose coordinates
                        // stay within 0..16320 (staysOnTexture)
};

HWY_INLINE int maskBits(hn::Mask<D32> m)
{
    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(D32(), m, bits);
    return bits[0];
}

// A span step for each lane: the truncated quotient of `to - from` by the width, cut to 16 bits.
HWY_INLINE V32 spanSteps(V32 from, V32 to, hn::Vec<DF> width)
{
    const D32 d;
    const DF df;
    return signExtend16(hn::ConvertTo(d, hn::Div(hn::ConvertTo(df, hn::Sub(to, from)), width)));
}

// Lanes whose coordinate (read unsigned) lies within 0..16320: below zero it lies past 16320.
HWY_INLINE hn::Mask<D32> onTextureLanes(V32 x)
{
    const D32 d;
    const hn::RebindToUnsigned<D32> du;
    const auto ux = hn::BitCast(du, x);
    return hn::RebindMask(d, hn::Eq(hn::Min(ux, hn::Set(du, kTexelMax64)), ux));
}

HWY_INLINE hn::Mask<D32> staysOnTextureLanes(V32 value, V32 step, V32 count)
{
    const D32 d;
    const V32 first = hn::Add(hn::And(value, hn::Set(d, 0xFFFF)), step);
    const V32 last = hn::Add(first, hn::Mul(step, hn::Sub(count, hn::Set(d, 1))));
    return hn::And(onTextureLanes(first), onTextureLanes(last));
}

// A left end left of the screen moved to column 0 along its span, in 16-bit arithmetic.
HWY_INLINE V32 clipLeftLanes(V32 value, V32 step, V32 leftX, hn::Mask<D32> leftOfScreen)
{
    return hn::IfThenElse(leftOfScreen, signExtend16(hn::Sub(value, hn::Mul(step, leftX))), value);
}

// walkRows a group of rows at a time: drawRows(y, lanes) for each group from y on that has a
// row to draw. False where the row table is needed.
template <bool kTextured, class DrawRows>
HWY_INLINE bool walkRowsInGroups(const FillTriangle &t, FaceRows rows, DrawRows drawRows)
{
    const D32 d;
    const DF df;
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
    const V32 midY = hn::Set(d, mid->y), afterLast = hn::Set(d, last + 1);
    const V32 zero = hn::Zero(d), lastColumn = hn::Set(d, kLastColumn);
    RowLanes lanes;
    for (; y <= last; y += kRowsAtOnce) {
        const V32 ys = hn::Iota(d, y);
        const auto belowMid = hn::Gt(ys, midY);
        const V32 ax = hn::ShiftRight<8>(across.x), az = signExtend16(hn::ShiftRight<5>(across.z));
        const V32 bx = hn::ShiftRight<8>(hn::IfThenElse(belowMid, lower.x, upper.x));
        const V32 bz = signExtend16(hn::ShiftRight<5>(hn::IfThenElse(belowMid, lower.z, upper.z)));
        // The first end (the across edge's) is the left one if its x is smaller.
        const auto firstLeft = hn::Gt(bx, ax);
        const V32 lx = hn::IfThenElse(firstLeft, ax, bx), rx = hn::IfThenElse(firstLeft, bx, ax);
        const V32 left = hn::Min(hn::Max(lx, zero), lastColumn);
        const V32 right = hn::Min(hn::Max(rx, zero), lastColumn);
        const auto drawn = hn::And(hn::Gt(right, left), hn::Gt(afterLast, ys));
        lanes.drawn = maskBits(drawn);
        if (lanes.drawn != 0) {
            const auto width = hn::ConvertTo(df, hn::Sub(rx, lx));
            // Only a span that starts left of the screen moves its left end (rare, and a long
            // multiply on the way to the spans).
            const auto leftOfScreen = hn::Gt(zero, lx);
            const bool clipped = !hn::AllFalse(d, leftOfScreen);
            const V32 lz = hn::IfThenElse(firstLeft, az, bz), rz = hn::IfThenElse(firstLeft, bz, az);
            const V32 zStep = spanSteps(lz, rz, width);
            const V32 count = hn::Sub(right, left);
            hn::Store(left, d, lanes.left);
            hn::Store(count, d, lanes.count);
            hn::Store(clipped ? clipLeftLanes(lz, zStep, lx, leftOfScreen) : lz, d, lanes.z);
            hn::Store(zStep, d, lanes.zStep);
            if constexpr (kTextured) {
                const V32 au = signExtend16(across.u), av = signExtend16(across.v);
                const V32 bu = signExtend16(hn::IfThenElse(belowMid, lower.u, upper.u));
                const V32 bv = signExtend16(hn::IfThenElse(belowMid, lower.v, upper.v));
                const V32 lu = hn::IfThenElse(firstLeft, au, bu), ru = hn::IfThenElse(firstLeft, bu, au);
                const V32 lv = hn::IfThenElse(firstLeft, av, bv), rv = hn::IfThenElse(firstLeft, bv, av);
                const V32 uStep = spanSteps(lu, ru, width), vStep = spanSteps(lv, rv, width);
                const V32 u = clipped ? clipLeftLanes(lu, uStep, lx, leftOfScreen) : lu;
                const V32 v = clipped ? clipLeftLanes(lv, vStep, lx, leftOfScreen) : lv;
                hn::Store(u, d, lanes.u);
                hn::Store(v, d, lanes.v);
                hn::Store(uStep, d, lanes.uStep);
                hn::Store(vStep, d, lanes.vStep);
                const auto quick =
                    hn::And(hn::And(hn::Gt(hn::Set(d, 9), count), drawn),
                            hn::And(staysOnTextureLanes(u, uStep, count), staysOnTextureLanes(v, vStep, count)));
                lanes.shortOnTexture = maskBits(quick);
            }
            drawRows(y, lanes);
        }
        across.step();
        upper.step();
        lower.step();
    }
    return true;
}

// The rows of one group, in order.
template <class DrawRow>
HWY_INLINE void forEachDrawnRow(int y, const RowLanes &lanes, DrawRow drawRow)
{
    for (int bits = lanes.drawn; bits != 0; bits &= bits - 1) {
        const int i = __builtin_ctz(static_cast<unsigned>(bits));
        drawRow(y + i, i);
    }
}

// The textured fills of the walk, built as a whole so that the span routines are inlined into
// the row loop (flatten inlines every call). A triangle the walk cannot take goes to the row
// table.
template <TexelOp kOp>
[[gnu::flatten]] FaceRows fillTextured(const FillTriangle &t, const Depth8 *depth, const Pixel32 *texture,
                                       Pixel32 *screen, FaceRows rows)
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
            found |= int{drawTexturedSpan<SimdSpans, kOp>(span, (lanes.shortOnTexture >> i) & 1)} << i;
        });
        matched.addGroup(found, y);
    };
    if (!walkRowsInGroups<true>(t, rows, draw)) [[unlikely]]
        return fillTexturedThroughRowTable(t, depth, texture, screen, kOp == TexelOp::Add, rows);
    return matched.rows();
}

[[gnu::flatten]] FaceRows fillDepth(const FillTriangle &t, Depth8 *depth)
{
    if (besideTheScreen(t))
        return kNoRow;
    RowsFound reached;
    const auto draw = [depth, &reached](int y, const RowLanes &lanes) {
        int found = 0;
        forEachDrawnRow(y, lanes, [&lanes, depth, &found](int row, int i) {
            const DepthSpan span{depth + row * kScreenWidth, lanes.left[i], lanes.count[i],
                                 static_cast<Depth8>(lanes.z[i]), static_cast<Depth8>(lanes.zStep[i])};
            found |= int{SimdSpans::depth(span)} << i;
        });
        reached.addGroup(found, y);
    };
    if (!walkRowsInGroups<false>(t, kEveryRow, draw)) [[unlikely]]
        return fillDepthThroughRowTable(t, depth);
    return reached.rows();
}

bool hidden(const FillTriangle &t, const Depth8 *depth) { return hiddenWith<SimdSpans>(t, depth); }

// The depth pass with the hidden test and the depth fill inlined into its loop.
[[gnu::flatten]] void depthPass(const FillTriangle *triangles, const Index16 *order, std::size_t count, Depth8 *depth,
                                FaceRows *rows)
{
    depthPassOf<hidden, fillDepth>(triangles, order, count, depth, rows);
}

constexpr FillSet kFills = {fillDepth, fillTextured<TexelOp::Copy>, fillTextured<TexelOp::Add>, hidden, depthPass};

const FillSet *SimdFills() { return &kFills; }

// The span routines one by one, for the tests that hold them to the plain ones.
bool spanDepth(const DepthSpan &span) { return SimdSpans::depth(span); }
bool spanBehind(const DepthBox &box) { return SimdSpans::behind(box); }
bool spanTextured(const TexturedSpan &span) { return SimdSpans::textured(span); }
bool spanTexturedAdd(const TexturedSpan &span) { return SimdSpans::texturedAdd(span); }
bool spanShortTextured(const TexturedSpan &span) { return SimdSpans::shortTextured<TexelOp::Copy>(span); }
bool spanShortTexturedAdd(const TexturedSpan &span) { return SimdSpans::shortTextured<TexelOp::Add>(span); }

constexpr SpanRoutines kSpanRoutines = {spanDepth,       spanBehind,        spanTextured,
                                        spanTexturedAdd, spanShortTextured, spanShortTexturedAdd};

const SpanRoutines *SimdSpanRoutines() { return &kSpanRoutines; }

#endif

} // namespace HWY_NAMESPACE
} // namespace render3d_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace render3d_detail {

HWY_EXPORT(SimdFills);
HWY_EXPORT(SimdSpanRoutines);

std::string simdTargetName(std::int64_t target)
{
    std::string name = hwy::TargetName(target);
    for (char &c : name)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

#if TARVINOX_SIMD_DYNAMIC

const FillSet *simdFills() { return HWY_DYNAMIC_DISPATCH(SimdFills)(); }

std::vector<SimdTarget> simdTargets()
{
    std::vector<SimdTarget> targets;
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        // Targets are the ones this processor runs, so the dispatch below picks each in turn.
        hwy::SetSupportedTargetsForTest(target);
        const FillSet *fills = HWY_DYNAMIC_DISPATCH(SimdFills)();
        const SpanRoutines *spans = HWY_DYNAMIC_DISPATCH(SimdSpanRoutines)();
        hwy::SetSupportedTargetsForTest(0);
        if (fills != nullptr)
            targets.push_back({target, fills, spans});
    }
    return targets;
}

#else

const FillSet *simdFills() { return HWY_STATIC_DISPATCH(SimdFills)(); }

std::vector<SimdTarget> simdTargets()
{
    if (simdFills() == nullptr)
        return {};
    return {{HWY_STATIC_TARGET, HWY_STATIC_DISPATCH(SimdFills)(), HWY_STATIC_DISPATCH(SimdSpanRoutines)()}};
}

#endif

} // namespace render3d_detail

#endif // HWY_ONCE

#endif // TARVINOX_SIMD
