// The hot pixel effects, each fast version beside its plain reference in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/config.h"
#include "fx/fx.h"
#include "fx/fx_reference.h"

namespace {

// A picture like the demo's: smooth gradients with bright spots.
std::vector<Pixel32> picture()
{
    std::vector<Pixel32> pixels(kScreenPixels);
    std::mt19937 random(1);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            pixels[y * kScreenWidth + x] = pack((x * 255) / 319, (y * 255) / 239, (x + y) & 255);
    for (int k = 0; k < 500; ++k)
        pixels[random() % kScreenPixels] = pack(255, 255, 255);
    return pixels;
}

// Each iteration filters the result of the one before, as the transitions do. The filters'
// work does not depend on the pixel values (no data-dependent branches, constant divisors),
// so a picture that fades or smooths out over the run costs the same per call.
template <typename Filter>
void runFilter(benchmark::State &state, Filter filter)
{
    std::vector<Pixel32> screen = picture();
    for (auto _ : state) {
        filter(screen.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_ScaleBrightness_Reference(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { fxref::scaleBrightness(p, 0.9f); });
}
void BM_ScaleBrightness_Fast(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { scaleBrightness(p, 0.9f); });
}
void BM_BoxBlur_Reference(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { fxref::boxBlur(p); });
}
void BM_BoxBlur_Fast(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { boxBlur(p); });
}
// Factor 0.95 (the transition) and 0.85 (scene 1, off-centre).
void BM_ZoomBlur_Reference(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { fxref::zoomBlur(p, 0, 0, 0.95f); });
}
void BM_ZoomBlur_Fast(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { zoomBlur(p, 0, 0, 0.95f); });
}
void BM_ZoomBlurOffCentre_Reference(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { fxref::zoomBlur(p, 40, -8, 0.85f); });
}
void BM_ZoomBlurOffCentre_Fast(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { zoomBlur(p, 40, -8, 0.85f); });
}
void BM_ShiftZoomBlur_Reference(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { fxref::shiftZoomBlur(p, 0, 0, 3); });
}
void BM_ShiftZoomBlur_Fast(benchmark::State &s)
{
    runFilter(s, [](Pixel32 *p) { shiftZoomBlur(p, 0, 0, 3); });
}

// The logo blits of the scenes: a 246 x 133 image and the 47 x 240 strip.
template <typename Blit>
void runBlit(benchmark::State &state, Blit blit, int width, int height, int x, int y)
{
    std::vector<Pixel32> screen = picture();
    std::vector<Pixel32> image(width * height);
    for (int i = 0; i < width * height; ++i)
        image[i] = pack(i & 63, (i >> 3) & 63, 20);
    for (auto _ : state) {
        blit(image.data(), std::int16_t(width), std::int16_t(height), std::int16_t(x), std::int16_t(y), screen.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_BlitAdd_Reference(benchmark::State &s) { runBlit(s, fxref::blitAdd, 246, 133, 74, 107); }
void BM_BlitAdd_Fast(benchmark::State &s) { runBlit(s, blitAdd, 246, 133, 74, 107); }
void BM_BlitAddStrip_Reference(benchmark::State &s) { runBlit(s, fxref::blitAdd, 47, 240, 1, 1); }
void BM_BlitAddStrip_Fast(benchmark::State &s) { runBlit(s, blitAdd, 47, 240, 1, 1); }

// One frame of the water scene: a step and a render, fields alternating, a drop each frame.
template <typename StepFn, typename RenderFn>
void runWater(benchmark::State &state, StepFn step, RenderFn render)
{
    std::vector<std::int16_t> a(kWaterEntries), b(kWaterEntries);
    std::vector<Pixel32> source(256 * 256), texture(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        source[i] = pack(i & 255, (i >> 8) & 255, (i >> 4) & 255);
    clearWaterBuffers(a.data(), b.data());
    // Warm up to a surface full of ripples.
    bool phase = false;
    auto frame = [&](int n) {
        std::int16_t *current = phase ? b.data() : a.data();
        std::int16_t *previous = phase ? a.data() : b.data();
        step(current, previous);
        render(previous, texture.data(), source.data());
        phase = !phase;
        const int x = int(64 * std::sin(0.02 * n) + 127), y = int(64 * std::sin(0.03 * n) + 127);
        a[y * 256 + x] = b[y * 256 + x] = 512;
    };
    for (int n = 0; n < 200; ++n)
        frame(n);
    int n = 200;
    for (auto _ : state) {
        frame(n++);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void BM_WaterStepRender_Reference(benchmark::State &s) { runWater(s, fxref::waterStep, fxref::waterRender); }
void BM_WaterStepRender_Fast(benchmark::State &s) { runWater(s, waterStep, waterRender); }

} // namespace

BENCHMARK(BM_ScaleBrightness_Reference);
BENCHMARK(BM_ScaleBrightness_Fast);
BENCHMARK(BM_BoxBlur_Reference);
BENCHMARK(BM_BoxBlur_Fast);
BENCHMARK(BM_ZoomBlur_Reference);
BENCHMARK(BM_ZoomBlur_Fast);
BENCHMARK(BM_ZoomBlurOffCentre_Reference);
BENCHMARK(BM_ZoomBlurOffCentre_Fast);
BENCHMARK(BM_ShiftZoomBlur_Reference);
BENCHMARK(BM_ShiftZoomBlur_Fast);
BENCHMARK(BM_BlitAdd_Reference);
BENCHMARK(BM_BlitAdd_Fast);
BENCHMARK(BM_BlitAddStrip_Reference);
BENCHMARK(BM_BlitAddStrip_Fast);
BENCHMARK(BM_WaterStepRender_Reference);
BENCHMARK(BM_WaterStepRender_Fast);
