// Scene 8, the spinning object with scrolling textures: a doubled pipe at the eye's depth spins
// back and forth about the line of sight, drawn from two moving windows into the tall image 27.
// The back buffer is never refreshed, so what the object leaves behind stays.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

// The windows repeat every 255 rows or texels, not 256.
constexpr std::int32_t kWindowPeriod = 255;

constexpr ImageSlot kImages[] = {kScrollingBands};

// A negative offset brought into 0..254 by adding 255 as often as needed; a multiple of 255
// lands on 0. Offsets that are not negative are kept.
std::int32_t wrapOffset(std::int32_t offset)
{
    if (offset < 0) {
        offset %= kWindowPeriod;
        if (offset < 0)
            offset += kWindowPeriod;
    }
    return offset;
}

void setup(SceneContext &)
{
    const MeshSet &pipe = Mesh21;
    scaleObject(*pipe.object, 2.0f);
    // 3.14 rad in the y-z plane: upside down and front to back.
    turnMesh(pipe, 0.0f, 0.0f, 314.0f);
    // At the eye's depth, so the pipe reaches from the viewer into the distance.
    placeObject(*pipe.object, 0.0f, 0.0f, 150.0f);
}

void frame(SceneContext &ctx)
{
    // This scene's reading was taken before the back buffer was locked.
    const SceneClock clock = ctx.clock;
    const Pixel32 *image27 = ctx.images[kScrollingBands].pixels;

    // Float products, negated and truncated toward zero: 200 rows and 50 texels per second.
    const std::int32_t row = wrapOffset(std::int32_t(-(200.0f * clock.t)));
    const std::int32_t shift = wrapOffset(std::int32_t(-(50.0f * clock.t)));
    const Pixel32 *base = image27 + row * kTextureSize; // texel (u, v) is image 27's (u, row + v)
    const Pixel32 *overlay = image27 + shift;           // shifted left, each row running into the next

    clearDepth(ctx);

    // The spin speed beats between two frequencies, so it keeps reversing.
    const MeshSet &pipe = Mesh21;
    const double t = double(clock.t);
    const double dt = double(clock.dt);
    const float a = float(120.0 * dt * std::sin(1.3416 * t) - 120.0 * dt * std::sin(t));
    turnMesh(pipe, a, 0.0f, 0.0f);

    renderMeshDepth(pipe, ctx);
    renderMeshTextured(pipe, ctx, base);
    renderMeshTexturedAdd(pipe, ctx, overlay);
}

} // namespace

const Scene kScene8 = {
    .name = "spinning object with scrolling textures",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .clockBeforeLock = true,
};
