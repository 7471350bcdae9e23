// The demo's command line: --help, --version, --fullscreen, --scale N, --data DIR, --silent.
#pragma once

#include <string>

#include "shell/arguments.h"

enum class CommandAction { Play, Help, Version };

struct CommandLine {
    CommandAction action = CommandAction::Play;
    bool fullscreen = false;
    int scale = 0; // 0: not given
    bool silent = false;
    std::string dataFolder; // empty: not given, the data is searched for
};

constexpr int kLargestScale = 16;

// Reads the arguments after the program name. Options may come in any order; a value follows
// its option as the next argument or after '=' (--scale=3). Throws UsageError on an unknown
// option, a missing or bad value, a stray argument, or --scale with --fullscreen.
CommandLine parseCommandLine(int argc, const char *const *argv);

// The --help text: usage, controls, where the data is looked for.
std::string usageText();

// The --version text: the version, the copyright and the licence, a line each.
std::string versionText();
