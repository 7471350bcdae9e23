// The capture program's command line: what to write, where, at which rate and size, which range.
#pragma once

#include <string>

#include "framing.h"
#include "shell/arguments.h"

namespace capture {

enum class OutputKind { Mp4, Mkv, Png, Wav };

struct Settings {
    std::string output; // a file (.mp4, .mkv, .wav) or, for PNG frames, a folder; "-": standard output
    OutputKind kind = OutputKind::Mp4;
    int fps = 60;                 // video frames per second; also the virtual clock's rate
    int scale = 3;                // whole-number nearest-neighbour upscale of the 320x240 frames
    Framing framing;              // the frame written: --scale's multiple, or --size's with bars
    double from = 0.0;            // seconds on the video timeline, inclusive
    double to = -1.0;             // seconds on the video timeline, exclusive; negative: the end
    double keyAt = -1.0;          // seconds: a key press at the first frame from then on; negative: none
    std::string dataDir = "data"; // the folder holding the data files, or data/
    bool progress = false;        // draw the progress bar even when stderr is not a terminal
    bool help = false;
};

// A bad command line; what() is a one-line message without the program's name.
using UsageError = ::UsageError;

// Reads the arguments after the program name. Throws UsageError.
Settings parseArguments(int argc, const char *const *argv);

// The --help text.
std::string usageText();

} // namespace capture
