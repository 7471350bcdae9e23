// Private to the object renderer: the perspective shared by the face renderers, the
// wireframe and the dots.
#pragma once

#include <cstdint>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"

namespace render3d_detail {

// The low 16 bits of the object's position, as signed values.
struct Origin {
    int x, y, z;
};

inline Origin originOf(const Object3D &object)
{
    return {static_cast<std::int16_t>(object.position[0]), static_cast<std::int16_t>(object.position[1]),
            static_cast<std::int16_t>(object.position[2])};
}

// Depth of a vertex: its whole part (arithmetic shift, so -1.5 becomes -2) plus the origin's
// z, wrapped to 16 bits.
inline DepthUnit depthOf(const Vertex3 &v, const Origin &o)
{
    return static_cast<DepthUnit>((v.z >> 16) + o.z);
}

struct ScreenCorner {
    ScreenCoord x, y;
};

// Perspective of one point whose depth d lies below 150: (X * factor) / (150 - d), truncated
// toward zero and wrapped to 16 bits, then moved to the screen centre. The faces and the
// wireframe use the factor 150.
inline ScreenCorner project(const Vertex3 &v, const Origin &o, int d, int factor = kEyeDistance)
{
    const std::int32_t divisor = kEyeDistance - d;
    const std::int32_t X = (v.x >> 16) + o.x;
    const std::int32_t Y = (v.y >> 16) + o.y;
    const auto sx = static_cast<std::int16_t>((X * factor) / divisor);
    const auto sy = static_cast<std::int16_t>((Y * factor) / divisor);
    return {static_cast<ScreenCoord>(sx + kScreenCentreX), static_cast<ScreenCoord>(sy + kScreenCentreY)};
}

// Projects a face into the corners of a fill's triangle (x, y and z of corners a, b, c in this
// order; u and v are left as they are) unless one of its corners lies at or beyond the near
// limit, which keeps every divisor 150 - depth positive for a limit of 150 or less.
inline bool projectFace(const Triangle16 &face, const Object3D &object, const Origin &o, int nearLimit,
                        FillTriangle &out)
{
    const Vertex3 *v[3] = {&object.vertices[face.a], &object.vertices[face.b], &object.vertices[face.c]};
    DepthUnit d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = depthOf(*v[i], o);
        if (d[i] >= nearLimit)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const ScreenCorner s = project(*v[i], o, d[i]);
        out.corner[i].x = s.x;
        out.corner[i].y = s.y;
        out.corner[i].z = d[i];
    }
    return true;
}

} // namespace render3d_detail
