// Scene 5: its drawing arrives with its own change; until then the slot draws nothing.
#include "scenes/scene.h"

namespace {

void frame(SceneContext &ctx)
{
    ctx.readClock();
}

} // namespace

const Scene kScene5 = {"scene 5", nullptr, frame, nullptr, false};
