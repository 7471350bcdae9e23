// The object renderers: project each face of a mesh and hand it to a triangle fill.
#include <cstdint>

#include "common/config.h"
#include "render3d/render3d.h"

namespace {

// Near limit of renderEnvMappedAdd: the divisor 150 - depth stays at least 1.
constexpr int kNearLimitEnvAdd = kEyeDistance;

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

// Perspective of one corner whose depth d lies below 150: (X * 150) / (150 - d), truncated
// toward zero and wrapped to 16 bits, then moved to the screen centre.
inline ScreenCorner project(const Vertex3 &v, const Origin &o, int d)
{
    const std::int32_t divisor = kEyeDistance - d;
    const std::int32_t X = (v.x >> 16) + o.x;
    const std::int32_t Y = (v.y >> 16) + o.y;
    const auto sx = static_cast<std::int16_t>((X * kEyeDistance) / divisor);
    const auto sy = static_cast<std::int16_t>((Y * kEyeDistance) / divisor);
    return {static_cast<ScreenCoord>(sx + kScreenCentreX), static_cast<ScreenCoord>(sy + kScreenCentreY)};
}

// One face ready for a fill: corners a, b, c in this order.
struct ProjectedFace {
    ScreenCorner s[3];
    DepthUnit d[3];
};

// Projects face i unless one of its corners lies at or beyond the near limit.
inline bool projectFace(const Triangle16 &face, const Object3D &object, const Origin &o, int nearLimit,
                        ProjectedFace &out)
{
    const Vertex3 &a = object.vertices[face.a];
    const Vertex3 &b = object.vertices[face.b];
    const Vertex3 &c = object.vertices[face.c];
    out.d[0] = depthOf(a, o);
    out.d[1] = depthOf(b, o);
    out.d[2] = depthOf(c, o);
    if (out.d[0] >= nearLimit || out.d[1] >= nearLimit || out.d[2] >= nearLimit)
        return false;
    out.s[0] = project(a, o, out.d[0]);
    out.s[1] = project(b, o, out.d[1]);
    out.s[2] = project(c, o, out.d[2]);
    return true;
}

struct CornerUv {
    TexelCoord u, v;
};

// Environment-map coordinates from a vertex normal: the low 8 bits of (n >> 7) + 127 for x
// and y, read unsigned; z is not used. -16384 wraps to 255.
inline CornerUv envMapUv(const Normal3 &n)
{
    return {static_cast<TexelCoord>(static_cast<std::uint8_t>((n.x >> 7) + 127)),
            static_cast<TexelCoord>(static_cast<std::uint8_t>((n.y >> 7) + 127))};
}

using TexturedFill = void (*)(ScreenCoord, ScreenCoord, DepthUnit, ScreenCoord, ScreenCoord, DepthUnit,
                              ScreenCoord, ScreenCoord, DepthUnit, TexelCoord, TexelCoord, TexelCoord,
                              TexelCoord, TexelCoord, TexelCoord, const Depth8 *, const Pixel32 *, Pixel32 *);

inline void fillFace(TexturedFill fill, const ProjectedFace &p, const CornerUv (&uv)[3], const Depth8 *depth,
                     const Pixel32 *texture, Pixel32 *screen)
{
    fill(p.s[0].x, p.s[0].y, p.d[0], p.s[1].x, p.s[1].y, p.d[1], p.s[2].x, p.s[2].y, p.d[2], uv[0].u, uv[0].v,
         uv[1].u, uv[1].v, uv[2].u, uv[2].v, depth, texture, screen);
}

void renderWithUvList(TexturedFill fill, const FaceList &faces, const Object3D &object, const UvList &uvs,
                      const UvFaceList &uvFaces, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    const Origin o = originOf(object);
    ProjectedFace p;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        if (!projectFace(faces.faces[i], object, o, kNearLimitFaces, p))
            continue;
        const Triangle16 &t = uvFaces.faces[i];
        const UvPair &a = uvs.pairs[t.a], &b = uvs.pairs[t.b], &c = uvs.pairs[t.c];
        const CornerUv uv[3] = {{a.u, a.v}, {b.u, b.v}, {c.u, c.v}};
        fillFace(fill, p, uv, depth, texture, screen);
    }
}

void renderWithEnvMap(TexturedFill fill, int nearLimit, const FaceList &faces, const Object3D &object,
                      const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                      Pixel32 *screen)
{
    const Origin o = originOf(object);
    const Normal3 *n = vertexNormals.normals;
    ProjectedFace p;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        const Triangle16 &f = faces.faces[i];
        if (!projectFace(f, object, o, nearLimit, p))
            continue;
        const CornerUv uv[3] = {envMapUv(n[f.a]), envMapUv(n[f.b]), envMapUv(n[f.c])};
        fillFace(fill, p, uv, depth, environmentMap, screen);
    }
}

} // namespace

// The face normals take no part: there is no back-face culling, hidden faces are removed by
// the depth buffer alone.
void renderDepth(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                 Depth8 *depth)
{
    const Origin o = originOf(object);
    ProjectedFace p;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        if (!projectFace(faces.faces[i], object, o, kNearLimitFaces, p))
            continue;
        fillDepthTriangle(p.s[0].x, p.s[0].y, p.d[0], p.s[1].x, p.s[1].y, p.d[1], p.s[2].x, p.s[2].y, p.d[2],
                          depth);
    }
}

void renderTextured(const FaceList &faces, const Object3D &object, const UvList &uvs,
                    const UvFaceList &uvFaces, const NormalList & /*faceNormals*/,
                    const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    renderWithUvList(fillTexturedTriangle, faces, object, uvs, uvFaces, depth, texture, screen);
}

void renderTexturedAdd(const FaceList &faces, const Object3D &object, const UvList &uvs,
                       const UvFaceList &uvFaces, const NormalList & /*faceNormals*/,
                       const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    renderWithUvList(fillTexturedAddTriangle, faces, object, uvs, uvFaces, depth, texture, screen);
}

void renderEnvMapped(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                     const NormalList &vertexNormals, const Depth8 *depth,
                     const Pixel32 *environmentMap, Pixel32 *screen)
{
    renderWithEnvMap(fillTexturedTriangle, kNearLimitFaces, faces, object, vertexNormals, depth, environmentMap,
                     screen);
}

void renderEnvMappedAdd(const FaceList &faces, const Object3D &object,
                        const NormalList & /*faceNormals*/, const NormalList &vertexNormals,
                        const Depth8 *depth, const Pixel32 *environmentMap, Pixel32 *screen)
{
    renderWithEnvMap(fillTexturedAddTriangle, kNearLimitEnvAdd, faces, object, vertexNormals, depth,
                     environmentMap, screen);
}
