// TGA and PNG encoders.
#include "image_files.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <zlib.h>

#include "common/pixel.h"

namespace imagefiles {

namespace {

// Encodes 0x00RRGGBB pixels, given top row first, as complete TGA or PNG files in memory. For PNG,
// encodePng turns the pixels into filtered rows, wraps them in a zlib stream and puts that into
// chunks. The stored packing writes the zlib stream by hand, while the other calls zlib to
// compress it. Byte order differs by format: PNG numbers go high byte first, TGA sizes and deflate
// block lengths low byte first.
void putBe32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void putChunk(std::vector<std::uint8_t> &out, const char *type, const std::uint8_t *data, std::size_t size)
{
    // The length counts the data alone, while the checksum below covers the four type letters and
    // the data, but not the length.
    putBe32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putBe32(out, std::uint32_t(crc32(0L, out.data() + start, uInt(out.size() - start))));
}

// The PNG rows: each a filter type byte, then red, green, blue per pixel. Filter 1 (Sub) stores
// each byte less the same channel one pixel to its left; filter 0 stores the bytes as they are.
std::vector<std::uint8_t> pngRows(const std::uint32_t *pixels, int width, int height, bool sub)
{
    const std::size_t stride = std::size_t(width) * 3 + 1;
    std::vector<std::uint8_t> raw(stride * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = &raw[std::size_t(y) * stride];
        *out++ = sub ? 1 : 0;
        // Starts at zero, so the first pixel of a row is stored unchanged. Without the filter it
        // stays zero and the subtractions change nothing. Differences wrap to a byte: 10 after 20
        // is stored as 246, and a decoder's addition wraps back to 10.
        Pixel32 left = 0;
        for (int x = 0; x < width; ++x) {
            const Pixel32 p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            *out++ = std::uint8_t(red(p) - red(left));
            *out++ = std::uint8_t(green(p) - green(left));
            *out++ = std::uint8_t(blue(p) - blue(left));
            if (sub)
                left = p;
        }
    }
    return raw;
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each) and its Adler-32.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t> &raw)
{
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets its final block. 150000 bytes become
    // blocks of 65535, 65535 and 18930, and only the last carries the final flag.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0); // final-block flag, stored block type
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        // The format repeats the length with its bits inverted, so a reader can check it.
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    putBe32(z, std::uint32_t(adler32(adler32(0L, Z_NULL, 0), raw.data(), uInt(raw.size()))));
    return z;
}

std::vector<std::uint8_t> compressedZlib(const std::vector<std::uint8_t> &raw)
{
    // compressBound gives the worst-case size. compress2 then replaces packedSize with the size
    // really used, and the resize cuts off the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress a PNG image");
    packed.resize(packedSize);
    return packed;
}

} // namespace

// Sizes are 16-bit, low byte first: 320 is written as 0x40, 0x01. Width and height must therefore
// stay below 65536.
std::array<std::uint8_t, 18> tgaHeader(int width, int height)
{
    std::array<std::uint8_t, 18> header{};
    header[2] = 2; // uncompressed true colour
    header[12] = std::uint8_t(width & 0xFF);
    header[13] = std::uint8_t(width >> 8);
    header[14] = std::uint8_t(height & 0xFF);
    header[15] = std::uint8_t(height >> 8);
    header[16] = 24;
    header[17] = 0; // origin lower left, no alpha bits
    return header;
}

std::vector<std::uint8_t> encodeTga(const std::uint32_t *pixels, int width, int height)
{
    const std::array<std::uint8_t, 18> header = tgaHeader(width, height);
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(out.size() + std::size_t(width) * std::size_t(height) * 3);
    // Rows go out from the bottom up to match the lower-left origin that tgaHeader declares.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t *row = pixels + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            out.push_back(std::uint8_t(blue(row[x])));
            out.push_back(std::uint8_t(green(row[x])));
            out.push_back(std::uint8_t(red(row[x])));
        }
    }
    return out;
}

std::vector<std::uint8_t> encodePng(const std::uint32_t *pixels, int width, int height, PngPacking packing)
{
    const bool stored = packing == PngPacking::Stored;
    // The Sub filter is used only when the data will be compressed, since differences do not make
    // stored blocks any smaller.
    const std::vector<std::uint8_t> raw = pngRows(pixels, width, height, !stored);
    const std::vector<std::uint8_t> zlib = stored ? storedZlib(raw) : compressedZlib(raw);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = std::uint8_t(std::uint32_t(width) >> (24 - 8 * i));
        ihdr[4 + i] = std::uint8_t(std::uint32_t(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8; // bits per channel
    ihdr[9] = 2; // truecolour; deflate, adaptive filters and no interlace are all 0
    // IHDR has to be the first chunk and IEND, which carries no data, the last.
    putChunk(png, "IHDR", ihdr, sizeof ihdr);
    putChunk(png, "IDAT", zlib.data(), zlib.size());
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace imagefiles
