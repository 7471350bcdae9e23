// The object renderers: project each face of a mesh and hand it to the fills as one triangle record.
#include <cstdint>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/projection_local.h"
#include "render3d/render3d.h"

using namespace render3d_detail;

namespace {

// The vertices of the mesh being drawn, projected once per renderer call.
thread_local ProjectedVertices projected;

// Near limit of renderEnvMappedAdd: the divisor 150 - depth stays at least 1.
constexpr int kNearLimitEnvAdd = kEyeDistance;

// Environment-map coordinates from a vertex normal: the low 8 bits of (n >> 7) + 127 for x
// and y, read unsigned; z is not used. -16384 wraps to 255.
inline void setEnvMapUv(FillCorner &corner, const Normal3 &n)
{
    corner.u = static_cast<TexelCoord>(static_cast<std::uint8_t>((n.x >> 7) + 127));
    corner.v = static_cast<TexelCoord>(static_cast<std::uint8_t>((n.y >> 7) + 127));
}

inline void setUv(FillCorner &corner, const UvPair &uv)
{
    corner.u = uv.u;
    corner.v = uv.v;
}

// The fills' core for the colour renderers: copying or adding texels.
using TexturedFill = void (*)(const FillTriangle &, const Depth8 *, const Pixel32 *, Pixel32 *);

void renderWithUvList(TexturedFill fill, const FaceList &faces, const Object3D &object, const UvList &uvs,
                      const UvFaceList &uvFaces, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    projected.project(object);
    FillTriangle t;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        if (!projected.face(faces.faces[i], object, kNearLimitFaces, t))
            continue;
        const Triangle16 &uvFace = uvFaces.faces[i];
        setUv(t.corner[0], uvs.pairs[uvFace.a]);
        setUv(t.corner[1], uvs.pairs[uvFace.b]);
        setUv(t.corner[2], uvs.pairs[uvFace.c]);
        fill(t, depth, texture, screen);
    }
}

void renderWithEnvMap(TexturedFill fill, int nearLimit, const FaceList &faces, const Object3D &object,
                      const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                      Pixel32 *screen)
{
    projected.project(object);
    const Normal3 *n = vertexNormals.normals;
    FillTriangle t;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        const Triangle16 &f = faces.faces[i];
        if (!projected.face(f, object, nearLimit, t))
            continue;
        setEnvMapUv(t.corner[0], n[f.a]);
        setEnvMapUv(t.corner[1], n[f.b]);
        setEnvMapUv(t.corner[2], n[f.c]);
        fill(t, depth, environmentMap, screen);
    }
}

} // namespace

// The face normals take no part: there is no back-face culling, hidden faces are removed by
// the depth buffer alone.
void renderDepth(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                 Depth8 *depth)
{
    projected.project(object);
    FillTriangle t{};
    for (std::int16_t i = 0; i < faces.count; ++i) {
        if (projected.face(faces.faces[i], object, kNearLimitFaces, t))
            fillDepth(t, depth);
    }
}

void renderTextured(const FaceList &faces, const Object3D &object, const UvList &uvs,
                    const UvFaceList &uvFaces, const NormalList & /*faceNormals*/,
                    const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    renderWithUvList(fillTextured, faces, object, uvs, uvFaces, depth, texture, screen);
}

void renderTexturedAdd(const FaceList &faces, const Object3D &object, const UvList &uvs,
                       const UvFaceList &uvFaces, const NormalList & /*faceNormals*/,
                       const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen)
{
    renderWithUvList(fillTexturedAdd, faces, object, uvs, uvFaces, depth, texture, screen);
}

void renderEnvMapped(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                     const NormalList &vertexNormals, const Depth8 *depth,
                     const Pixel32 *environmentMap, Pixel32 *screen)
{
    renderWithEnvMap(fillTextured, kNearLimitFaces, faces, object, vertexNormals, depth, environmentMap,
                     screen);
}

void renderEnvMappedAdd(const FaceList &faces, const Object3D &object,
                        const NormalList & /*faceNormals*/, const NormalList &vertexNormals,
                        const Depth8 *depth, const Pixel32 *environmentMap, Pixel32 *screen)
{
    renderWithEnvMap(fillTexturedAdd, kNearLimitEnvAdd, faces, object, vertexNormals, depth,
                     environmentMap, screen);
}
