// Scene 4: its drawing arrives with its own change; until then the slot draws nothing.
#include "scenes/scene.h"

namespace {

void frame(SceneContext &ctx)
{
    ctx.readClock();
}

} // namespace

const Scene kScene4 = {"scene 4", nullptr, frame, nullptr, false};
