// Scene 8: its drawing arrives with its own change; until then the slot draws nothing.
#include "scenes/scene.h"

namespace {

void frame(SceneContext &ctx)
{
    ctx.readClock();
}

} // namespace

const Scene kScene8 = {"scene 8", nullptr, frame, nullptr, true};
