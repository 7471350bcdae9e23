// The vector turn of rotateObject, written once on Highway: one vector per lane of doubles
// (two on the 128-bit targets, four on AVX2, eight on AVX-512). Every lane goes through the
// same IEEE double operations as turnVector: two products, then their difference or sum, never
// fused (this file is built with contraction off), rounded to float and back where turnVector
// rounds, truncated toward zero. The values a step stores are kept as truncated doubles, and
// the last ones truncated from single precision to 32-bit integers: both give what the plain
// turn stores as long as every value fits in the component's width.
//
// A turn keeps a vector's length: the float cosine and sine give c² + s² within 2^-23 of 1, the
// rounding to float lengthens a value by at most 2^-24, the truncation only shortens it. So no
// component it produces exceeds √3 times the largest one it started from (by more than a
// millionth), and a group of vectors whose components all lie within the width's `kLargest`
// never leaves that width (√3 · 2^30 < 2^31, √3 · 18000 < 2^15). Any other group, where a
// turned value may wrap in its width, is turned by the plain turn.
#if TARVINOX_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render3d/transforms_simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include <cstdint>

#include "render3d/render3d.h"
#include "render3d/transforms_local.h"

HWY_BEFORE_NAMESPACE();
namespace render3d_detail {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR || !HWY_HAVE_FLOAT64

// Highway's emulation is no faster than the plain turn, which serves there, as it does where
// the target has no double lanes (WebAssembly in this Highway).
TurnAllFunction SimdTurnAll() { return nullptr; }

#else

static_assert(sizeof(Vertex3) == 12 && sizeof(Normal3) == 6, "vectors are read as packed components");

using DD = hn::ScalableTag<double>;
using DI = hn::Rebind<std::int32_t, DD>;
using DF = hn::Rebind<float, DD>;
using VD = hn::Vec<DD>;
using VI = hn::Vec<DI>;

// One plane's cosine and sine in every lane.
struct TurnLanes {
    VD c, s;
};

// p·c − q·s and p·s + q·c, in that order of operations, as turnVector forms them.
HWY_INLINE VD turnedFirst(VD p, VD q, const TurnLanes &t) { return hn::Sub(hn::Mul(p, t.c), hn::Mul(q, t.s)); }
HWY_INLINE VD turnedSecond(VD p, VD q, const TurnLanes &t) { return hn::Add(hn::Mul(p, t.s), hn::Mul(q, t.c)); }

// Rounded to single precision: to float and back is exact to that rounding.
HWY_INLINE VD viaFloatLanes(VD value) { return hn::PromoteTo(DD(), hn::DemoteTo(DF(), value)); }

// turnVector on a group of vectors at once, all of whose values stay inside the stored width.
HWY_INLINE void turnLanes(VI &xi, VI &yi, VI &zi, const TurnLanes t[3])
{
    const DD dd;
    const DF df;
    const DI di;
    const VD x = hn::PromoteTo(dd, xi), y = hn::PromoteTo(dd, yi), z = hn::PromoteTo(dd, zi);
    const VD x1 = hn::Trunc(viaFloatLanes(turnedFirst(x, y, t[0])));
    const VD y1 = hn::Trunc(viaFloatLanes(turnedSecond(x, y, t[0])));
    // The values stored last are truncated straight from single precision.
    const auto x2 = hn::DemoteTo(df, turnedFirst(x1, z, t[1]));
    const VD z2 = hn::Trunc(turnedSecond(x1, z, t[1])); // not rounded to single precision
    const auto y3 = hn::DemoteTo(df, turnedFirst(y1, z2, t[2]));
    const auto z3 = hn::DemoteTo(df, turnedSecond(y1, z2, t[2]));
    xi = hn::ConvertTo(di, x2);
    yi = hn::ConvertTo(di, y3);
    zi = hn::ConvertTo(di, z3);
}

// v for v >= 0, -v - 1 below: a magnitude that cannot overflow.
HWY_INLINE VI folded(VI v) { return hn::Xor(v, hn::ShiftRight<31>(v)); }

// True when every component of the group lies within [-largest - 1, largest].
HWY_INLINE bool within(VI x, VI y, VI z, std::int32_t largest)
{
    const DI di;
    const VI most = hn::Max(hn::Max(folded(x), folded(y)), folded(z));
    return hn::AllFalse(di, hn::Gt(most, hn::Set(di, largest)));
}

// Vertices as stored: three 32-bit components each.
struct VertexGroup {
    using Record = Vertex3;
    static constexpr std::int32_t kLargest = (1 << 30) - 1;

