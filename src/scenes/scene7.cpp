// Scene 7, the textured object with a reflective overlay: a tumbling mesh drawn textured and
// then with an environment map added, a blinking strip at the left edge and a jittering banner.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

constexpr ImageSlot kImages[] = {kChromeEnvMap, kColourTexture, kScene7Banner, kScene7Strip, kScene7Background};

void setup(SceneContext &) { placeObject(*Mesh20.object, 0.0f, 0.0f, -50.0f); }

void frame(SceneContext &ctx)
{
    const ImageView &banner = ctx.images[kScene7Banner];
    const Pixel32 *environment = ctx.images[kChromeEnvMap].pixels;
    const Pixel32 *texture = ctx.images[kColourTexture].pixels;

    clearDepth(ctx);

    const double t = double(ctx.clock.t);
    const double dt = double(ctx.clock.dt);

    // The strip shows only while the sine is negative; zero does not show it.
    if (std::sin(6.0 * t) < 0.0)
        addImage(ctx.images[kScene7Strip], 0, 0, ctx.screen);

    const MeshSet &body = Mesh20;
    turnDrifting(body, t, dt, 120.0);

    renderMeshDepth(body, ctx);
    renderMeshTextured(body, ctx, texture);
    renderMeshEnvMappedAdd(body, ctx, environment);

    // The banner ends one column and one row inside the lower-right corner and jitters by a
    // pixel: the sine is added to the offset before the truncation.
    const int bannerX = int(double(kScreenWidth - 1 - banner.width) + std::sin(13.0 * t));
    const int bannerY = int(double(kScreenHeight - 1 - banner.height) + std::sin(14.0 * t));
    addImage(banner, std::int16_t(bannerX), std::int16_t(bannerY), ctx.screen);
}

void endOfFrame(SceneContext &ctx) { layBackground(ctx, kScene7Background); }

} // namespace

const Scene kScene7 = {
    .name = "textured object with reflective overlay",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
};
