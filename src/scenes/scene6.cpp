// Scene 6, the rippling water surface: a still grid mesh textured with a live water texture
// computed from image 20, a raindrop on a looping path and three stencils stamped into the water.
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

constexpr std::int16_t kDropHeight = 512;
constexpr int kWaterGridSize = 256; // the fields are used as a 256 x 256 grid

// Flipped on every frame: false means field A is the current one and takes the stamps.
bool phase = false;
// The clock when the setup ended; the stamps run on t - t0.
float t0 = 0.0f;

// A stencil is stamped while tau lies strictly inside its one-second window.
struct StampWindow {
    float from, to;
    int image;
};
constexpr StampWindow kStamps[] = {{9.0f, 10.0f, 22}, {19.0f, 20.0f, 23}, {29.0f, 30.0f, 24}};

void setup(SceneContext &ctx)
{
    // The surroundings are laid once: image 19 with image 21 added flush with the top-right corner.
    ctx.images[19]->copy(*ctx.backBuffer);
    Pixel32 *screen = lockPixels(ctx.backBuffer);
    ptc::Surface *overlay = ctx.images[21];
    const Pixel32 *overlayPixels = lockPixels(overlay);
    addImage(overlay, overlayPixels, std::int16_t(kScreenWidth - overlay->width()), 0, screen);
    overlay->unlock();
    ctx.backBuffer->unlock();

    ctx.allocateWater();
    clearWaterBuffers(ctx.water[0], ctx.water[1]);
    phase = false;
    t0 = float(ctx.timer->time());
}

void frame(SceneContext &ctx)
{
    const Pixel32 *source = lockPixels(ctx.images[20]);
    Pixel32 *texture = lockPixels(ctx.blank);
    const Pixel32 *stencils[3] = {lockPixels(ctx.images[22]), lockPixels(ctx.images[23]),
                                  lockPixels(ctx.images[24])};

    clearDepth(ctx);

    const SceneClock clock = ctx.readClock();
    const float tau = clock.t - t0;

    std::int16_t *fieldA = ctx.water[0];
    std::int16_t *fieldB = ctx.water[1];
    if (!phase) {
        // Stamps go into A only on the frames on which A is the current field.
        for (const StampWindow &window : kStamps) {
            if (window.from < tau && tau < window.to)
                waterSeedFromImage(fieldA, stencils[window.image - 22]);
        }
        phase = true;
        waterStep(fieldA, fieldB);
        waterRender(fieldB, texture, source);
    } else {
        phase = false;
        waterStep(fieldB, fieldA);
        waterRender(fieldA, texture, source);
    }

    // The drop is written after the render, into both fields, so it enters the next step with
    // 512 as both its current and its previous height. Its path stays within cells 63..191.
    const double t = double(clock.t);
    const int dropX = int(64.0 * std::sin(1.2 * t) + 127.0);
    const int dropY = int(64.0 * std::sin(1.7 * t) + 127.0);
    const int drop = dropY * kWaterGridSize + dropX;
    fieldA[drop] = kDropHeight;
    fieldB[drop] = kDropHeight;

    const MeshSet &pool = Mesh19;
    placeObject(*pool.object, 0.0f, 60.0f, 0.0f);
    renderMeshDepth(pool, ctx);
    renderMeshTextured(pool, ctx, texture);

    ctx.images[24]->unlock();
    ctx.images[23]->unlock();
    ctx.images[22]->unlock();
    ctx.blank->unlock();
    ctx.images[20]->unlock();
}

} // namespace

// No end-of-frame step: the surroundings laid by the setup are never refreshed.
const Scene kScene6 = {"rippling water surface", setup, frame, nullptr, false};
