// The demo from its entry point to its end: start-up, the scene sequence and the shutdown.
#pragma once

#include "scenes/scene.h"
#include "shell/settings.h"

// The two marker flags, set by the music callbacks from the player's thread.
extern OneByteFlag beatFlag;
extern OneByteFlag sceneEndFlag;

void beatCallback(std::uint32_t handle, std::uint32_t data);
void sceneEndCallback(std::uint32_t handle, std::uint32_t data);

// Runs the whole demo with the viewer's settings; runDemo() reads data/ relative to the working
// directory, in a window of the largest size that fits, with sound.
// Returns 0 after a normal run, 1 after a reported error; a work buffer that cannot be
// allocated ends the process at once with exit code -1.
int runDemo(const DemoSettings &settings);
int runDemo();
