// The demo program's whole life: reads the command line, finds the data, plays.
#pragma once

#include "shell/sequencer.h"

// Runs the program with its arguments (argv[0] is the program's name): prints help or the
// version, or plays the demo with the settings the line gives, watched by `watch`. Returns the
// exit status: 0, 1 after a reported error, 2 for a bad command line.
int runProgram(int argc, char **argv, const SequenceWatch &watch);
