// Scene 3, nested rings: four environment-mapped rings on one wandering centre, each tumbling
// at its own speed over image 13, with a jittering banner and a beat image.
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

constexpr std::int16_t kBeatX = 254, kBeatY = 1;

constexpr ImageSlot kImages[] = {kColourTexture, kScene3Banner, kScene3Beat, kScene3Background};

// Largest to smallest, with the speed of each ring's turn in every plane (radians per second
// divided by 1.2).
struct Ring {
    const MeshSet *mesh;
    double speed;
};
const Ring kRings[] = {{&Mesh03, 0.5}, {&Mesh04, 1.0}, {&Mesh05, 1.5}, {&Mesh06, 2.0}};

void setup(SceneContext &)
{
    // A quarter turn in the y-z plane stands the flat rings up to face the viewer.
    for (const Ring &ring : kRings)
        turnMesh(*ring.mesh, 0.0f, 0.0f, 157.0f);
}

void frame(SceneContext &ctx)
{
    const ImageView &envMap = ctx.images[kColourTexture];

    clearDepth(ctx);
    const double t = ctx.clock.t;
    const double dt = ctx.clock.dt;

    if (ctx.markers->beat.load(std::memory_order_relaxed)) {
        addImage(ctx.images[kScene3Beat], kBeatX, kBeatY, ctx.screen);
        ctx.markers->beat.store(0, std::memory_order_relaxed);
    }

    // The common centre wanders within x, y -100..100 and z -200..0; placeObject truncates.
    const float x = float(100.0 * std::sin(t));
    const float y = float(100.0 * std::sin(1.5 * t));
    const float z = float(100.0 * std::sin(1.3 * t) - 100.0);
    for (const Ring &ring : kRings)
        placeObject(*ring.mesh->object, x, y, z);
    for (const Ring &ring : kRings) {
        const float angle = float(120.0 * dt * ring.speed);
        turnMesh(*ring.mesh, angle, angle, angle);
    }

    // All depth passes first: where the rings cross, the nearer one shows.
    for (std::size_t k = 0; k < std::size(kRings); ++k)
        renderMeshDepth(*kRings[k].mesh, ctx, int(k));
    for (std::size_t k = 0; k < std::size(kRings); ++k)
        renderMeshEnvMapped(*kRings[k].mesh, ctx, envMap.pixels, int(k));

    // Truncated toward zero: x is 0..2 and y 149..151, always on screen.
    const auto bannerX = std::int16_t(1.0 + std::sin(13.0 * t));
    const auto bannerY = std::int16_t(150.0 + std::sin(17.0 * t));
    addImage(ctx.images[kScene3Banner], bannerX, bannerY, ctx.screen);
}

// Skipped once the end marker has come (keepsLastFrameAtEnd): the frame just drawn stays for
// the transition that follows.
void endOfFrame(SceneContext &ctx) { layBackground(ctx, kScene3Background); }

} // namespace

const Scene kScene3 = {
    .name = "nested rings",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
    .keepsLastFrameAtEnd = true,
};
