// Small helpers the scenes share: adding and laying images, clearing the depth buffer, and
// turning and drawing one mesh set with its own records.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "common/pixel.h"
#include "fx/fx.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"

// Adds a whole image at (x, y) with blitAdd: columns past the right edge continue on the next
// row, rows below the screen are dropped.
inline void addImage(const ImageView &image, std::int16_t x, std::int16_t y, Pixel32 *screen)
{
    blitAdd(image.pixels, std::int16_t(image.width), std::int16_t(image.height), x, y, screen);
}

// Lays a 320 x 240 background image over the whole screen.
inline void layBackground(const SceneContext &ctx, ImageSlot slot) { blitScreen(ctx.images[slot].pixels, ctx.screen); }

// Every entry of the depth buffer back to empty.
inline void clearDepth(const SceneContext &ctx) { std::fill_n(ctx.depth, kScreenPixels, kDepthCleared); }

// Turns a mesh's vertices and both its normal lists (angles in hundredths of a radian).
inline void turnMesh(const MeshSet &mesh, float a, float b, float c)
{
    rotateObject(*mesh.object, *mesh.vertexNormals, *mesh.faceNormals, a, b, c);
}

// The drifting tumble of scenes 7 and 9: each angle is a slow sine of t (its added constant a
// phase in radians) times dt, then times `scale`, so the turn per second does not depend on the
// frame rate.
inline void turnDrifting(const MeshSet &mesh, double t, double dt, double scale)
{
    turnMesh(mesh, float(std::sin(t / 1.69 + 1214.0) * dt * scale), float(std::sin(t / 1.27 + 2823.0) * dt * scale),
             float(std::sin(t / 0.9 + 4167.0) * dt * scale));
}

// The context's depth pass record number `pass`, made when first asked for.
inline DepthPassRecord *depthPassRecord(SceneContext &ctx, int pass)
{
    const auto index = static_cast<std::size_t>(pass);
    if (ctx.depthPasses.size() <= index)
        ctx.depthPasses.resize(index + 1);
    return &ctx.depthPasses[index];
}

// A mesh's depth pass, and its colour passes after it: `pass` is the record in the context
// that carries what the depth pass found to the colour passes of the same mesh (and what each
// colour pass found to the next), so that they walk only the rows where a face can still show.
// Between them, only depth passes may write the depth buffer.
inline void renderMeshDepth(const MeshSet &mesh, SceneContext &ctx, int pass = 0)
{
    renderDepth(*mesh.faces, *mesh.object, *mesh.faceNormals, ctx.depth, depthPassRecord(ctx, pass));
}

inline void renderMeshTextured(const MeshSet &mesh, SceneContext &ctx, const Pixel32 *texture, int pass = 0)
{
    renderTextured(*mesh.faces, *mesh.object, *mesh.uvs, *mesh.uvFaces, *mesh.faceNormals, ctx.depth, texture,
                   ctx.screen, depthPassRecord(ctx, pass));
}

inline void renderMeshTexturedAdd(const MeshSet &mesh, SceneContext &ctx, const Pixel32 *texture, int pass = 0)
{
    renderTexturedAdd(*mesh.faces, *mesh.object, *mesh.uvs, *mesh.uvFaces, *mesh.faceNormals, ctx.depth, texture,
                      ctx.screen, depthPassRecord(ctx, pass));
}

inline void renderMeshEnvMapped(const MeshSet &mesh, SceneContext &ctx, const Pixel32 *environmentMap, int pass = 0)
{
    renderEnvMapped(*mesh.faces, *mesh.object, *mesh.faceNormals, *mesh.vertexNormals, ctx.depth, environmentMap,
                    ctx.screen, depthPassRecord(ctx, pass));
}

inline void renderMeshEnvMappedAdd(const MeshSet &mesh, SceneContext &ctx, const Pixel32 *environmentMap, int pass = 0)
{
    renderEnvMappedAdd(*mesh.faces, *mesh.object, *mesh.faceNormals, *mesh.vertexNormals, ctx.depth, environmentMap,
                       ctx.screen, depthPassRecord(ctx, pass));
}
