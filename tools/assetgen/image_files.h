// Image file encoders shared by the tools and the tests: the demo's TGA format and PNG, both
// from 0x00RRGGBB pixels, top row first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace imagefiles {

// The 18-byte header of a Truevision TGA, type 2 (uncompressed true colour), 24 bits, origin
// lower left, no alpha bits.
std::array<std::uint8_t, 18> tgaHeader(int width, int height);

// The header, then the rows bottom-up, each pixel as blue, green, red.
std::vector<std::uint8_t> encodeTga(const std::uint32_t *pixels, int width, int height);

// How a PNG's pixel data is packed.
enum class PngPacking {
    Compressed, // Sub-filtered rows deflated by zlib at level 6: small
    Stored,     // unfiltered rows in stored deflate blocks: the same bytes whatever zlib's version
};

// An RGB PNG, 8 bits per channel, no interlace. Throws std::runtime_error if zlib fails.
std::vector<std::uint8_t> encodePng(const std::uint32_t *pixels, int width, int height,
                                    PngPacking packing = PngPacking::Compressed);

} // namespace imagefiles
