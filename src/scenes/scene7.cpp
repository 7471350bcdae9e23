// Scene 7, the textured object with a reflective overlay: a tumbling mesh drawn textured and
// then with an environment map added, a blinking strip at the left edge and a jittering banner.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "mesh/catalogue.h"
#include "platform/ptc/ptc.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

void setup(SceneContext &)
{
    placeObject(*Mesh20.object, 0.0f, 0.0f, -50.0f);
}

void frame(SceneContext &ctx)
{
    ptc::Surface *banner = ctx.images[25];
    ptc::Surface *strip = ctx.images[26];
    const Pixel32 *environment = lockPixels(ctx.images[8]);
    const Pixel32 *texture = lockPixels(ctx.images[10]);
    const Pixel32 *bannerPixels = lockPixels(banner);
    const Pixel32 *stripPixels = lockPixels(strip);

    clearDepth(ctx);

    const SceneClock clock = ctx.readClock();
    const double t = double(clock.t);
    const double dt = double(clock.dt);

    // The strip shows only while the sine is negative; zero does not show it.
    if (std::sin(6.0 * t) < 0.0)
        addImage(strip, stripPixels, 0, 0, ctx.screen);

    const MeshSet &body = Mesh20;
    turnDrifting(body, t, dt, 120.0);

    renderMeshDepth(body, ctx);
    renderMeshTextured(body, ctx, texture);
    renderEnvMappedAdd(*body.faces, *body.object, *body.faceNormals, *body.vertexNormals, ctx.depth, environment,
                       ctx.screen);

    // The banner ends one column and one row inside the lower-right corner and jitters by a
    // pixel: the sine is added to the offset before the truncation.
    const int bannerX = int(double(kScreenWidth - 1 - banner->width()) + std::sin(13.0 * t));
    const int bannerY = int(double(kScreenHeight - 1 - banner->height()) + std::sin(14.0 * t));
    addImage(banner, bannerPixels, std::int16_t(bannerX), std::int16_t(bannerY), ctx.screen);

    strip->unlock();
    banner->unlock();
    ctx.images[8]->unlock();
    ctx.images[10]->unlock();
}

void endOfFrame(SceneContext &ctx)
{
    ctx.images[28]->copy(*ctx.backBuffer);
}

} // namespace

const Scene kScene7 = {"textured object with reflective overlay", setup, frame, endOfFrame, false};
