// Transforms that pose a mesh in place: position, scale and turns of vertices and normals.
#include <cmath>
#include <cstdint>

#include "render3d/render3d.h"
#include "render3d/transforms_local.h"
#include "render3d/x86_local.h"

// The turns of rotateObject run four vectors at a time with AVX2 where the processor has it
// (behind the x86 gate); the plain turn is the reference, and the only turn elsewhere.

void placeObject(Object3D &object, float x, float y, float z)
{
    // Float to integer conversion truncates toward zero.
    object.position[0] = static_cast<WholeUnit>(x);
    object.position[1] = static_cast<WholeUnit>(y);
    object.position[2] = static_cast<WholeUnit>(z);
}

void moveObject(Object3D &object, std::int16_t dx, std::int16_t dy, std::int16_t dz)
{
    // Sign-extended offsets, added with 32-bit wrap.
    const std::int16_t offsets[3] = {dx, dy, dz};
    for (int k = 0; k < 3; ++k)
        object.position[k] = static_cast<WholeUnit>(static_cast<std::uint32_t>(object.position[k]) +
                                                    static_cast<std::uint32_t>(std::int32_t{offsets[k]}));
}

void scaleObject(Object3D &object, float factor)
{
    const double f = factor;
    Vertex3 *v = object.vertices;
    for (std::int32_t i = 0; i < object.vertexCount; ++i) {
        // The product is formed in double precision and truncated, never rounded.
        v[i].x = static_cast<Fixed16>(v[i].x * f);
        v[i].y = static_cast<Fixed16>(v[i].y * f);
        v[i].z = static_cast<Fixed16>(v[i].z * f);
    }
}

namespace {

// Cosine and sine of one angle (hundredths of a radian), each rounded to single precision.
// The float angle is divided by the float 100; the functions are evaluated in double
// precision and then rounded, which the float library functions do not always match.
// They are held as floats: held as doubles rounded through float, GCC 12's vectoriser
// (-O2) drops the rounding of some of them.
struct Turn {
    float c, s;
};

Turn turnFor(Angle100 angle)
{
    const float q = angle / 100.0f;
    return {static_cast<float>(std::cos(static_cast<double>(q))),
            static_cast<float>(std::sin(static_cast<double>(q)))};
}

// The three plane turns of one rotateObject call: x-y by a, x-z by b, y-z by c.
struct Turns {
    Turn a, b, c;
};

Turns turnsFor(Angle100 a, Angle100 b, Angle100 c) { return {turnFor(a), turnFor(b), turnFor(c)}; }

// A new coordinate: rounded to single precision, then truncated toward zero.
inline std::int64_t viaFloat(double value) { return static_cast<std::int64_t>(static_cast<float>(value)); }
// The new z of the x-z turn skips the single-precision rounding.
inline std::int64_t direct(double value) { return static_cast<std::int64_t>(value); }

// Turns one vector by the three plane turns in order; T is the stored component type, and
// each step stores its results in that width (low bits kept) before the next step reads them.
template <typename T>
inline void turnVector(T &x, T &y, T &z, const Turns &t)
{
    double ox = x, oy = y, oz = z;
    x = static_cast<T>(viaFloat(ox * t.a.c - oy * t.a.s));
    y = static_cast<T>(viaFloat(ox * t.a.s + oy * t.a.c));

    ox = x;
    x = static_cast<T>(viaFloat(ox * t.b.c - oz * t.b.s));
    z = static_cast<T>(direct(ox * t.b.s + oz * t.b.c));

    oy = y;
    oz = z;
    y = static_cast<T>(viaFloat(oy * t.c.c - oz * t.c.s));
    z = static_cast<T>(viaFloat(oy * t.c.s + oz * t.c.c));
}

void turnAllScalar(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, const Turns &t)
{
    // Only the low 16 bits of the vertex count are read; the vertex normal list's own
    // count is not, so it must hold at least that many entries.
    const std::int16_t n = static_cast<std::int16_t>(object.vertexCount);
    Vertex3 *v = object.vertices;
    Normal3 *vn = vertexNormals.normals;
    for (std::int16_t i = 0; i < n; ++i) {
        turnVector(v[i].x, v[i].y, v[i].z, t);
        turnVector(vn[i].x, vn[i].y, vn[i].z, t);
    }

    Normal3 *fn = faceNormals.normals;
    for (std::int16_t j = 0; j < faceNormals.count; ++j)
        turnVector(fn[j].x, fn[j].y, fn[j].z, t);
}

} // namespace

