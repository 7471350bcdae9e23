// The viewer's choices for one run of the demo: where its data is, how the window shows the
// picture, whether sound plays. None of them changes what is drawn.
#pragma once

#include <string>
#include <vector>

#include "shell/sequencer.h"

struct DemoSettings {
    // The folder holding the data files (common/data_files.h), as the files are opened.
    std::string dataFolder = "data";
    // The folders the data was looked for in, in order; named when an image cannot be loaded.
    // Empty when the folder was not searched for.
    std::vector<std::string> searchedFolders;
    bool dataFolderGiven = false; // the folder was given (--data), not searched for
    bool fullscreen = false;      // desktop fullscreen, whole-multiple scaling with black borders, no cursor
    int scale = 0;                // the window at this whole multiple of 320x240; 0: the largest that fits
    bool silent = false;          // no sound device: the silent output still drives the markers
    // The name that begins each line the demo writes on standard error.
    std::string programName = "tarvinox";
    // Whether a soundtrack that did not load is told on standard error (the capture tells it
    // in its own words).
    bool tellMissingSoundtrack = true;
    // Who watches the run from outside (progress reports, benchmarks, tests): nothing it holds
    // changes what is drawn either.
    SequenceWatch watch;
};
