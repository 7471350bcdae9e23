// The scene sequencer: runs the sequence (scenes/sequence.h), its scenes and transitions, with
// the clock and the work buffers.
#pragma once

#include <array>
#include <atomic>
#include <functional>

#include "common/image_table.h"
#include "scenes/scene.h"
#include "shell/workbuffers.h"

namespace ptc {
class Console;
class Surface;
class Timer;
} // namespace ptc

// Watches one run from outside (the capture tool's progress, the benchmarks, the tests); every
// part may be left empty.
struct SequenceWatch {
    // The step of the sequence now running: 0 during start-up, N while scene N, its setup or
    // the transition after it runs, kSceneCount + 1 after the fade-out. Written by the demo's
    // thread, read from anywhere.
    std::atomic<int> *sceneNumber = nullptr;
    // Sees every scene-clock reading as it is taken.
    std::function<void(const SceneClock &)> onClock;
    // Called with the scene's number (1 to kSceneCount) just before its setup runs, or where it would run
    // when the scene has none: after an end flag cleared before the setup, before one cleared
    // after it. A marker raised here comes during the setup.
    std::function<void(int)> beforeSetup;
    // Replaces the work buffers' allocation and release (a test makes one fail).
    WorkBufferHooks workBuffers;
};

// What start-up hands the sequencer. The sequencer locks the surfaces it hands a scene and
// unlocks them after; scenes see plain views only.
struct SequencerResources {
    ptc::Console *console;
    ptc::Surface *backBuffer;
    std::array<ptc::Surface *, kImageCount + 1> images; // by slot; images[kBlankSurface] is the blank surface
    ptc::Timer *timer;
    MarkerFlags *markers; // set by the music player's syncs
    const SequenceWatch *watch = nullptr;
};

// Runs the sequence (kSequence): the scenes, setups, work buffers and transitions, ending
// after the fade-out. Each run starts from the initial mesh tables and from rand()'s
// initial state (srand(1), as if never seeded). The depth buffer is released on return.
void runSequence(const SequencerResources &resources);

// Turns timer readings into scene clock readings: t is the reading rounded to a 32-bit float,
// dt the reading minus the previous t, formed from the unrounded reading, then rounded. The
// previous t starts at 0 and carries over from scene to scene.
class SceneClockReader {
public:
    SceneClock next(double reading);

private:
    float previousT_ = 0.0f;
};
