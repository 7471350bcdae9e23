// What the page may ask the running demo: the scene number (0 during start-up, 1 to 9 while
// that scene, its setup or the transition after it runs, 10 after the fade-out).
#include <emscripten.h>

#include "shell/sequencer.h"

extern "C" EMSCRIPTEN_KEEPALIVE int tarvinox_scene()
{
    return currentSceneNumber();
}
