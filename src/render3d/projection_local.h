// Private to the object renderer: the perspective shared by the face renderers, the
// wireframe and the dots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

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
inline DepthUnit depthOf(const Vertex3 &v, const Origin &o) { return static_cast<DepthUnit>((v.z >> 16) + o.z); }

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

// Every vertex of a mesh projected once, for the face renderers: a vertex is shared by about
// six faces, and its corner is the same in each. A vertex at or beyond depth 150 has no
// projection (its divisor would not be positive); every face renderer's near limit rejects a
// face with such a corner before its corners are read. The storage is kept from mesh to mesh.
class ProjectedVertices {
public:
    void project(const Object3D &object)
    {
        origin_ = originOf(object);
        count_ = std::max(object.vertexCount, 0);
        if (corners_.size() < static_cast<std::size_t>(count_))
            corners_.resize(static_cast<std::size_t>(count_));
        for (int i = 0; i < count_; ++i) {
            const Vertex3 &v = object.vertices[i];
            ProjectedCorner &c = corners_[static_cast<std::size_t>(i)];
            c.z = depthOf(v, origin_);
            if (c.z < kEyeDistance) {
                const ScreenCorner s = render3d_detail::project(v, origin_, c.z);
                c.x = s.x;
                c.y = s.y;
            } else {
                c.x = c.y = 0;
            }
        }
    }

    // The corners project(object) would give, projected before from the same position and
    // vertices: count of them, one per vertex.
    void reuse(const Object3D &object, const ProjectedCorner *corners)
    {
        origin_ = originOf(object);
        count_ = std::max(object.vertexCount, 0);
        corners_.assign(corners, corners + count_);
    }

    // The same corners and the same answer as projectFace; near limits of at most 150. It runs
    // for every face of every mesh drawn: inlined into the renderers' face loops.
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool
    face(const Triangle16 &face, const Object3D &object, int nearLimit, FillTriangle &out) const
    {
        const auto known = [n = static_cast<unsigned>(count_)](Index16 i) { return static_cast<unsigned>(i) < n; };
        if (!known(face.a) || !known(face.b) || !known(face.c)) [[unlikely]]
            return faceOutside(face, object, nearLimit, out);
        const ProjectedCorner &a = corners_[static_cast<std::size_t>(face.a)];
        const ProjectedCorner &b = corners_[static_cast<std::size_t>(face.b)];
        const ProjectedCorner &c = corners_[static_cast<std::size_t>(face.c)];
        if (a.z >= nearLimit || b.z >= nearLimit || c.z >= nearLimit)
            return false;
        out.corner[0].x = a.x;
        out.corner[0].y = a.y;
        out.corner[0].z = a.z;
        out.corner[1].x = b.x;
        out.corner[1].y = b.y;
        out.corner[1].z = b.z;
        out.corner[2].x = c.x;
        out.corner[2].y = c.y;
        out.corner[2].z = c.z;
        return true;
    }

    // The corners of the vertices projected last: x = y = 0 for a vertex at or beyond depth 150.
    const ProjectedCorner *begin() const { return corners_.data(); }
    const ProjectedCorner *end() const { return corners_.data() + count_; }

private:
    // A face with a corner past the vertex count, projected on its own.
#if defined(__GNUC__)
    [[gnu::noinline]]
#endif
    bool
    faceOutside(const Triangle16 &face, const Object3D &object, int nearLimit, FillTriangle &out) const
    {
        return projectFace(face, object, origin_, nearLimit, out);
    }

    std::vector<ProjectedCorner> corners_;
    int count_ = 0;
    Origin origin_{};
};

} // namespace render3d_detail
