// tarvinox-capture: plays the demo offline and writes it to a video file, PNG frames or a WAV.
#include <cstdio>

#include "capture.h"
#include "platform/files.h"

int main(int argc, char **argv)
{
    // Before anything opens a file: a closed descriptor 2 must not become, say, the display's socket.
    platform::openStandardDescriptors();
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
