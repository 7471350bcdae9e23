// Scene 2, twin environment-mapped objects: a torus and a knotted tube tumbling about the centre
// over image 4, a blinking sprite at the lower right, a jittering banner and a beat strip.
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

constexpr std::int16_t kStripX = 1, kStripY = 1;
constexpr std::int16_t kSpriteX = 230, kSpriteY = 160;

void setup(SceneContext &)
{
    scaleObject(*Mesh02.object, 0.7f);
    scaleObject(*Mesh01.object, 0.7f);
}

void frame(SceneContext &ctx)
{
    Pixel32 *envKnot = lockPixels(ctx.images[8]);
    Pixel32 *envTorus = lockPixels(ctx.images[9]);
    Pixel32 *banner = lockPixels(ctx.images[5]);
    Pixel32 *strip = lockPixels(ctx.images[6]);
    Pixel32 *sprite = lockPixels(ctx.images[7]);

    clearDepth(ctx);
    const SceneClock clock = ctx.readClock();
    const double t = clock.t;
    const double dt = clock.dt;

    // The strip is 240 rows tall at y = 1: its last row falls below the screen and is dropped.
    if (ctx.beatFlag->load(std::memory_order_relaxed)) {
        addImage(ctx.images[6], strip, kStripX, kStripY, ctx.screen);
        ctx.beatFlag->store(0, std::memory_order_relaxed);
    }
    // Shown only while the sine is negative; its right-hand columns past the edge are cut off
    // rather than carried onto the next row.
    if (std::sin(6.0 * t) < 0.0) {
        ptc::Surface *image = ctx.images[7];
        blitAddClipped(sprite, std::int16_t(image->width()), std::int16_t(image->height()), kSpriteX, kSpriteY,
                       ctx.screen);
    }

    // 120 dt makes the turn per frame independent of the frame rate; the added constants are phases.
    const double rate = 120.0 * dt;
    turnMesh(Mesh01, float(rate * std::sin(t / 1.39 + 1214.0)), float(rate * std::sin(t / 1.67 + 2823.0)),
             float(rate * std::sin(t / 0.7 + 4167.0)));
    turnMesh(Mesh02, float(rate * std::sin(t / 1.69 + 1214.0)), float(rate * std::sin(t / 1.27 + 2823.0)),
             float(rate * std::sin(t / 0.9 + 4167.0)));

    // One depth pass for both objects before either is coloured, so they interpenetrate.
    renderMeshDepth(Mesh02, ctx);
    renderMeshDepth(Mesh01, ctx);
    renderMeshEnvMapped(Mesh02, ctx, envKnot);
    renderMeshEnvMapped(Mesh01, ctx, envTorus);

    // Truncated toward zero: x is 149..151 and y 0..2, always on screen.
    const auto bannerX = std::int16_t(150.0 + std::sin(12.0 * t));
    const auto bannerY = std::int16_t(1.0 + std::sin(15.0 * t));
    addImage(ctx.images[5], banner, bannerX, bannerY, ctx.screen);

    ctx.images[5]->unlock();
    ctx.images[6]->unlock();
    ctx.images[7]->unlock();
    ctx.images[8]->unlock();
    ctx.images[9]->unlock();
}

void endOfFrame(SceneContext &ctx) { ctx.images[4]->copy(*ctx.backBuffer); }

} // namespace

const Scene kScene2 = {"twin environment-mapped objects", setup, frame, endOfFrame, false};
