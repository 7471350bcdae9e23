// The scene sequencer: nine scenes, the transitions between them, the clock and the work buffers.
#pragma once

#include <functional>

#include "scenes/scene.h"

namespace ptc {
class Console;
class Surface;
class Timer;
}

struct SequencerResources {
    ptc::Console *console;
    ptc::Surface *backBuffer;
    ptc::Surface *images[29]; // 1..28
    ptc::Surface *blank;
    ptc::Timer *timer;
};

// Runs steps 1 to 25 of the sequence: the scenes, setups, work buffers and transitions,
// ending after the fade-out. The depth buffer is released on return.
void runSequence(const SequencerResources &resources);

// The step of the sequence now running, for progress reports: 0 during start-up, N while
// scene N, its setup or the transition after it runs, 10 after the fade-out.
int currentSceneNumber();

// Sees every scene-clock reading as it is taken (tests); an empty function removes it.
void setSceneClockObserver(std::function<void(const SceneClock &)> observer);
