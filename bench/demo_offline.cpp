// The whole demo run offline, from start-up to shutdown: every frame of the nine scenes and
// the transitions, with the soundtrack rendered, no encoding. Reports the run's speed as a
// multiple of real time (x_realtime by the wall clock, x_realtime_cpu by the processor time
// the run took; the aim is 45 or more) and the mean wall time of a frame in each scene.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/offline/offline.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "span_set_choice.h"

namespace {

void wholeDemo(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    state.SetLabel(bench_spans::chooseSpanSet());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(TARVINOX_BUILD_DIR);

    double virtualSeconds = 0.0, wallSeconds = 0.0, processorSeconds = 0.0;
    std::int64_t frames = 0;
    std::array<double, 11> sceneWall{};
    std::array<std::int64_t, 11> sceneFrames{};
    for (auto _ : state) {
        std::int64_t audioCheck = 0;
        Clock::time_point last{};
        std::atomic<int> playingScene{0};
        offline::Options options;
        options.recordEvents = false;
        options.onAudio = [&](const std::int16_t *samples, std::size_t count) {
            audioCheck += samples[0] + samples[2 * count - 1];
        };
        // Each present closes the frame that began at the present before it.
        options.onPresent = [&](const std::uint32_t *pixels, int, int, std::int64_t index, double) {
            benchmark::DoNotOptimize(pixels[0]);
            const Clock::time_point now = Clock::now();
            const int scene = playingScene.load(std::memory_order_relaxed);
            if (index > 0) {
                sceneWall[std::size_t(scene)] += std::chrono::duration<double>(now - last).count();
                ++sceneFrames[std::size_t(scene)];
            }
            last = now;
        };
        const Clock::time_point start = Clock::now();
        const std::clock_t processorStart = std::clock();
        offline::Session session(options);
        DemoSettings settings;
        settings.watch.sceneNumber = &playingScene;
        if (runDemo(settings) != 0)
            state.SkipWithError("the demo stopped with an error");
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        processorSeconds += static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
        virtualSeconds += session.now();
        frames += session.presents();
        benchmark::DoNotOptimize(audioCheck);
    }
    std::filesystem::current_path(previous);

    state.counters["x_realtime"] = virtualSeconds / wallSeconds;
    // The same in the program's processor time: what the run would reach with the machine to
    // itself (the demo renders in one thread), steadier when other programs are busy.
    state.counters["x_realtime_cpu"] = virtualSeconds / processorSeconds;
    state.counters["demo_s"] = virtualSeconds / double(state.iterations());
    state.counters["frames"] = double(frames) / double(state.iterations());
    for (int scene = 1; scene <= 9; ++scene)
        if (sceneFrames[std::size_t(scene)] > 0)
            state.counters["s" + std::to_string(scene) + "_ms"] =
                1000.0 * sceneWall[std::size_t(scene)] / double(sceneFrames[std::size_t(scene)]);
}

// One run of about four minutes of demo is plenty to measure.
BENCHMARK(wholeDemo)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
