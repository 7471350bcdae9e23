// Transforms that pose a mesh in place: position, scale and turns of vertices and normals.
#include <cmath>
#include <cstdint>

#include "render3d/render3d.h"
#include "render3d/transforms_local.h"

// The turns of rotateObject run several vectors at a time with the vector turn
// (transforms_simd.cpp) where the build has it; the plain turn is the reference.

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

using namespace render3d_detail;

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

namespace render3d_detail {

void rotateObjectScalar(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a, Angle100 b,
                        Angle100 c)
{
    turnAllScalar(object, vertexNormals, faceNormals, turnsFor(a, b, c));
}

Turn turnFor(Angle100 angle)
{
    const float q = angle / 100.0f;
    return {static_cast<float>(std::cos(static_cast<double>(q))), static_cast<float>(std::sin(static_cast<double>(q)))};
}

namespace {

void rotateObjectSimd(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a, Angle100 b,
                      Angle100 c)
{
    simdTurnAll()(object, vertexNormals, faceNormals, turnsFor(a, b, c));
}

} // namespace

RotateFunction simdRotate() { return simdTurnAll() != nullptr ? rotateObjectSimd : nullptr; }

#if !TARVINOX_SIMD
TurnAllFunction simdTurnAll() { return nullptr; }
#endif

} // namespace render3d_detail

void rotateObject(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a, Angle100 b,
                  Angle100 c)
{
    const Turns t = render3d_detail::turnsFor(a, b, c);
    if (const render3d_detail::TurnAllFunction turn = render3d_detail::simdTurnAll()) {
        turn(object, vertexNormals, faceNormals, t);
        return;
    }
    turnAllScalar(object, vertexNormals, faceNormals, t);
}
