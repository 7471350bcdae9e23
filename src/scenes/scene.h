// What the sequencer offers a scene, and the table entry each scene provides.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "common/pixel.h"

namespace ptc {
class Surface;
class Timer;
}

// One clock reading of a scene frame: t in seconds since the music started and dt since the
// previous reading's t, both 32-bit floats.
struct SceneClock {
    float t;
    float dt;
};

using OneByteFlag = std::atomic<std::uint8_t>;

struct SceneContext {
    Pixel32 *screen = nullptr;               // the locked back buffer, during a frame step only
    ptc::Surface *backBuffer = nullptr;      // for the end-of-frame background copy
    std::array<ptc::Surface *, 29> images{}; // images[1] .. images[28]; images[0] unused
    ptc::Surface *blank = nullptr;           // the blank 256x256 surface
    ptc::Timer *timer = nullptr;             // setups that read the timer for their own use
    std::int16_t *depth = nullptr;           // the DepthBuffer, scenes 2 to 9
    std::int16_t *water[2] = {nullptr, nullptr}; // scene 6's two WaterFields
    // Scene 6's setup calls this at its point: it allocates the two water fields into water[]
    // (a failed allocation ends the program at once).
    std::function<void()> allocateWater;
    // The frame's one clock reading; call it exactly once per frame step.
    std::function<SceneClock()> readClock;
    OneByteFlag *beatFlag = nullptr;
    OneByteFlag *sceneEndFlag = nullptr;
};

struct Scene {
    const char *name;
    void (*setup)(SceneContext &);      // null when the scene has none
    void (*frame)(SceneContext &);      // runs with the back buffer locked
    void (*endOfFrame)(SceneContext &); // runs after the present; null when the scene has none
    bool clockBeforeLock;               // scene 8 reads its clock before the back buffer is locked
};

// The nine scenes, in the order the sequencer runs them.
extern const Scene kScene1, kScene2, kScene3, kScene4, kScene5, kScene6, kScene7, kScene8, kScene9;
