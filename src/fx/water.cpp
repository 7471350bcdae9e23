// Water ripples: two signed 16-bit height fields used as 256 x 256 grids, stepped and rendered.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/config.h"
#include "fx/fx.h"
#include "fx/fx_local.h"

namespace {

constexpr int kGrid = 256;
constexpr int kSampleLimit = 64000;  // the last source element a render may read
constexpr int kStencilCells = 64000; // only this many stencil texels are looked at
constexpr std::int16_t kSeedHeight = 100;

// next = ((S >> 2) - previous) wrapped to 16 bits, then damped by a sixteenth (arithmetic
// shift, so -25 becomes -23).
inline std::int16_t nextHeight(std::int32_t sum, std::int16_t previous)
{
    const auto v = static_cast<std::int16_t>((sum >> 2) - previous);
    return static_cast<std::int16_t>(v - (v >> 4));
}

} // namespace

void clearWaterBuffers(WaterHeight *fieldA, WaterHeight *fieldB)
{
    std::memset(fieldA, 0, sizeof(std::int16_t) * kWaterEntries);
    std::memset(fieldB, 0, sizeof(std::int16_t) * kWaterEntries);
}

// Each next height reads only the current field and the same cell of the previous one, so
// cells may be visited in any order: rows outer here, so the rows vectorise. Column 255 is
// left out, since the border is zeroed afterwards anyway.
//
// In 16-bit lanes: with c = 4 (c >> 2) + (c & 3), S >> 2 = sum(c >> 2) + (sum(c & 3) >> 2)
// exactly, and the first sum is only needed modulo 2^16, because the result is wrapped to
// 16 bits; the second is at most 24.
void waterStep(WaterHeight *current, WaterHeight *previous)
{
    const fx_local::VectorPaths *paths = fx_local::vectorPaths();
    for (int y = 1; y <= kGrid - 2; ++y) {
        const std::int16_t *c = current + y * kGrid;
        std::int16_t *p = previous + y * kGrid;
        int x = paths != nullptr ? paths->waterStepRow(c, p, 1, kGrid - 1, kGrid) : 1;
        for (; x <= kGrid - 2; ++x) {
            const std::int32_t sum = c[x - kGrid - 1] + c[x - kGrid] + c[x - kGrid + 1] + c[x - 1] + c[x + 1] +
                                     c[x + kGrid - 1] + c[x + kGrid] + c[x + kGrid + 1];
            p[x] = nextHeight(sum, p[x]);
        }
    }
    for (std::int16_t *field : {current, previous}) {
        std::fill(field, field + kGrid, std::int16_t{0});
        std::fill(field + (kGrid - 1) * kGrid, field + kGrid * kGrid, std::int16_t{0});
        for (int y = 1; y <= kGrid - 2; ++y) {
            field[y * kGrid] = 0;
            field[y * kGrid + kGrid - 1] = 0;
        }
    }
}

// Texel i shows source element i - 257 (h >> 2), held inside 0..64000, with h added to each
// channel and the sum held inside 0..255. Every texel depends on its own cell alone.
void waterRender(const WaterHeight *heights, Pixel32 *output, const Pixel32 *source)
{
    auto sampleIndex = [](int i, int h) { return std::clamp(i - 257 * (h >> 2), 0, kSampleLimit); };
    const fx_local::VectorPaths *paths = fx_local::vectorPaths();
    int i = paths != nullptr ? paths->waterRender(heights, output, source, kGrid * kGrid, kSampleLimit) : 0;
    for (; i < kGrid * kGrid; ++i) {
        const int h = heights[i];
        const Pixel32 q = source[sampleIndex(i, h)];
        auto shade = [h](std::uint32_t c) {
            return static_cast<std::uint32_t>(std::clamp(static_cast<int>(c) + h, 0, 255));
        };
        output[i] = pack(shade(red(q)), shade(green(q)), shade(blue(q)));
    }
}

void waterSeedFromImage(WaterHeight *heights, const Pixel32 *stencil)
{
    for (int i = 0; i < kStencilCells; ++i)
        if (red(stencil[i]) != 0)
            heights[i] = kSeedHeight;
}
