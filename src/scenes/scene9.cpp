// Scene 9, the slowly turning lettering: a line of extruded text stood upright, swaying gently
// about all three axes over image 18.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "platform/ptc/ptc.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

void setup(SceneContext &)
{
    const MeshSet &lettering = Mesh22;
    // 1.57 rad in the y-z plane stands the text up to face the viewer.
    turnMesh(lettering, 0.0f, 0.0f, 157.0f);
    placeObject(*lettering.object, 50.0f, 0.0f, -50.0f);
}

void frame(SceneContext &ctx)
{
    const Pixel32 *texture = static_cast<const Pixel32 *>(ctx.images[10]->lock());

    clearDepth(ctx);

    const SceneClock clock = ctx.readClock();
    const double t = double(clock.t);
    const double dt = double(clock.dt);

    // The drifting tumble of scene 7 at a tenth of its speed.
    const MeshSet &lettering = Mesh22;
    turnDrifting(lettering, t, dt, 12.0);

    renderMeshDepth(lettering, ctx);
    renderMeshTextured(lettering, ctx, texture);

    ctx.images[10]->unlock();
}

void endOfFrame(SceneContext &ctx)
{
    ctx.images[18]->copy(*ctx.backBuffer);
}

} // namespace

const Scene kScene9 = {"slowly turning lettering", setup, frame, endOfFrame, false};
