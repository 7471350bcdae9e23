// Scene 1, the zoom-blur opening: a wandering zoom blur, a box blur and a brightness pulse over
// a background, grey noise on each beat, and a change of background at t = 18 s.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/config.h"
#include "fx/fx.h"
#include "platform/ptc/ptc.h"
#include "scenes/scene.h"

namespace {

// The frame's t, for the background choice after the present.
float frameT = 0.0f;

void frame(SceneContext &ctx)
{
    const SceneClock clock = ctx.readClock();
    const double t = double(clock.t);
    frameT = clock.t;

    // Offsets truncated toward zero, held in 16 bits.
    const std::int16_t dx = std::int16_t(50.0 * std::cos(t));
    const std::int16_t dy = std::int16_t(10.0 * std::cos(t / 2.0));
    float factor = float(0.9 + 0.12 * std::sin(t / 4.0));
    if (factor > 1.0f)
        factor = 1.0f;

    zoomBlur(ctx.screen, dx, dy, factor);
    boxBlur(ctx.screen);
    scaleBrightness(ctx.screen, float(0.5 + 0.5 * std::sin(t / 4.0)));

    if (ctx.beatFlag->load(std::memory_order_relaxed)) {
        // Noise after the brightness scaling, so it shows at full strength; columns outermost.
        for (int x = 0; x < kScreenWidth; ++x) {
            for (int y = 0; y < kScreenHeight; ++y) {
                const int n = std::rand() % 20;
                addPixelClipped(x, y, n, n, n, ctx.screen);
            }
        }
        ctx.beatFlag->store(0, std::memory_order_relaxed);
    }
}

void endOfFrame(SceneContext &ctx)
{
    ptc::Surface *background = frameT < 18.0f ? ctx.images[2] : ctx.images[3];
    background->copy(*ctx.backBuffer);
}

} // namespace

const Scene kScene1 = {"zoom-blur opening", nullptr, frame, endOfFrame, false};
