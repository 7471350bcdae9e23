// The browser program: the demo as the page starts it, and what the page may ask the running
// demo.
#include <emscripten.h>

#include <atomic>

#include "shell/program.h"

namespace {

// 0 during start-up, 1 to 9 while that scene, its setup or the transition after it runs, 10
// after the fade-out.
std::atomic<int> playingScene{0};

} // namespace

int main(int argc, char **argv)
{
    SequenceWatch watch;
    watch.sceneNumber = &playingScene;
    return runProgram(argc, argv, watch);
}

extern "C" EMSCRIPTEN_KEEPALIVE int tarvinox_scene() { return playingScene.load(std::memory_order_relaxed); }
