// Each scene's frame as the sequencer runs it (frame step with the back buffer locked, then
// the end-of-frame step), at a fixed clock reading from the middle of the scene's run, on the
// generated data files. Meshes keep turning from frame to frame, as in the demo.
//
// The plain box blur (fxref::boxBlur) is the yardstick: it runs here as a benchmark of its
// own, and every scene repetition times it again right after its frames, so the counter
// x_oracle (a scene frame's time over the plain box blur's, both from the same stretch of the
// run) does not move with the machine's speed. Both are timed in this thread's processor
// time, which other programs running at once disturb far less than the wall clock. The aim is
// at most 0.4 for every scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/pixel.h"
#include "fx/fx_reference.h"
#include "mesh/catalogue.h"
#include "platform/ptc/ptc.h"
#include "scene_harness.h"
#include "scenes/scene.h"
#include "span_set_choice.h"

namespace {

// Processor time of this thread, in seconds.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A picture like the demo's for the yardstick to blur: gradients with bright spots. The box
// blur's work does not depend on the pixel values.
std::vector<Pixel32> oraclePicture()
{
    std::vector<Pixel32> pixels(kScreenPixels);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            pixels[y * kScreenWidth + x] = pack((x * 255) / 319, (y * 255) / 239, (x + y) & 255);
    for (int k = 0; k < kScreenPixels; k += 97)
        pixels[k] = pack(255, 255, 255);
    return pixels;
}

// Seconds per call of the plain box blur: the median of seven batches of twenty calls.
double oracleSeconds()
{
    std::vector<Pixel32> screen = oraclePicture();
    std::array<double, 7> batches{};
    for (double &batch : batches) {
        const double start = threadSeconds();
        for (int i = 0; i < 20; ++i) {
            fxref::boxBlur(screen.data());
            benchmark::DoNotOptimize(screen.data());
            benchmark::ClobberMemory();
        }
        batch = (threadSeconds() - start) / 20.0;
    }
    std::nth_element(batches.begin(), batches.begin() + 3, batches.end());
    return batches[3];
}

void boxBlurOracle(benchmark::State &state)
{
    std::vector<Pixel32> screen = oraclePicture();
    for (auto _ : state) {
        fxref::boxBlur(screen.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(boxBlurOracle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void sceneFrame(benchmark::State &state)
{
    const SceneBenchCase &c = kSceneBenchCases[std::size_t(state.range(0) - 1)];
    // Setups scale and place their meshes in place: each run starts from the initial tables.
    resetMeshCatalogue();
    SceneHarness harness(std::string(TARVINOX_BUILD_DIR) + "/data");
    harness.setup(*c.scene);
    constexpr float kDt = 1.0f / 60.0f;
    state.SetLabel(bench_spans::chooseSpanSet());
    const double start = threadSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(harness.step(*c.scene, c.t, kDt));
        benchmark::ClobberMemory();
    }
    const double frameSeconds = (threadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["x_oracle"] = frameSeconds / oracleSeconds();
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(sceneFrame)
    ->ArgName("scene")
    ->DenseRange(1, kSceneCount)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