#if TARVINOX_X86

// ---- The AVX2 turn: four vectors at a time, one per lane of a 256-bit register of doubles.
// Every lane goes through the same IEEE double operations as turnVector: two products, then
// their difference or sum (never fused: these functions are built for AVX2 alone, which has no
// fused multiply-add), rounded to float and back where turnVector rounds, truncated toward
// zero. The values a step stores are kept as truncated doubles, and the last ones truncated
// from single precision to 32-bit integers (AVX2 has no wider conversion): both give what the
// plain turn stores as long as every value fits in the component's width.
//
// A turn keeps a vector's length: the float cosine and sine give c² + s² within 2^-23 of 1, the
// rounding to float lengthens a value by at most 2^-24, the truncation only shortens it. So no
// component it produces exceeds √3 times the largest one it started from (by more than a
// millionth), and a group of four vectors whose components all lie within the width's
// `kLargest` never leaves that width (√3 · 2^30 < 2^31, √3 · 18000 < 2^15). Any other group,
// where a turned value may wrap in its width, is turned by the plain turn.
namespace {

static_assert(sizeof(Vertex3) == 12 && sizeof(Normal3) == 6, "vectors are read as packed components");

// One component of four vectors, as 32-bit integers.
struct Lanes {
    __m128i x, y, z;
};

// Four vectors as stored, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, split into their components.
// Two blends gather each component's four lanes in a swapped order that one shuffle puts
// right; each shuffle is its own inverse, which interleave() relies on.
X86_AVX2_INLINE Lanes deinterleave(__m128i m0, __m128i m1, __m128i m2)
{
    const __m128i xs = _mm_blend_epi32(_mm_blend_epi32(m0, m1, 0b0100), m2, 0b0010); // x0 x3 x2 x1
    const __m128i ys = _mm_blend_epi32(_mm_blend_epi32(m0, m1, 0b1001), m2, 0b0100); // y1 y0 y3 y2
    const __m128i zs = _mm_blend_epi32(_mm_blend_epi32(m0, m1, 0b0010), m2, 0b1001); // z2 z1 z0 z3
    return {_mm_shuffle_epi32(xs, _MM_SHUFFLE(1, 2, 3, 0)), _mm_shuffle_epi32(ys, _MM_SHUFFLE(2, 3, 0, 1)),
            _mm_shuffle_epi32(zs, _MM_SHUFFLE(3, 0, 1, 2))};
}

// The inverse of deinterleave: components back into the stored order, in m[0], m[1], m[2].
X86_AVX2_INLINE void interleave(const Lanes &l, __m128i m[3])
{
    const __m128i xs = _mm_shuffle_epi32(l.x, _MM_SHUFFLE(1, 2, 3, 0)); // x0 x3 x2 x1
    const __m128i ys = _mm_shuffle_epi32(l.y, _MM_SHUFFLE(2, 3, 0, 1)); // y1 y0 y3 y2
    const __m128i zs = _mm_shuffle_epi32(l.z, _MM_SHUFFLE(3, 0, 1, 2)); // z2 z1 z0 z3
    m[0] = _mm_blend_epi32(_mm_blend_epi32(xs, ys, 0b0010), zs, 0b0100); // x0 y0 z0 x1
    m[1] = _mm_blend_epi32(_mm_blend_epi32(ys, zs, 0b0010), xs, 0b0100); // y1 z1 x2 y2
    m[2] = _mm_blend_epi32(_mm_blend_epi32(zs, xs, 0b0010), ys, 0b0100); // z2 x3 y3 z3
}

// v for v >= 0, -v - 1 below: a magnitude that cannot overflow.
X86_AVX2_INLINE __m128i folded(__m128i v) { return _mm_xor_si128(v, _mm_srai_epi32(v, 31)); }

// True when every component of the group lies within [-largest - 1, largest].
X86_AVX2_INLINE bool within(__m128i m0, __m128i m1, __m128i m2, std::int32_t largest)
{
    const __m128i most = _mm_max_epi32(_mm_max_epi32(folded(m0), folded(m1)), folded(m2));
    const __m128i over = _mm_cmpgt_epi32(most, _mm_set1_epi32(largest));
    return _mm_testz_si128(over, over) != 0;
}

// One plane's cosine and sine in every lane.
struct TurnLanes {
    __m256d c, s;
};

// p·c − q·s and p·s + q·c, in that order of operations, as turnVector forms them.
X86_AVX2_INLINE __m256d turnedFirst(__m256d p, __m256d q, const TurnLanes &t)
{
    return _mm256_sub_pd(_mm256_mul_pd(p, t.c), _mm256_mul_pd(q, t.s));
}
X86_AVX2_INLINE __m256d turnedSecond(__m256d p, __m256d q, const TurnLanes &t)
{
    return _mm256_add_pd(_mm256_mul_pd(p, t.s), _mm256_mul_pd(q, t.c));
}

// Rounded to single precision: to float and back is exact to that rounding.
X86_AVX2_INLINE __m256d viaFloat4(__m256d value) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(value)); }
// Truncated toward zero, still a double.
X86_AVX2_INLINE __m256d truncated(__m256d value)
{
    return _mm256_round_pd(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// turnVector on four vectors at once, all of whose values stay inside the stored width.
X86_AVX2_INLINE Lanes turnLanes(const Lanes &in, const TurnLanes t[3])
{
    const __m256d x = _mm256_cvtepi32_pd(in.x), y = _mm256_cvtepi32_pd(in.y), z = _mm256_cvtepi32_pd(in.z);
    const __m256d x1 = truncated(viaFloat4(turnedFirst(x, y, t[0])));
    const __m256d y1 = truncated(viaFloat4(turnedSecond(x, y, t[0])));

    // The values stored last are truncated straight from single precision.
    const __m128 x2 = _mm256_cvtpd_ps(turnedFirst(x1, z, t[1]));
    const __m256d z2 = truncated(turnedSecond(x1, z, t[1])); // not rounded to single precision

    const __m128 y3 = _mm256_cvtpd_ps(turnedFirst(y1, z2, t[2]));
    const __m128 z3 = _mm256_cvtpd_ps(turnedSecond(y1, z2, t[2]));
    return {_mm_cvttps_epi32(x2), _mm_cvttps_epi32(y3), _mm_cvttps_epi32(z3)};
}

X86_AVX2_INLINE void turnLanesFor(const Turns &t, TurnLanes lanes[3])
{
    const Turn *plane[3] = {&t.a, &t.b, &t.c};
    for (int k = 0; k < 3; ++k)
        lanes[k] = {_mm256_set1_pd(static_cast<double>(plane[k]->c)), _mm256_set1_pd(static_cast<double>(plane[k]->s))};
}

// Four vertices as stored: 48 bytes, three runs of four 32-bit components.
struct VertexGroup {
    using Record = Vertex3;
    static constexpr std::int32_t kLargest = (1 << 30) - 1;

    X86_AVX2_INLINE static void load(const Vertex3 *v, __m128i m[3])
    {
        const auto *p = reinterpret_cast<const __m128i *>(v);
        m[0] = _mm_loadu_si128(p);
        m[1] = _mm_loadu_si128(p + 1);
        m[2] = _mm_loadu_si128(p + 2);
    }

    X86_AVX2_INLINE static void store(Vertex3 *v, const __m128i m[3])
    {
        auto *p = reinterpret_cast<__m128i *>(v);
        _mm_storeu_si128(p, m[0]);
        _mm_storeu_si128(p + 1, m[1]);
        _mm_storeu_si128(p + 2, m[2]);
    }
};

// Four normals as stored: 24 bytes, three runs of four 16-bit components, widened to 32 bits.
struct NormalGroup {
    using Record = Normal3;
    static constexpr std::int32_t kLargest = 18000; // unit normals (16384) always pass

    X86_AVX2_INLINE static void load(const Normal3 *n, __m128i m[3])
    {
        const char *p = reinterpret_cast<const char *>(n);
        for (int k = 0; k < 3; ++k)
            m[k] = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 8 * k)));
    }

    // Every turned component fits in 16 bits, so the saturating pack keeps it as it is.
    X86_AVX2_INLINE static void store(Normal3 *n, const __m128i m[3])
    {
        char *p = reinterpret_cast<char *>(n);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_packs_epi32(m[0], m[1]));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p + 16), _mm_packs_epi32(m[2], m[2]));
    }
};

