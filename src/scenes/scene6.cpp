// Scene 6, the rippling water surface: a still grid mesh textured with a live water texture
// computed from image 20, a raindrop on a looping path and three stencils stamped into the water.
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

constexpr std::int16_t kDropHeight = 512;
constexpr int kWaterGridSize = 256; // the fields are used as a 256 x 256 grid

constexpr ImageSlot kImages[] = {kPoolSetting, kPoolOverlay, kPoolFloor,   kStencilRing,
                                 kStencilStar, kStencilWord, kBlankSurface};

struct State {
    bool phase; // flipped on every frame: false means field A is the current one and takes the stamps
    float t0;   // the timer when the setup ended; the stamps run on t - t0
};

// A stencil is stamped while tau lies strictly inside its one-second window.
struct StampWindow {
    float from, to;
    ImageSlot stencil;
};
constexpr StampWindow kStamps[] = {
    {9.0f, 10.0f, kStencilRing}, {19.0f, 20.0f, kStencilStar}, {29.0f, 30.0f, kStencilWord}};

void setup(SceneContext &ctx)
{
    // The surroundings are laid once: image 19 with image 21 added flush with the top-right corner.
    layBackground(ctx, kPoolSetting);
    const ImageView &overlay = ctx.images[kPoolOverlay];
    addImage(overlay, std::int16_t(kScreenWidth - overlay.width), 0, ctx.screen);

    clearWaterBuffers(ctx.water[0], ctx.water[1]);
    ctx.state = State{false, float(ctx.readTimer())};
}

void frame(SceneContext &ctx)
{
    State &state = std::any_cast<State &>(ctx.state);
    const Pixel32 *source = ctx.images[kPoolFloor].pixels;
    Pixel32 *texture = ctx.blank;

    clearDepth(ctx);

    const float tau = ctx.clock.t - state.t0;

    WaterHeight *fieldA = ctx.water[0];
    WaterHeight *fieldB = ctx.water[1];
    if (!state.phase) {
        // Stamps go into A only on the frames on which A is the current field.
        for (const StampWindow &window : kStamps) {
            if (window.from < tau && tau < window.to)
                waterSeedFromImage(fieldA, ctx.images[window.stencil].pixels);
        }
        state.phase = true;
        waterStep(fieldA, fieldB);
        waterRender(fieldB, texture, source);
    } else {
        state.phase = false;
        waterStep(fieldB, fieldA);
        waterRender(fieldA, texture, source);
    }

    // The drop is written after the render, into both fields, so it enters the next step with
    // 512 as both its current and its previous height. Its path stays within cells 63..191.
    const double t = double(ctx.clock.t);
    const int dropX = int(64.0 * std::sin(1.2 * t) + 127.0);
    const int dropY = int(64.0 * std::sin(1.7 * t) + 127.0);
    const int drop = dropY * kWaterGridSize + dropX;
    fieldA[drop] = kDropHeight;
    fieldB[drop] = kDropHeight;

    const MeshSet &pool = Mesh19;
    placeObject(*pool.object, 0.0f, 60.0f, 0.0f);
    renderMeshDepth(pool, ctx);
    renderMeshTextured(pool, ctx, texture);
}

} // namespace

// No end-of-frame step: the surroundings laid by the setup are never refreshed.
const Scene kScene6 = {
    .name = "rippling water surface",
    .images = kImages,
    .setup = setup,
    .frame = frame,
};
