// Private helpers shared by the pixel-effect sources: packed-channel arithmetic and the SIMD switch.
#pragma once

#include <cstdint>

#include "common/pixel.h"

// The SSE2 paths are used on every x86-64 build; TARVINOX_FX_PORTABLE forces the plain
// packed-integer paths, which give the same bits (the tests run both).
#if defined(__SSE2__) && !defined(TARVINOX_FX_PORTABLE)
#define TARVINOX_FX_SSE2 1
#include <emmintrin.h>
#else
#define TARVINOX_FX_SSE2 0
#endif

namespace fx_local {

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

}  // namespace fx_local
