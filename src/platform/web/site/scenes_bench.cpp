// tarvinox-bench: the whole demo played offline in the browser (or under node), every frame of
// the nine scenes and the transitions with the soundtrack rendered, no output; prints the mean
// time of a frame in each scene as JSON. The same measure as the native tarvinox_demo_bench.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "mesh/catalogue.h"
#include "platform/offline/offline.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

int main()
{
    using Clock = std::chrono::steady_clock;
    std::array<double, 11> sceneWall{};
    std::array<std::int64_t, 11> sceneFrames{};
    std::int64_t audioCheck = 0;
    Clock::time_point last{};

    offline::Options options;
    options.recordEvents = false;
    options.onAudio = [&](const std::int16_t *samples, std::size_t count) {
        audioCheck += samples[0] + samples[2 * count - 1];
    };
    // Each present closes the frame that began at the present before it.
    std::uint32_t pixelCheck = 0;
    options.onPresent = [&](const std::uint32_t *pixels, int, int, std::int64_t index, double) {
        pixelCheck ^= pixels[0];
        const Clock::time_point now = Clock::now();
        const int scene = currentSceneNumber();
        if (index > 0) {
            sceneWall[std::size_t(scene)] += std::chrono::duration<double>(now - last).count();
            ++sceneFrames[std::size_t(scene)];
        }
        last = now;
    };

    resetMeshCatalogue();
    const Clock::time_point start = Clock::now();
    offline::Session session(options);
    const int status = runDemo();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("{\"status\": %d, \"demo_s\": %.3f, \"wall_s\": %.3f, \"frames\": %lld, \"check\": %lld,\n \"scene_ms\": [",
                status, session.now(), wall, static_cast<long long>(session.presents()),
                static_cast<long long>(audioCheck + pixelCheck));
    for (int scene = 1; scene <= 9; ++scene)
        std::printf("%s%.4f", scene > 1 ? ", " : "",
                    sceneFrames[std::size_t(scene)] > 0
                        ? 1000.0 * sceneWall[std::size_t(scene)] / double(sceneFrames[std::size_t(scene)])
                        : 0.0);
    std::printf("]}\n");
    return status;
}
