// Scene 1, the zoom-blur opening: a wandering zoom blur, a box blur and a brightness pulse over
// a background, grey noise on each beat, and a change of background at t = 18 s.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/config.h"
#include "fx/fx.h"
#include "scenes/scene.h"
#include "scenes/scene_util.h"

namespace {

constexpr ImageSlot kImages[] = {kScene1Background, kScene1LateBackground};

void frame(SceneContext &ctx)
{
    const double t = double(ctx.clock.t);

    // Offsets truncated toward zero, held in 16 bits.
    const std::int16_t dx = std::int16_t(50.0 * std::cos(t));
    const std::int16_t dy = std::int16_t(10.0 * std::cos(t / 2.0));
    float factor = float(0.9 + 0.12 * std::sin(t / 4.0));
    if (factor > 1.0f)
        factor = 1.0f;

    zoomBlur(ctx.screen, dx, dy, factor);
    boxBlur(ctx.screen);
    scaleBrightness(ctx.screen, float(0.5 + 0.5 * std::sin(t / 4.0)));

    if (ctx.markers->beat.load(std::memory_order_relaxed)) {
        // Noise after the brightness scaling, so it shows at full strength; columns outermost.
        for (int x = 0; x < kScreenWidth; ++x) {
            for (int y = 0; y < kScreenHeight; ++y) {
                const int n = std::rand() % 20;
                addPixelClipped(x, y, n, n, n, ctx.screen);
            }
        }
        ctx.markers->beat.store(0, std::memory_order_relaxed);
    }
}

// The background for the next frame follows the t of the frame just presented.
void endOfFrame(SceneContext &ctx)
{
    layBackground(ctx, ctx.clock.t < 18.0f ? kScene1Background : kScene1LateBackground);
}

} // namespace

const Scene kScene1 = {
    .name = "zoom-blur opening",
    .images = kImages,
    .frame = frame,
    .endOfFrame = endOfFrame,
    .endFlag = EndFlag::kept,
};
