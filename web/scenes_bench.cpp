// tarvinox-bench: a frame's cost in the browser, measured two ways, printed as JSON:
//  - fixed_ms: each scene's frame step and end-of-frame step at a fixed clock reading from the
//    middle of its run, on the generated data (the median of five runs of the mean); the same
//    measure and clock readings as the native tarvinox_scenes_bench;
//  - scene_ms: the whole demo played offline, every frame of the nine scenes and the
//    transitions with the soundtrack rendered; the mean time of a frame in each scene, the
//    same measure as the native tarvinox_demo_bench.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "platform/offline/offline.h"
#include "platform/ptc/ptc.h"
#include "scene_harness.h"
#include "scenes/scene.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The mean ms of one frame at a fixed clock: the median of five runs of 200 frames.
double fixedClockFrame(const SceneBenchCase &c, std::uint32_t &check)
{
    resetMeshCatalogue();
    SceneHarness harness("data");
    harness.setup(*c.scene);
    constexpr float kDt = 1.0f / 60.0f;
    auto frame = [&] { check ^= harness.step(*c.scene, c.t, kDt); };
    for (int i = 0; i < 20; ++i)
        frame();
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        constexpr int kFrames = 200;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            frame();
        runs.push_back(1000.0 * std::chrono::duration<double>(Clock::now() - start).count() / kFrames);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    std::uint32_t fixedCheck = 0;
    std::array<double, kSceneCount> fixedMs{};
    for (int i = 0; i < kSceneCount; ++i)
        fixedMs[std::size_t(i)] = fixedClockFrame(kSceneBenchCases[std::size_t(i)], fixedCheck);

    std::array<double, kSceneCount + 2> sceneWall{};
    std::array<std::int64_t, kSceneCount + 2> sceneFrames{};
    std::int64_t audioCheck = 0;
    Clock::time_point last{};
    std::atomic<int> playingScene{0};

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
        const int scene = playingScene.load(std::memory_order_relaxed);
        if (index > 0) {
            sceneWall[std::size_t(scene)] += std::chrono::duration<double>(now - last).count();
            ++sceneFrames[std::size_t(scene)];
        }
        last = now;
    };

    const Clock::time_point start = Clock::now();
    offline::Session session(options);
    DemoSettings settings;
    settings.watch.sceneNumber = &playingScene;
    const int status = runDemo(settings);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf(
        "{\"status\": %d, \"demo_s\": %.3f, \"wall_s\": %.3f, \"frames\": %lld, \"check\": %lld,\n \"scene_ms\": [",
        status, session.now(), wall, static_cast<long long>(session.presents()),
        static_cast<long long>(audioCheck + pixelCheck + fixedCheck));
    for (int scene = 1; scene <= kSceneCount; ++scene)
        std::printf("%s%.4f", scene > 1 ? ", " : "",
                    sceneFrames[std::size_t(scene)] > 0
                        ? 1000.0 * sceneWall[std::size_t(scene)] / double(sceneFrames[std::size_t(scene)])
                        : 0.0);
    std::printf("],\n \"fixed_ms\": [");
    for (int i = 0; i < kSceneCount; ++i)
        std::printf("%s%.4f", i > 0 ? ", " : "", fixedMs[std::size_t(i)]);
    std::printf("]}\n");
    return status;
}
