// Private helpers shared by the pixel-effect sources: packed-channel arithmetic and the vector
// paths.
#pragma once

#include <cstdint>

#include "common/pixel.h"

namespace fx_local {

// The effects' vector paths (fx_simd.cpp, on Highway), for the best target the processor
// runs. Each takes the first pixels (or cells) of its stretch a whole vector at a time and
// returns where it stopped; the caller's plain loop does the rest, with the same bits.
struct VectorPaths {
    // row[x] = blendQuarter(row[x], sampleRow[sampleColumn[x]]) for x from 0.
    int (*blendFromRow)(Pixel32 *row, const Pixel32 *sampleRow, const std::int16_t *sampleColumn, int n);
    // The brightness scale by b (0..255 as an unsigned word), from pixel 0.
    int (*scaleBrightness)(Pixel32 *screen, int n, std::uint32_t b);
    // target[k] = addSaturate(target[k], source[k]) from k = 0.
    int (*addRow)(const Pixel32 *source, Pixel32 *target, int n);
    // One row of the water step from cell x, while a vector fits before `end`.
    int (*waterStepRow)(const std::int16_t *current, std::int16_t *previous, int x, int end, int grid);
    // The water render from texel 0.
    int (*waterRender)(const std::int16_t *heights, Pixel32 *output, const Pixel32 *source, int n, int sampleLimit);
};

// The vector paths, or null where the build has none (TARVINOX_SIMD off) or the processor
// runs only Highway's emulation: the plain paths serve alone there.
#if TARVINOX_SIMD
const VectorPaths *vectorPaths();
#else
inline const VectorPaths *vectorPaths() { return nullptr; }
#endif

// Red and blue of a pixel in two 16-bit lanes of one word, green alone in bits 8..15.
constexpr std::uint32_t kRedBlue = 0x00FF00FFu;
constexpr std::uint32_t kGreen = 0x0000FF00u;

// (d + 3 s) >> 2 per channel: three quarters sample, one quarter old value, rounded down.
// Each lane sum stays below 1021, so no lane carries into the next.
inline Pixel32 blendQuarter(Pixel32 d, Pixel32 s)
{
    const std::uint32_t rb = (((d & kRedBlue) + 3 * (s & kRedBlue)) >> 2) & kRedBlue;
    const std::uint32_t g = (((d & kGreen) + 3 * (s & kGreen)) >> 2) & kGreen;
    return rb | g;
}

} // namespace fx_local
