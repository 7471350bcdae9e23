// The vector paths of the pixel effects, written once on Highway and built for each of its
// targets this build compiles: the zoom blurs' row blend, the brightness scale, the additive
// blit's rows and the water surface's step and render. Each does a whole number of vectors and
// leaves the rest to the caller's plain loop; each gives the bits of the plain path, whose
// arithmetic it repeats lane by lane.
#if TARVINOX_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/fx_simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include <cstdint>

#include "common/config.h"
#include "common/pixel.h"
#include "fx/fx_local.h"

HWY_BEFORE_NAMESPACE();
namespace fx_local {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR

// Highway's emulation is no faster than the plain paths, which serve there.
const VectorPaths *FxVectorPaths() { return nullptr; }

#else

using DU32 = hn::ScalableTag<std::uint32_t>;
using DI32 = hn::RebindToSigned<DU32>;
using DU8 = hn::Repartition<std::uint8_t, DU32>;
using VU32 = hn::Vec<DU32>;

constexpr int kLanes = static_cast<int>(hn::MaxLanes(DU32()));

// blendQuarter on each lane.
HWY_INLINE VU32 blendQuarterLanes(VU32 d, VU32 s)
{
    const DU32 du;
    const VU32 redBlue = hn::Set(du, kRedBlue), green = hn::Set(du, kGreen);
    const VU32 sRb = hn::And(s, redBlue), sG = hn::And(s, green);
    const VU32 rb = hn::And(hn::ShiftRight<2>(hn::Add(hn::And(d, redBlue), hn::Add(sRb, hn::Add(sRb, sRb)))), redBlue);
    const VU32 g = hn::And(hn::ShiftRight<2>(hn::Add(hn::And(d, green), hn::Add(sG, hn::Add(sG, sG)))), green);
    return hn::Or(rb, g);
}

int blendFromRow(Pixel32 *row, const Pixel32 *sampleRow, const std::int16_t *sampleColumn, int n)
{
    const DU32 du;
    const DI32 di;
    const hn::Rebind<std::int16_t, DI32> d16;
    int x = 0;
    for (; x + kLanes <= n; x += kLanes) {
        const auto columns = hn::PromoteTo(di, hn::LoadU(d16, sampleColumn + x));
        const VU32 s = hn::GatherIndex(du, sampleRow, columns);
        hn::StoreU(blendQuarterLanes(hn::LoadU(du, row + x), s), du, row + x);
    }
    return x;
}

// The plain path's arithmetic: two 16-bit products per word, x / 255 = (x + (x >> 8) + 1) >> 8.
int scaleBrightness(Pixel32 *screen, int n, std::uint32_t ub)
{
    const DU32 du;
    const VU32 redBlue = hn::Set(du, kRedBlue), b = hn::Set(du, ub), round = hn::Set(du, 0x00010001u);
    const VU32 one = hn::Set(du, 1);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const VU32 p = hn::LoadU(du, screen + i);
        const VU32 rb = hn::Mul(hn::And(p, redBlue), b);
        const VU32 g = hn::Mul(hn::ShiftRight<8>(hn::And(p, hn::Set(du, kGreen))), b);
        const VU32 rbq =
            hn::And(hn::ShiftRight<8>(hn::Add(hn::Add(rb, hn::And(hn::ShiftRight<8>(rb), redBlue)), round)), redBlue);
        const VU32 gq = hn::ShiftRight<8>(hn::Add(hn::Add(g, hn::ShiftRight<8>(g)), one));
        hn::StoreU(hn::Or(rbq, hn::ShiftLeft<8>(gq)), du, screen + i);
    }
    return i;
}

int addRow(const Pixel32 *source, Pixel32 *target, int n)
{
    const DU32 du;
    const DU8 d8;
    const VU32 keep = hn::Set(du, 0x00FFFFFFu);
    int k = 0;
    for (; k + kLanes <= n; k += kLanes) {
        const auto sum = hn::SaturatedAdd(hn::LoadU(d8, reinterpret_cast<const std::uint8_t *>(target + k)),
                                          hn::LoadU(d8, reinterpret_cast<const std::uint8_t *>(source + k)));
        hn::StoreU(hn::And(hn::BitCast(du, sum), keep), du, target + k);
    }
    return k;
}

