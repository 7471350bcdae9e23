// tarvinox-framehash: plays the whole demo offline and prints one hash per presented frame,
// then one line for the rendered soundtrack. Two builds that print the same lines drew the
// same pictures and played the same sound; `diff` of two listings names the first frame
// that differs.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/offline/offline.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

namespace {

// 64-bit FNV-1a over bytes; plenty to tell two frames apart.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void add(const void *data, std::size_t bytes)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};

int usage(std::FILE *to)
{
    std::fputs("usage: tarvinox-framehash [--no-audio] [FOLDER]\n"
               "Plays the demo offline from FOLDER (a folder holding data/, default: the working\n"
               "folder) and prints, for every presented frame, its index, the scene number, the\n"
               "virtual time and a hash of its pixels; then a hash of the whole soundtrack.\n",
               to);
    return to == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything opens a file: a closed descriptor 2 must not become, say, the display's socket.
    platform::openStandardDescriptors();
    bool audio = true;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        if (std::strcmp(argv[i], "--no-audio") == 0)
            audio = false;
        else if (argv[i][0] == '-' || !folder.empty())
            return usage(stderr);
        else
            folder = argv[i];
    }
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        if (error) {
            std::fprintf(stderr, "tarvinox-framehash: cannot enter %s: %s\n", folder.c_str(), error.message().c_str());
            return 1;
        }
    }

    Fnv sound;
    std::uint64_t soundFrames = 0;
    offline::Options options;
    options.recordEvents = false;
    if (audio)
        options.onAudio = [&](const std::int16_t *samples, std::size_t frames) {
            sound.add(samples, frames * 2 * sizeof(std::int16_t));
            soundFrames += frames;
        };
    std::atomic<int> scene{0};
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t index, double time) {
        Fnv frame;
        frame.add(pixels, std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t));
        std::printf("%lld %d %.6f %016llx\n", static_cast<long long>(index), scene.load(), time,
                    static_cast<unsigned long long>(frame.h));
    };
    offline::Session session(options);
    DemoSettings settings;
    settings.programName = "tarvinox-framehash";
    settings.watch.sceneNumber = &scene;
    const int status = runDemo(settings);
    std::printf("audio %llu %016llx\n", static_cast<unsigned long long>(soundFrames),
                static_cast<unsigned long long>(sound.h));
    std::printf("exit %d\n", status);
    return status;
}
