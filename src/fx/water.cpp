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

}  // namespace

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
    for (int y = 1; y <= kGrid - 2; ++y) {
        const std::int16_t *c = current + y * kGrid;
        std::int16_t *p = previous + y * kGrid;
        int x = 1;
#if TARVINOX_FX_SSE2
        const __m128i low2 = _mm_set1_epi16(3);
        for (; x + 8 <= kGrid - 1; x += 8) {
            auto at = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + x + offset)); };
            const __m128i n0 = at(-kGrid - 1), n1 = at(-kGrid), n2 = at(-kGrid + 1), n3 = at(-1);
            const __m128i n4 = at(1), n5 = at(kGrid - 1), n6 = at(kGrid), n7 = at(kGrid + 1);
            const __m128i quarters = _mm_add_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(n0, 2), _mm_srai_epi16(n1, 2)),
                              _mm_add_epi16(_mm_srai_epi16(n2, 2), _mm_srai_epi16(n3, 2))),
                _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(n4, 2), _mm_srai_epi16(n5, 2)),
                              _mm_add_epi16(_mm_srai_epi16(n6, 2), _mm_srai_epi16(n7, 2))));
            const __m128i remainders = _mm_add_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_and_si128(n0, low2), _mm_and_si128(n1, low2)),
                              _mm_add_epi16(_mm_and_si128(n2, low2), _mm_and_si128(n3, low2))),
                _mm_add_epi16(_mm_add_epi16(_mm_and_si128(n4, low2), _mm_and_si128(n5, low2)),
                              _mm_add_epi16(_mm_and_si128(n6, low2), _mm_and_si128(n7, low2))));
            __m128i *target = reinterpret_cast<__m128i *>(p + x);
            const __m128i v =
                _mm_sub_epi16(_mm_add_epi16(quarters, _mm_srli_epi16(remainders, 2)), _mm_loadu_si128(target));
            _mm_storeu_si128(target, _mm_sub_epi16(v, _mm_srai_epi16(v, 4)));
        }
#endif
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
    int i = 0;
#if TARVINOX_FX_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i byteMax = _mm_set1_epi16(255);
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    // Lanes 0..3 of a 16-bit vector, each spread over the four bytes of one pixel.
    auto perPixelLow = [](__m128i amounts8) {
        const __m128i bytes = _mm_unpacklo_epi8(amounts8, amounts8);
        return _mm_unpacklo_epi16(bytes, bytes);
    };
    auto perPixelHigh = [](__m128i amounts8) {
        const __m128i bytes = _mm_unpacklo_epi8(amounts8, amounts8);
        return _mm_unpackhi_epi16(bytes, bytes);
    };
    for (; i < kGrid * kGrid; i += 8) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i *>(heights + i));
        // A height adds to every channel; only its part in -255..255 can matter.
        const __m128i raise = _mm_min_epi16(_mm_max_epi16(h, zero), byteMax);
        const __m128i lower = _mm_min_epi16(_mm_max_epi16(_mm_subs_epi16(zero, h), zero), byteMax);
        const __m128i raise8 = _mm_packus_epi16(raise, raise);
        const __m128i lower8 = _mm_packus_epi16(lower, lower);
        alignas(16) std::int16_t hs[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(hs), h);
        const __m128i q0 = _mm_set_epi32(
            static_cast<int>(source[sampleIndex(i + 3, hs[3])]), static_cast<int>(source[sampleIndex(i + 2, hs[2])]),
            static_cast<int>(source[sampleIndex(i + 1, hs[1])]), static_cast<int>(source[sampleIndex(i, hs[0])]));
        const __m128i q1 = _mm_set_epi32(
            static_cast<int>(source[sampleIndex(i + 7, hs[7])]), static_cast<int>(source[sampleIndex(i + 6, hs[6])]),
            static_cast<int>(source[sampleIndex(i + 5, hs[5])]), static_cast<int>(source[sampleIndex(i + 4, hs[4])]));
        const __m128i t0 = _mm_subs_epu8(_mm_adds_epu8(q0, perPixelLow(raise8)), perPixelLow(lower8));
        const __m128i t1 = _mm_subs_epu8(_mm_adds_epu8(q1, perPixelHigh(raise8)), perPixelHigh(lower8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(output + i), _mm_and_si128(t0, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(output + i + 4), _mm_and_si128(t1, keep));
    }
#endif
    for (; i < kGrid * kGrid; ++i) {
        const int h = heights[i];
        const Pixel32 q = source[sampleIndex(i, h)];
        auto shade = [h](std::uint32_t c) { return static_cast<std::uint32_t>(std::clamp(static_cast<int>(c) + h, 0, 255)); };
        output[i] = pack(shade(red(q)), shade(green(q)), shade(blue(q)));
    }
}

void waterSeedFromImage(WaterHeight *heights, const Pixel32 *stencil)
{
    for (int i = 0; i < kStencilCells; ++i)
        if (red(stencil[i]) != 0) heights[i] = kSeedHeight;
}
