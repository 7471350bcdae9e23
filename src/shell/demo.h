// The demo from its entry point to its end: start-up, the scene sequence and the shutdown.
#pragma once

#include <cstdint>

#include "shell/settings.h"

// The music player's syncs: each stores 1 in its flag of the MarkerFlags given as the user
// word, and does nothing else.
void beatCallback(std::uint32_t handle, std::uint32_t data, void *markers);
void sceneEndCallback(std::uint32_t handle, std::uint32_t data, void *markers);

// Runs the whole demo with the viewer's settings; runDemo() reads data/ relative to the working
// directory, in a window of the largest size that fits, with sound.
// Returns 0 after a normal run, 1 after a reported error; a work buffer that cannot be
// allocated ends the process at once with exit code -1.
int runDemo(const DemoSettings &settings);
int runDemo();
