// Scene 5, lettering fly-through: ten textured lettering panels come out of the distance along
// the line of sight, turning while in view, past a large environment-mapped body on a looping
// path over image 18. Its motion runs on the time since the scene began.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

// The panel queue: the order in which the panels wait in depth and are treated each frame.
const MeshSet *const kPanels[] = {&Mesh09, &Mesh10, &Mesh11, &Mesh12, &Mesh13,
                                  &Mesh18, &Mesh14, &Mesh15, &Mesh16, &Mesh17};

constexpr int kPanelSpacing = 2000;
// A panel is drawn only strictly between these depths: the far one is this scene's own, the
// near one is the renderer's near limit.
constexpr WholeUnit kPanelFar = -2000;
constexpr WholeUnit kPanelNear = kNearLimitFaces;

constexpr ImageSlot kImages[] = {kWarmMetalEnvMap, kColourTexture, kSpaceBackground};

struct State {
    float t0; // the timer when the setup ended: the motion runs on t - t0
};

void setup(SceneContext &ctx)
{
    turnMesh(Mesh08, 0.0f, 0.0f, 157.0f);
    turnMesh(Mesh08, -100.0f, 0.0f, 0.0f);
    scaleObject(*Mesh08.object, 2.0f);

    // Each panel stands up to face the viewer and waits 2000 units behind the one before it.
    for (int k = 0; k < int(std::size(kPanels)); ++k) {
        const MeshSet &panel = *kPanels[k];
        turnMesh(panel, 0.0f, 0.0f, 157.0f);
        placeObject(*panel.object, 0.0f, 0.0f, float(-kPanelSpacing * (k + 1)));
    }

    // Read from the timer directly: the scene clock's previous reading is left as it is.
    ctx.state = State{float(ctx.readTimer())};
}

void frame(SceneContext &ctx)
{
    const State &state = std::any_cast<const State &>(ctx.state);
    const Pixel32 *envMap = ctx.images[kWarmMetalEnvMap].pixels;
    const Pixel32 *texture = ctx.images[kColourTexture].pixels;

    clearDepth(ctx);
    const double dt = ctx.clock.dt;
    const double tau = double(ctx.clock.t) - double(state.t0);

    turnMesh(Mesh08, float(90.0 * dt * std::sin(tau)), 0.0f, 0.0f);
    placeObject(*Mesh08.object, float(300.0 * std::sin(tau / 2.0)), float(240.0 * std::sin(1.4 * tau)),
                float(50.0 * std::sin(tau / 3.0) - 400.0));
    renderMeshDepth(Mesh08, ctx);
    renderMeshEnvMapped(Mesh08, ctx, envMap);

    // Every panel moves by the same whole number of units, in view or not, so the queue keeps
    // its spacing; below 2 ms a frame the truncated move is 0 and the panels stand still. The
    // move is taken in 16 bits, its low bits kept.
    const auto step = std::int16_t(std::int64_t(500.0 * dt));
    const float spin = float(140.0 * dt);
    for (const MeshSet *panel : kPanels) {
        Object3D &object = *panel->object;
        moveObject(object, 0, 0, step);
        const WholeUnit z = object.position[2];
        if (z > kPanelFar && z < kPanelNear) {
            turnMesh(*panel, spin, 0.0f, 0.0f);
            renderMeshDepth(*panel, ctx);
            renderMeshTextured(*panel, ctx, texture);
        }
    }
}

void endOfFrame(SceneContext &ctx) { layBackground(ctx, kSpaceBackground); }

} // namespace

const Scene kScene5 = {
    .name = "lettering fly-through",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
};
