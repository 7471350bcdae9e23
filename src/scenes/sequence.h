// The demo's sequence, written once: image 1 as the title card, then the nine scenes in the
// order they play, each with the work buffers it needs and the transition that follows it.
// The sequencer runs this table; the capture tool, the tests and the benchmarks read it.
#pragma once

#include <array>

#include "common/config.h"
#include "scenes/scene.h"

// Image 1 stays on the screen this long before the music starts, the loading included.
constexpr double kTitleCardSeconds = 7.0;

// What follows a scene. Each transition frame filters what the previous frame left: a box
// blur and a darkening to 90 %, a zoom blur of 95 %, or a darkening to 95 % (the fade-out).
enum class Transition { none, blurAndDarken, zoom, fadeOut };

// The frames a transition runs.
constexpr int transitionFrames(Transition transition)
{
    switch (transition) {
    case Transition::none:
        return 0;
    case Transition::blurAndDarken:
    case Transition::zoom:
        return 10;
    case Transition::fadeOut:
        return 30;
    }
    return 0;
}

// A step of the sequence. Its scene is a reference, so a table with a row missing does not
// compile.
struct SequenceStep {
    const Scene &scene;
    Transition after = Transition::none;
    // The depth buffer: allocated before the first scene that needs it, released after the
    // last step's transition.
    bool depth = false;
    // The two water fields: allocated fresh right before the scene's setup, released when it
    // ends, before its transition.
    bool water = false;
};

// Scene N is step N - 1.
inline constexpr std::array<SequenceStep, kSceneCount> kSequence = {{
    {.scene = kScene1},
    {.scene = kScene2, .after = Transition::blurAndDarken, .depth = true},
    {.scene = kScene3, .after = Transition::zoom, .depth = true},
    {.scene = kScene4, .after = Transition::zoom, .depth = true},
    {.scene = kScene5, .after = Transition::blurAndDarken, .depth = true},
    {.scene = kScene6, .after = Transition::blurAndDarken, .depth = true, .water = true},
    {.scene = kScene7, .after = Transition::zoom, .depth = true},
    {.scene = kScene8, .depth = true}, // no transition follows
    {.scene = kScene9, .after = Transition::fadeOut, .depth = true},
}};
