// The object renderers: project each face of a mesh and hand it to a triangle fill.
#include <cstdint>

#include "common/config.h"
#include "render3d/projection_local.h"
#include "render3d/render3d.h"

using namespace render3d_detail;

namespace {

// Near limit of renderEnvMappedAdd: the divisor 150 - depth stays at least 1.
constexpr int kNearLimitEnvAdd = kEyeDistance;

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
