// Speed of the span sets on their own: one span of each fill kind, drawn by the plain set and
// by each faster set, at lengths of a small, a middling and a screen-wide triangle row.
#include <cstdint>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/config.h"
#include "render3d/spans_avx2_local.h"
#include "render3d/spans_avx512_local.h"
#include "render3d/spans_local.h"
#include "render3d/spans_scalar_local.h"
#include "render3d/spans_sse2_local.h"
#include "render3d/x86_local.h"

namespace {

using namespace render3d_detail;

// One row, its depth entries equal to the span's depths at every third stretch of 16
// pixels, so the depth tests pass in whole blocks, fail in whole blocks and mix.
struct SpanRow {
    std::vector<Depth8> depth = std::vector<Depth8>(kScreenWidth);
    std::vector<Pixel32> screen = std::vector<Pixel32>(kScreenWidth, 0x00102030u);
    std::vector<Pixel32> texture = std::vector<Pixel32>(kTextureSize * kTextureSize);
    static constexpr int kStart = 5;
    static constexpr Depth8 kZ = 800, kZStep = 3;

    SpanRow()
    {
        for (int k = 0; k < kScreenWidth; ++k) {
            const auto spanDepth = static_cast<Depth8>(kZ + kZStep * (k - kStart + 1));
            depth[k] = (k / 16) % 3 == 2 ? static_cast<Depth8>(spanDepth - 1) : spanDepth;
        }
        for (std::size_t i = 0; i < texture.size(); ++i)
            texture[i] = static_cast<Pixel32>((i * 2654435761u) & 0x00FFFFFFu);
    }
};

// False (and the benchmark marked as skipped) when the processor cannot run the span set.
template <class SpanSet>
bool canRun(benchmark::State &state)
{
#if TARVINOX_X86
    if (std::is_same_v<SpanSet, Avx2Spans> && !processorHasAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return false;
    }
    if (std::is_same_v<SpanSet, Avx512Spans> && !processorHasAvx512()) {
        state.SkipWithError("this processor has no AVX-512");
        return false;
    }
#endif
    (void)state;
    return true;
}

template <class SpanSet>
void BM_DepthSpan(benchmark::State &state)
{
    if (!canRun<SpanSet>(state))
        return;
    const int count = static_cast<int>(state.range(0));
    SpanRow row;
    const std::vector<Depth8> start = row.depth;
    for (auto _ : state) {
        // Lowered again each time so that every entry is stored.
        SpanSet::depth({row.depth.data(), SpanRow::kStart, count, static_cast<Depth8>(SpanRow::kZ + 2), SpanRow::kZStep});
        benchmark::DoNotOptimize(row.depth.data());
        benchmark::ClobberMemory();
        row.depth = start;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <class SpanSet, TexelOp kOp>
void BM_TexturedSpan(benchmark::State &state)
{
    if (!canRun<SpanSet>(state))
        return;
    const int count = static_cast<int>(state.range(0));
    SpanRow row;
    // u runs across the texture, v down a quarter of it.
    const auto uStep = static_cast<Texel64>(16000 / count), vStep = static_cast<Texel64>(4000 / count);
    const TexturedSpan span{row.depth.data(), row.screen.data(), SpanRow::kStart, count, SpanRow::kZ, SpanRow::kZStep,
                            100, 200, uStep, vStep, row.texture.data()};
    const bool isShort = shortOnTexture(span);
    for (auto _ : state) {
        drawTexturedSpan<SpanSet, kOp>(span, isShort); // as the fills draw it
        benchmark::DoNotOptimize(row.screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

#define SPAN_BENCHMARKS(Set)                                                                                      \
    BENCHMARK(BM_DepthSpan<Set>)->Arg(8)->Arg(40)->Arg(300);                                                      \
    BENCHMARK(BM_TexturedSpan<Set, TexelOp::Copy>)->Arg(8)->Arg(40)->Arg(300);                                    \
    BENCHMARK(BM_TexturedSpan<Set, TexelOp::Add>)->Arg(8)->Arg(40)->Arg(300);

SPAN_BENCHMARKS(ScalarSpans)
#if TARVINOX_X86
SPAN_BENCHMARKS(Sse2Spans)
SPAN_BENCHMARKS(Avx2Spans)
SPAN_BENCHMARKS(Avx512Spans)
#endif

} // namespace
