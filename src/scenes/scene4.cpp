// Scene 4, object lattice: one small environment-mapped frame drawn 75 times on a swaying
// 5 x 5 x 3 lattice over image 17, with a jittering banner and a beat image.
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

constexpr int kColumns = 5, kRows = 5, kLayers = 3;

constexpr ImageSlot kImages[] = {kBlueChromeEnvMap, kScene4Banner, kScene4Beat, kScene4Background};

void setup(SceneContext &) { scaleObject(*Mesh07.object, 0.8f); }

void frame(SceneContext &ctx)
{
    const ImageView &envMap = ctx.images[kBlueChromeEnvMap];

    clearDepth(ctx);
    const double t = ctx.clock.t;
    const double dt = ctx.clock.dt;

    // Placed from the image's own size, one or two pixels in from the right and bottom edges;
    // the fast sines make it jitter by a pixel.
    if (ctx.markers->beat.load(std::memory_order_relaxed)) {
        const ImageView &beat = ctx.images[kScene4Beat];
        const auto x = std::int16_t(double(kScreenWidth - 1 - beat.width) + std::sin(131.0 * t));
        const auto y = std::int16_t(double(kScreenHeight - 1 - beat.height) + std::sin(313.0 * t));
        addImage(beat, x, y, ctx.screen);
        ctx.markers->beat.store(0, std::memory_order_relaxed);
    }

    turnMesh(Mesh07, float(120.0 * dt * 1.5), float(120.0 * dt * 1.3), float(120.0 * dt * 1.8));

    // The sway is the same for every copy of the frame. The picture is that of colouring each
    // copy right after its own depth pass, in the lattice's order: a later copy in front raises
    // the depth and is coloured there, one behind fails the equal-depth test, and where copies
    // lie level the later one is coloured last, so each pixel shows the last copy at the
    // largest depth drawn there. That is also what colouring every copy in the same order
    // after all the depth passes gives, and the depth they leave does not depend on their
    // order: so the depth passes come first, nearest layer first, and a face behind those
    // already drawn is passed over, in its depth pass and, where its record finds no row, in
    // its colour pass.
    const double swayX = 100.0 * std::sin(t / 2.0);
    const double swayY = 100.0 * std::sin(1.4 * t);
    const double swayZ = 300.0 * std::sin(t / 3.0);
    const auto place = [&](int i, int j, int k) {
        placeObject(*Mesh07.object, float(swayX + 150.0 * i - 300.0), float(swayY + 150.0 * j - 300.0),
                    float(200.0 * k - swayZ - 500.0));
        return (i * kRows + j) * kLayers + k; // the copy's depth pass record
    };
    for (int k = kLayers - 1; k >= 0; --k)
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j)
                renderMeshDepth(Mesh07, ctx, place(i, j, k));
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j)
            for (int k = 0; k < kLayers; ++k)
                renderMeshEnvMapped(Mesh07, ctx, envMap.pixels, place(i, j, k));

    // Truncated toward zero: x and y are 0..2, always on screen.
    const auto bannerX = std::int16_t(1.0 + std::sin(13.0 * t));
    const auto bannerY = std::int16_t(1.0 + std::sin(16.0 * t));
    addImage(ctx.images[kScene4Banner], bannerX, bannerY, ctx.screen);
}

// Skipped once the end marker has come (keepsLastFrameAtEnd): the frame just drawn stays for
// the transition that follows.
void endOfFrame(SceneContext &ctx) { layBackground(ctx, kScene4Background); }

} // namespace

const Scene kScene4 = {
    .name = "object lattice",
    .images = kImages,
    .setup = setup,
    .frame = frame,
    .endOfFrame = endOfFrame,
    .endFlag = EndFlag::clearedBeforeSetup,
    .keepsLastFrameAtEnd = true,
};
