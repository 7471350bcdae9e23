// Transforms that pose a mesh in place: position, scale and turns of vertices and normals.
#include <cmath>

#include "render3d/render3d.h"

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
struct Turn {
    double c, s;
};

Turn turnFor(Angle100 angle)
{
    const float q = angle / 100.0f;
    return {static_cast<float>(std::cos(static_cast<double>(q))),
            static_cast<float>(std::sin(static_cast<double>(q)))};
}

// A new coordinate: rounded to single precision, then truncated toward zero.
inline std::int64_t viaFloat(double value) { return static_cast<std::int64_t>(static_cast<float>(value)); }
// The new z of the x-z turn skips the single-precision rounding.
inline std::int64_t direct(double value) { return static_cast<std::int64_t>(value); }

// Turns one vector by the three plane turns in order; T is the stored component type, and
// each step stores its results in that width (low bits kept) before the next step reads them.
template <typename T>
inline void turnVector(T &x, T &y, T &z, const Turn &a, const Turn &b, const Turn &c)
{
    double ox = x, oy = y, oz = z;
    x = static_cast<T>(viaFloat(ox * a.c - oy * a.s));
    y = static_cast<T>(viaFloat(ox * a.s + oy * a.c));

    ox = x;
    x = static_cast<T>(viaFloat(ox * b.c - oz * b.s));
    z = static_cast<T>(direct(ox * b.s + oz * b.c));

    oy = y;
    oz = z;
    y = static_cast<T>(viaFloat(oy * c.c - oz * c.s));
    z = static_cast<T>(viaFloat(oy * c.s + oz * c.c));
}

} // namespace

void rotateObject(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals,
                  Angle100 a, Angle100 b, Angle100 c)
{
    const Turn ta = turnFor(a), tb = turnFor(b), tc = turnFor(c);

    // Only the low 16 bits of the vertex count are read; the vertex normal list's own
    // count is not, so it must hold at least that many entries.
    const std::int16_t n = static_cast<std::int16_t>(object.vertexCount);
    Vertex3 *v = object.vertices;
    Normal3 *vn = vertexNormals.normals;
    for (std::int16_t i = 0; i < n; ++i) {
        turnVector(v[i].x, v[i].y, v[i].z, ta, tb, tc);
        turnVector(vn[i].x, vn[i].y, vn[i].z, ta, tb, tc);
    }

    Normal3 *fn = faceNormals.normals;
    for (std::int16_t j = 0; j < faceNormals.count; ++j)
        turnVector(fn[j].x, fn[j].y, fn[j].z, ta, tb, tc);
}
