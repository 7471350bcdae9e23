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

namespace {

void setup(SceneContext &)
{
    const MeshSet &lettering = Mesh22;
    // 1.57 rad in the y-z plane stands the text up to face the viewer.
    rotateObject(*lettering.object, *lettering.vertexNormals, *lettering.faceNormals, 0.0f, 0.0f, 157.0f);
    placeObject(*lettering.object, 50.0f, 0.0f, -50.0f);
}

void frame(SceneContext &ctx)
{
    const Pixel32 *texture = static_cast<const Pixel32 *>(ctx.images[10]->lock());

    std::fill(ctx.depth, ctx.depth + kScreenPixels, kDepthCleared);

    const SceneClock clock = ctx.readClock();
    const double t = double(clock.t);
    const double dt = double(clock.dt);

    // The drifting speeds of scene 7 at a tenth of their size: the sine times dt, then times 12.
    const MeshSet &lettering = Mesh22;
    const float a = float(std::sin(t / 1.69 + 1214.0) * dt * 12.0);
    const float b = float(std::sin(t / 1.27 + 2823.0) * dt * 12.0);
    const float c = float(std::sin(t / 0.9 + 4167.0) * dt * 12.0);
    rotateObject(*lettering.object, *lettering.vertexNormals, *lettering.faceNormals, a, b, c);

    renderDepth(*lettering.faces, *lettering.object, *lettering.faceNormals, ctx.depth);
    renderTextured(*lettering.faces, *lettering.object, *lettering.uvs, *lettering.uvFaces,
                   *lettering.faceNormals, ctx.depth, texture, ctx.screen);

    ctx.images[10]->unlock();
}

void endOfFrame(SceneContext &ctx)
{
    ctx.images[18]->copy(*ctx.backBuffer);
}

} // namespace

const Scene kScene9 = {"slowly turning lettering", setup, frame, endOfFrame, false};
