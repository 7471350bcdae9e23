// Scene 9, the slowly turning lettering: a line of extruded text stood upright, swaying gently
// about all three axes over image 18.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

constexpr ImageSlot kImages[] = {kColourTexture, kSpaceBackground};

void setup(SceneContext &)
{
    const MeshSet &lettering = Mesh22;
    // 1.57 rad in the y-z plane stands the text up to face the viewer.
    turnMesh(lettering, 0.0f, 0.0f, 157.0f);
    placeObject(*lettering.object, 50.0f, 0.0f, -50.0f);
}

void frame(SceneContext &ctx)
{
    const Pixel32 *texture = ctx.images[kColourTexture].pixels;

    clearDepth(ctx);

    const double t = double(ctx.clock.t);
    const double dt = double(ctx.clock.dt);

    // The drifting tumble of scene 7 at a tenth of its speed.
    const MeshSet &lettering = Mesh22;
    turnDrifting(lettering, t, dt, 12.0);

    renderMeshDepth(lettering, ctx);
    renderMeshTextured(lettering, ctx, texture);
}

void endOfFrame(SceneContext &ctx) { layBackground(ctx, kSpaceBackground); }

} // namespace

const Scene kScene9 = {
    .name = "slowly turning lettering",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
};
