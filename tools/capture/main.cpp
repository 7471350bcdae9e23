// tarvinox-capture: plays the demo offline and writes it to a video file, PNG frames or a WAV.
#include <cstdio>

#include "capture.h"

int main(int argc, char **argv)
{
    capture::Settings settings;
    try {
        settings = capture::parseArguments(argc - 1, argv + 1);
    } catch (const capture::UsageError &e) {
        std::fprintf(stderr, "tarvinox-capture: %s\n", e.what());
        return 2;
    }
    if (settings.help)
        return writeAnswer("tarvinox-capture", capture::usageText());
    return capture::runCapture(settings);
}
