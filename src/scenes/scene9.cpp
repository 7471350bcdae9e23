// Scene 9: its drawing arrives with its own change; until then the slot draws nothing.
#include "scenes/scene.h"

namespace {

void frame(SceneContext &ctx)
{
    ctx.readClock();
}

} // namespace

const Scene kScene9 = {"scene 9", nullptr, frame, nullptr, false};
