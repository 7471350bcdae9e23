// Speed of the span sets on their own: one span of each fill kind, drawn by the plain set and
// by each vector set (through a pointer, as a routine of its own), at lengths of a small, a middling and a screen-wide triangle row.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/config.h"
#include "render3d/fills_simd_local.h"
#include "render3d/spans_local.h"
#include "render3d/spans_scalar_local.h"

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

void depthSpan(benchmark::State &state, const SpanRoutines *set)
{
    const int count = static_cast<int>(state.range(0));
    SpanRow row;
    const std::vector<Depth8> start = row.depth;
    for (auto _ : state) {
        // Lowered again each time so that every entry is stored.
        set->depth({row.depth.data(), SpanRow::kStart, count, static_cast<Depth8>(SpanRow::kZ + 2), SpanRow::kZStep});
        benchmark::DoNotOptimize(row.depth.data());
        benchmark::ClobberMemory();
        row.depth = start;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void texturedSpan(benchmark::State &state, const SpanRoutines *set, TexelOp op)
{
    const int count = static_cast<int>(state.range(0));
    SpanRow row;
    // u runs across the texture, v down a quarter of it.
    const auto uStep = static_cast<Texel64>(16000 / count), vStep = static_cast<Texel64>(4000 / count);
    const TexturedSpan span{row.depth.data(),
                            row.screen.data(),
                            SpanRow::kStart,
                            count,
                            SpanRow::kZ,
                            SpanRow::kZStep,
                            100,
                            200,
                            uStep,
                            vStep,
                            row.texture.data()};
    // As the fills draw it: the short path where the span is short and on the texture.
    const bool add = op == TexelOp::Add;
    const auto draw = shortOnTexture(span) ? (add ? set->shortTexturedAdd : set->shortTextured)
                                           : (add ? set->texturedAdd : set->textured);
    for (auto _ : state) {
        draw(span);
        benchmark::DoNotOptimize(row.screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The plain set, called the same way as the vector ones (through a pointer).
bool plainDepth(const DepthSpan &span) { return ScalarSpans::depth(span); }
bool plainBehind(const DepthBox &box) { return ScalarSpans::behind(box); }
bool plainTextured(const TexturedSpan &span) { return ScalarSpans::textured(span); }
bool plainTexturedAdd(const TexturedSpan &span) { return ScalarSpans::texturedAdd(span); }
constexpr SpanRoutines kPlain = {plainDepth,       plainBehind,   plainTextured,
                                 plainTexturedAdd, plainTextured, plainTexturedAdd};

// Each span set this build and processor run: plain, then each Highway target.
const bool kRegistered = [] {
    std::vector<std::pair<std::string, const SpanRoutines *>> sets{{"plain", &kPlain}};
    for (const SimdTarget &target : simdTargets())
        sets.emplace_back(simdTargetName(target.target), target.spans);
    for (const auto &[name, set] : sets) {
        benchmark::RegisterBenchmark(("BM_DepthSpan/" + name).c_str(), depthSpan, set)->Arg(8)->Arg(40)->Arg(300);
        benchmark::RegisterBenchmark(("BM_TexturedSpan/" + name).c_str(), texturedSpan, set, TexelOp::Copy)
            ->Arg(8)
            ->Arg(40)
            ->Arg(300);
        benchmark::RegisterBenchmark(("BM_TexturedAddSpan/" + name).c_str(), texturedSpan, set, TexelOp::Add)
            ->Arg(8)
            ->Arg(40)
            ->Arg(300);
    }
    return true;
}();

} // namespace
