// Scene 2, twin environment-mapped objects: a torus and a knotted tube tumbling about the centre
// over image 4, a blinking sprite at the lower right, a jittering banner and a beat strip.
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

constexpr std::int16_t kStripX = 1, kStripY = 1;
constexpr std::int16_t kSpriteX = 230, kSpriteY = 160;

constexpr ImageSlot kImages[] = {kChromeEnvMap,    kWarmMetalEnvMap, kScene2Banner,
                                 kScene2BeatStrip, kScene2Sprite,    kScene2Background};

void setup(SceneContext &)
{
    scaleObject(*Mesh02.object, 0.7f);
    scaleObject(*Mesh01.object, 0.7f);
}

void frame(SceneContext &ctx)
{
    const ImageView &envKnot = ctx.images[kChromeEnvMap];
    const ImageView &envTorus = ctx.images[kWarmMetalEnvMap];
    const ImageView &banner = ctx.images[kScene2Banner];
    const ImageView &strip = ctx.images[kScene2BeatStrip];
    const ImageView &sprite = ctx.images[kScene2Sprite];

    clearDepth(ctx);
    const double t = ctx.clock.t;
    const double dt = ctx.clock.dt;

    // The strip is 240 rows tall at y = 1: its last row falls below the screen and is dropped.
    if (ctx.markers->beat.load(std::memory_order_relaxed)) {
        addImage(strip, kStripX, kStripY, ctx.screen);
        ctx.markers->beat.store(0, std::memory_order_relaxed);
    }
    // Shown only while the sine is negative; its right-hand columns past the edge are cut off
    // rather than carried onto the next row.
    if (std::sin(6.0 * t) < 0.0)
        blitAddClipped(sprite.pixels, std::int16_t(sprite.width), std::int16_t(sprite.height), kSpriteX, kSpriteY,
                       ctx.screen);

    // 120 dt makes the turn per frame independent of the frame rate; the added constants are phases.
    const double rate = 120.0 * dt;
    turnMesh(Mesh01, float(rate * std::sin(t / 1.39 + 1214.0)), float(rate * std::sin(t / 1.67 + 2823.0)),
             float(rate * std::sin(t / 0.7 + 4167.0)));
    turnMesh(Mesh02, float(rate * std::sin(t / 1.69 + 1214.0)), float(rate * std::sin(t / 1.27 + 2823.0)),
             float(rate * std::sin(t / 0.9 + 4167.0)));

    // One depth pass for both objects before either is coloured, so they interpenetrate.
    renderMeshDepth(Mesh02, ctx, 0);
    renderMeshDepth(Mesh01, ctx, 1);
    renderMeshEnvMapped(Mesh02, ctx, envKnot.pixels, 0);
    renderMeshEnvMapped(Mesh01, ctx, envTorus.pixels, 1);

    // Truncated toward zero: x is 149..151 and y 0..2, always on screen.
    const auto bannerX = std::int16_t(150.0 + std::sin(12.0 * t));
    const auto bannerY = std::int16_t(1.0 + std::sin(15.0 * t));
    addImage(banner, bannerX, bannerY, ctx.screen);
}

void endOfFrame(SceneContext &ctx) { layBackground(ctx, kScene2Background); }

} // namespace

const Scene kScene2 = {
    .name = "twin environment-mapped objects",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
};
