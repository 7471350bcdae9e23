// The demo's command line: options parsed into a plain record, and the texts of --help and
// --version.
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>

#include "common/data_files.h"
#include "platform/system.h"

#ifndef TARVINOX_VERSION
#error "TARVINOX_VERSION is set by the build"
#endif

namespace {

// strtol alone is too lenient here: it skips leading blanks and takes a sign, so " 3" and "+3"
// would pass. The digit test refuses those and an empty text, and the range test then refuses 0
// and 17. Leading zeros are accepted: "007" gives 7.
int parseScale(const std::string &text)
{
    char *end = nullptr;
    // strtol sets errno when the number overflows but does not clear it on success, so a value
    // left by an earlier call would make a good number look bad.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digitsOnly || *end != '\0' || errno != 0 || value < 1 || value > kLargestScale)
        throw UsageError("--scale expects a whole number from 1 to " + std::to_string(kLargestScale) + ", not '" +
                         text + "'");
    return int(value);
}

} // namespace

// The loop only records help and version; the action is chosen after the last argument. So --help
// wins over --version in either order, and a repeated --scale or --data keeps its last value.
CommandLine parseCommandLine(int argc, const char *const *argv)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string &arg = args.arg();
        const std::string &name = args.name();

        // "/?" is how Windows programs are asked for help.
        if (name == "-h" || name == "--help" || arg == "/?") {
            args.noValue();
            help = true;
        } else if (name == "--version") {
            args.noValue();
            version = true;
        } else if (name == "--fullscreen") {
            args.noValue();
            line.fullscreen = true;
        } else if (name == "--silent") {
            args.noValue();
            line.silent = true;
        } else if (name == "--scale") {
            // parseScale() never returns 0, so 0 in the record can go on meaning that no scale was
            // given.
            line.scale = parseScale(args.value());
        } else if (name == "--data") {
            line.dataFolder = args.value();
            // An empty folder in the record means that the option was absent, so an empty value
            // has to be refused here, or it would start the search instead.
            if (line.dataFolder.empty())
                throw UsageError("--data needs a folder");
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option '" + arg + "' (see tarvinox --help)");
        } else {
            throw UsageError("unexpected argument '" + arg + "' (see tarvinox --help)");
        }
    }
    // A bad option is an error even beside --help: it was thrown above.
    if (help)
        line.action = CommandAction::Help;
    else if (version)
        line.action = CommandAction::Version;
    else if (line.fullscreen && line.scale != 0)
        throw UsageError("--scale sets a window's size; it cannot be used with --fullscreen");
    // The clash of --scale with --fullscreen is tested only for a run that plays: --help
    // --fullscreen --scale 2 still gives the help.
    return line;
}

std::string usageText()
{
    const os::HelpWords &words = os::helpWords();
    const std::string files = dataFileName(1) + " ... " + dataFileName(kDataFileCount);
    // The raw literals are printed as they stand, line breaks and indentation included, and break
    // off where the system's words or a file name go in. The range 1 to 16 is written out in the
    // text, so it must change together with kLargestScale.
    return std::string(R"(Usage: tarvinox [options]

Plays the Tarvinox demo: a seven-second title card, then nine scenes to its
soundtrack (about four and a half minutes in all), and ends by itself after the
last scene.

Controls:
  any key, closing the window or )") +
           words.endings + R"( ends the demo

Options:
  --fullscreen   fill the desktop: the picture scaled by the largest whole
                 multiple, black borders, no mouse pointer
  --scale N      open the window at N times 320x240, N from 1 to 16, at most
                 the largest multiple that fits on the desktop (the default)
  --data DIR     read the data files ()" +
           files + R"() from DIR, or
                 from )" +
           words.dataFolder + R"( when DIR is the folder that holds it
  --silent       play without a sound device; the soundtrack still drives the
                 scenes
  --version      print the version and exit
  )" + words.helpOption +
           R"( print this text and exit

Data:
  Without --data, the first of these folders that holds )" +
           dataFileName(1) + R"( is used:
)" + words.search +
           R"(
An unknown option or a bad value prints one line and exits with status 2.
)";
}

std::string versionText()
{
    // As GNU programs say it: the version, the copyright, one line naming the licence.
    return std::string("tarvinox ") + TARVINOX_VERSION +
           "\n"
           "Copyright (c) 2026 The Tarvinox developers\n"
           "License MIT: the MIT License <https://opensource.org/license/mit>\n";
}