// One row of the water step, cells x .. while a whole vector fits before `end`: in 16-bit
// lanes, with c = 4 (c >> 2) + (c & 3), S >> 2 = sum(c >> 2) + (sum(c & 3) >> 2) exactly (the
// first sum is needed only modulo 2^16, the second is at most 24).
int waterStepRow(const std::int16_t *c, std::int16_t *p, int x, int end, int grid)
{
    const hn::ScalableTag<std::int16_t> d;
    const auto low2 = hn::Set(d, 3);
    for (; x + static_cast<int>(hn::Lanes(d)) <= end; x += static_cast<int>(hn::Lanes(d))) {
        const auto n0 = hn::LoadU(d, c + x - grid - 1), n1 = hn::LoadU(d, c + x - grid);
        const auto n2 = hn::LoadU(d, c + x - grid + 1), n3 = hn::LoadU(d, c + x - 1);
        const auto n4 = hn::LoadU(d, c + x + 1), n5 = hn::LoadU(d, c + x + grid - 1);
        const auto n6 = hn::LoadU(d, c + x + grid), n7 = hn::LoadU(d, c + x + grid + 1);
        const auto quarters = hn::Add(hn::Add(hn::Add(hn::ShiftRight<2>(n0), hn::ShiftRight<2>(n1)),
                                              hn::Add(hn::ShiftRight<2>(n2), hn::ShiftRight<2>(n3))),
                                      hn::Add(hn::Add(hn::ShiftRight<2>(n4), hn::ShiftRight<2>(n5)),
                                              hn::Add(hn::ShiftRight<2>(n6), hn::ShiftRight<2>(n7))));
        const auto remainders = hn::Add(
            hn::Add(hn::Add(hn::And(n0, low2), hn::And(n1, low2)), hn::Add(hn::And(n2, low2), hn::And(n3, low2))),
            hn::Add(hn::Add(hn::And(n4, low2), hn::And(n5, low2)), hn::Add(hn::And(n6, low2), hn::And(n7, low2))));
        const auto v = hn::Sub(hn::Add(quarters, hn::ShiftRight<2>(remainders)), hn::LoadU(d, p + x));
        hn::StoreU(hn::Sub(v, hn::ShiftRight<4>(v)), d, p + x);
    }
    return x;
}

// Texel i shows source element clamp(i - 257 (h >> 2), 0, sampleLimit) with h added to each
// channel and held inside 0..255: a saturating byte add of its part above zero and a
// saturating byte subtract of its part below, each at most 255 and spread over the bytes.
int waterRender(const std::int16_t *heights, Pixel32 *output, const Pixel32 *source, int n, int sampleLimit)
{
    const DU32 du;
    const DI32 di;
    const DU8 d8;
    const hn::Rebind<std::int16_t, DI32> d16;
    const auto zero = hn::Zero(di), byteMax = hn::Set(di, 255), limit = hn::Set(di, sampleLimit);
    const auto spread = hn::Set(du, 0x01010101u), keep = hn::Set(du, 0x00FFFFFFu);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const auto h = hn::PromoteTo(di, hn::LoadU(d16, heights + i));
        const auto index =
            hn::Min(hn::Max(hn::Sub(hn::Iota(di, i), hn::Mul(hn::Set(di, 257), hn::ShiftRight<2>(h))), zero), limit);
        const VU32 q = hn::GatherIndex(du, source, index);
        const VU32 raise = hn::Mul(hn::BitCast(du, hn::Min(hn::Max(h, zero), byteMax)), spread);
        const VU32 lower = hn::Mul(hn::BitCast(du, hn::Min(hn::Max(hn::Neg(h), zero), byteMax)), spread);
        const auto t =
            hn::SaturatedSub(hn::SaturatedAdd(hn::BitCast(d8, q), hn::BitCast(d8, raise)), hn::BitCast(d8, lower));
        hn::StoreU(hn::And(hn::BitCast(du, t), keep), du, output + i);
    }
    return i;
}

constexpr VectorPaths kPaths = {blendFromRow, scaleBrightness, addRow, waterStepRow, waterRender};

const VectorPaths *FxVectorPaths() { return &kPaths; }

#endif

} // namespace HWY_NAMESPACE
} // namespace fx_local
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace fx_local {

HWY_EXPORT(FxVectorPaths);

const VectorPaths *vectorPaths()
{
    // Looked up once: the processor does not change.
#if TARVINOX_SIMD_DYNAMIC
    static const VectorPaths *const paths = HWY_DYNAMIC_DISPATCH(FxVectorPaths)();
#else
    static const VectorPaths *const paths = HWY_STATIC_DISPATCH(FxVectorPaths)();
#endif
    return paths;
}

} // namespace fx_local

#endif // HWY_ONCE

#endif // TARVINOX_SIMD
