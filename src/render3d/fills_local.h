// Private to the triangle fills; in a header of its own so that the tests can reach it.
#pragma once

#include <cstdint>

#include "common/pixel.h"

namespace render3d_detail {

// Per-channel min(a + b, 255) of two 0x00RRGGBB pixels (top bytes ignored), with a zero top
// byte; the same value as addSaturate, computed on two 9-bit lanes at once.
inline Pixel32 addSaturateSwar(Pixel32 a, Pixel32 b)
{
    std::uint32_t rb = (a & 0xFF00FFu) + (b & 0xFF00FFu);
    std::uint32_t g = (a & 0x00FF00u) + (b & 0x00FF00u);
    const std::uint32_t rbCarry = rb & 0x1000100u;
    const std::uint32_t gCarry = g & 0x0010000u;
    // A lane that carried out becomes all ones.
    rb |= rbCarry - (rbCarry >> 8);
    g |= gCarry - (gCarry >> 8);
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

} // namespace render3d_detail