// The records four at a time; a group with a component beyond the layout's largest, and the
// last one to three records, through the plain turn.
template <class Group>
X86_AVX2_INLINE void turnInGroups(typename Group::Record *r, int count, const Turns &t)
{
    TurnLanes lanes[3];
    turnLanesFor(t, lanes);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i m[3];
        Group::load(r + i, m);
        if (!within(m[0], m[1], m[2], Group::kLargest)) {
            for (int k = i; k < i + 4; ++k)
                turnVector(r[k].x, r[k].y, r[k].z, t);
            continue;
        }
        interleave(turnLanes(deinterleave(m[0], m[1], m[2]), lanes), m);
        Group::store(r + i, m);
    }
    for (; i < count; ++i)
        turnVector(r[i].x, r[i].y, r[i].z, t);
}

X86_AVX2 void turnVerticesAvx2(Vertex3 *v, int count, const Turns &t) { turnInGroups<VertexGroup>(v, count, t); }

X86_AVX2 void turnNormalsAvx2(Normal3 *n, int count, const Turns &t) { turnInGroups<NormalGroup>(n, count, t); }

// The vertices, then the vertex normals, then the face normals: the plain turn's order for
// lists that do not overlap (a vertex and a normal record never share memory).
void turnAllAvx2(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, const Turns &t)
{
    const std::int16_t n = static_cast<std::int16_t>(object.vertexCount);
    turnVerticesAvx2(object.vertices, n, t);
    turnNormalsAvx2(vertexNormals.normals, n, t);
    turnNormalsAvx2(faceNormals.normals, faceNormals.count, t);
}

void rotateObjectAvx2(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a,
                      Angle100 b, Angle100 c)
{
    turnAllAvx2(object, vertexNormals, faceNormals, turnsFor(a, b, c));
}

} // namespace

#endif // TARVINOX_X86

namespace render3d_detail {

void rotateObjectScalar(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a,
                        Angle100 b, Angle100 c)
{
    turnAllScalar(object, vertexNormals, faceNormals, turnsFor(a, b, c));
}

RotateFunction avx2Rotate()
{
#if TARVINOX_X86
    if (render3d_detail::processorHasAvx2())
        return rotateObjectAvx2;
#endif
    return nullptr;
}

} // namespace render3d_detail

void rotateObject(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals,
                  Angle100 a, Angle100 b, Angle100 c)
{
    const Turns t = turnsFor(a, b, c);
#if TARVINOX_X86
    if (render3d_detail::processorHasAvx2()) {
        turnAllAvx2(object, vertexNormals, faceNormals, t);
        return;
    }
#endif
    turnAllScalar(object, vertexNormals, faceNormals, t);
}
