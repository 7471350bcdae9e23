// Pixel32 (0x00RRGGBB) and the small channel helpers used by every pixel routine.
#pragma once

#include <cstdint>

using Pixel32 = std::uint32_t;

// Channel of a pixel, 0..255; the top byte is ignored.
constexpr std::uint32_t red(Pixel32 p) { return (p >> 16) & 0xFFu; }
constexpr std::uint32_t green(Pixel32 p) { return (p >> 8) & 0xFFu; }
constexpr std::uint32_t blue(Pixel32 p) { return p & 0xFFu; }

// Packs three channels, each 0..255, into 0x00RRGGBB.
constexpr Pixel32 pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// Per-channel sum saturated at 255; the result has a zero top byte.
constexpr Pixel32 addSaturate(Pixel32 a, Pixel32 b)
{
    std::uint32_t r = red(a) + red(b);
    std::uint32_t g = green(a) + green(b);
    std::uint32_t bl = blue(a) + blue(b);
    return pack(r > 255 ? 255 : r, g > 255 ? 255 : g, bl > 255 ? 255 : bl);
}