    HWY_INLINE static void load(const Vertex3 *v, VI &x, VI &y, VI &z)
    {
        hn::LoadInterleaved3(DI(), reinterpret_cast<const std::int32_t *>(v), x, y, z);
    }
    HWY_INLINE static void store(Vertex3 *v, VI x, VI y, VI z)
    {
        hn::StoreInterleaved3(x, y, z, DI(), reinterpret_cast<std::int32_t *>(v));
    }
};

// Normals as stored: three 16-bit components each, widened to 32 bits.
struct NormalGroup {
    using Record = Normal3;
    static constexpr std::int32_t kLargest = 18000; // unit normals (16384) always pass
    using D16 = hn::Rebind<std::int16_t, DI>;

    HWY_INLINE static void load(const Normal3 *n, VI &x, VI &y, VI &z)
    {
        const D16 d16;
        hn::Vec<D16> x16, y16, z16;
        hn::LoadInterleaved3(d16, reinterpret_cast<const std::int16_t *>(n), x16, y16, z16);
        x = hn::PromoteTo(DI(), x16);
        y = hn::PromoteTo(DI(), y16);
        z = hn::PromoteTo(DI(), z16);
    }
    // Every turned component fits in 16 bits, so the saturating narrowing keeps it as it is.
    HWY_INLINE static void store(Normal3 *n, VI x, VI y, VI z)
    {
        const D16 d16;
        hn::StoreInterleaved3(hn::DemoteTo(d16, x), hn::DemoteTo(d16, y), hn::DemoteTo(d16, z), d16,
                              reinterpret_cast<std::int16_t *>(n));
    }
};

// The records a group at a time; a group with a component beyond the layout's largest, and the
// last records short of a group, through the plain turn.
template <class Group>
HWY_INLINE void turnInGroups(typename Group::Record *r, int count, const Turns &t)
{
    const DD dd;
    const int lanes = static_cast<int>(hn::Lanes(dd));
    // Built in place: an implicit constructor of the record would lack the target's options.
    const auto lanesOf = [dd](const Turn &turn) {
        return TurnLanes{hn::Set(dd, static_cast<double>(turn.c)), hn::Set(dd, static_cast<double>(turn.s))};
    };
    const TurnLanes turns[3] = {lanesOf(t.a), lanesOf(t.b), lanesOf(t.c)};
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        VI x, y, z;
        Group::load(r + i, x, y, z);
        if (!within(x, y, z, Group::kLargest)) {
            for (int k = i; k < i + lanes; ++k)
                turnVector(r[k].x, r[k].y, r[k].z, t);
            continue;
        }
        turnLanes(x, y, z, turns);
        Group::store(r + i, x, y, z);
    }
    for (; i < count; ++i)
        turnVector(r[i].x, r[i].y, r[i].z, t);
}

// The vertices, then the vertex normals, then the face normals: the plain turn's order for
// lists that do not overlap (a vertex and a normal record never share memory).
void turnAll(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, const Turns &t)
{
    // Only the low 16 bits of the vertex count are read, as the plain turn reads them.
    const std::int16_t n = static_cast<std::int16_t>(object.vertexCount);
    turnInGroups<VertexGroup>(object.vertices, n, t);
    turnInGroups<NormalGroup>(vertexNormals.normals, n, t);
    turnInGroups<NormalGroup>(faceNormals.normals, faceNormals.count, t);
}

TurnAllFunction SimdTurnAll() { return turnAll; }

#endif

} // namespace HWY_NAMESPACE
} // namespace render3d_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace render3d_detail {

HWY_EXPORT(SimdTurnAll);

TurnAllFunction simdTurnAll()
{
    // Looked up once: the processor does not change.
#if TARVINOX_SIMD_DYNAMIC
    static const TurnAllFunction turn = HWY_DYNAMIC_DISPATCH(SimdTurnAll)();
#else
    static const TurnAllFunction turn = HWY_STATIC_DISPATCH(SimdTurnAll)();
#endif
    return turn;
}

} // namespace render3d_detail

#endif // HWY_ONCE

#endif // TARVINOX_SIMD
