// Each scene's frame as the sequencer runs it (frame step with the back buffer locked, then
// the end-of-frame step), at a fixed clock reading from the middle of the scene's run, on the
// generated data files. Meshes keep turning from frame to frame, as in the demo.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "platform/ptc/ptc.h"
#include "scene_harness.h"
#include "scenes/scene.h"

namespace {

struct SceneCase {
    const Scene *scene;
    float t; // seconds since the music started, well inside the scene's run
};

// Scene starts in a 60-frames-a-second run: 0, 30.7, 53.9, 77.0, 100.0, 146.1, 184.5, 207.5, 230.4.
const SceneCase kCases[] = {
    {&kScene1, 12.0f},  {&kScene2, 42.0f},  {&kScene3, 65.0f},  {&kScene4, 88.0f},  {&kScene5, 120.0f},
    {&kScene6, 165.0f}, {&kScene7, 196.0f}, {&kScene8, 219.0f}, {&kScene9, 242.0f},
};

void sceneFrame(benchmark::State &state)
{
    const SceneCase &c = kCases[state.range(0) - 1];
    // Setups scale and place their meshes in place: each run starts from the initial tables.
    resetMeshCatalogue();
    SceneHarness harness(std::string(TARVINOX_BUILD_DIR) + "/data");
    harness.setup(*c.scene);
    SceneContext &ctx = harness.context();
    constexpr float kDt = 1.0f / 60.0f;
    for (auto _ : state) {
        ctx.clock = SceneClock{c.t, kDt};
        ctx.screen = static_cast<Pixel32 *>(harness.backBuffer().lock());
        c.scene->frame(ctx);
        benchmark::DoNotOptimize(ctx.screen[kScreenPixels / 2]);
        harness.backBuffer().unlock();
        if (c.scene->endOfFrame) {
            ctx.screen = static_cast<Pixel32 *>(harness.backBuffer().lock());
            c.scene->endOfFrame(ctx);
            harness.backBuffer().unlock();
        }
        ctx.screen = nullptr;
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(sceneFrame)
    ->ArgName("scene")
    ->DenseRange(1, 9)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
