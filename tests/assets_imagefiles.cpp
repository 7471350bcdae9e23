// The shared TGA and PNG encoders: the files read back to the pixels they were given.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_files.h"

namespace {

// PNG stores its numbers with the highest byte first: 0, 0, 1, 44 is 300. Four bytes must be
// present from the given position.
std::uint32_t be32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads an 8-bit RGB PNG with filters 0 and 1 back to 0x00RRGGBB pixels, checking every
// chunk's CRC and the chunk order on the way.
std::vector<std::uint32_t> decodePng(const std::vector<std::uint8_t> &png, int &width, int &height)
{
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8), signature);
    std::vector<std::string> types;
    std::vector<std::uint8_t> idat;
    // A chunk is a 4-byte size, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
    // more than its size says. The 13-byte IHDR at 8 puts the next chunk at 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = be32(png, at);
        const std::string type(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8));
        // The CRC covers the type and the data but not the size field, hence the start at 4 and
        // the length of size + 4.
        EXPECT_EQ(be32(png, at + 8 + size), std::uint32_t(crc32(0L, &png[at + 4], uInt(size + 4)))) << type;
        types.push_back(type);
        if (type == "IHDR") {
            width = int(be32(png, at + 8));
            height = int(be32(png, at + 12));
            EXPECT_EQ(png[at + 16], 8);
            EXPECT_EQ(png[at + 17], 2);
        }
        if (type == "IDAT")
            idat.insert(idat.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + size));
        at += 12 + size;
    }
    // The exact list also demands a single IDAT chunk.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Each row starts with its filter byte: a width of 160 gives 481 bytes.
    const std::size_t stride = std::size_t(width) * 3 + 1;
    std::vector<std::uint8_t> raw(stride * std::size_t(height));
    uLongf rawSize = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = &raw[std::size_t(y) * stride];
        EXPECT_LE(row[0], 1);
        // Filter 1 stores each byte as its difference from the same channel of the pixel to the
        // left. Going left to right matters, because row[i - 3] must already be restored. Bytes 1
        // to 3 have no left neighbour and stay as they are; sums wrap at 256.
        for (std::size_t i = 1; i < stride; ++i)
            if (row[0] == 1 && i > 3)
                row[i] = std::uint8_t(row[i] + row[i - 3]);
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(row[1 + 3 * x]) << 16 | std::uint32_t(row[2 + 3 * x]) << 8 | row[3 + 3 * x]);
    }
    return pixels;
}

} // namespace

TEST(ImageFiles, TgaHasItsHeaderThenBottomUpBgrRows)
{
    const std::vector<std::uint32_t> pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
    // The 18 header bytes hold width 3, height 2 and 24 bits, low byte first. Pixel data starts
    // with 0xA0B0C0, the first pixel of the lower row, as C0 B0 A0.
    const std::vector<std::uint8_t> expected = {0,    0,    2,    0,    0,    0,    0,    0,    0,    0,
                                                0,    0,    3,    0,    2,    0,    24,   0,    0xC0, 0xB0,
                                                0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, // bottom row first
                                                0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70};
    EXPECT_EQ(imagefiles::encodeTga(pixels.data(), 3, 2), expected);
    const auto header = imagefiles::tgaHeader(300, 2);
    // A width over 255 shows the byte order: 300 is 1 * 256 + 44, so byte 12 is 44 and byte 13 is
    // 1.
    EXPECT_EQ(header[12], 300 & 0xFF);
    EXPECT_EQ(header[13], 300 >> 8);
}

TEST(ImageFiles, PngReadsBackToThePixelsWhateverThePacking)
{
    // 160 x 140 RGB rows are over 65535 bytes, so the stored packing needs several blocks.
    const int width = 160, height = 140;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t((x * 7 + y) & 0xFF) << 16 | std::uint32_t((y * 3) & 0xFF) << 8 |
                             std::uint32_t((x ^ y) & 0xFF) | (x == 5 ? 0xFF000000u : 0u)); // top byte ignored
    // The input has its top byte set in column 5; the decoder returns 24-bit colours, so that byte
    // is masked off here.
    std::vector<std::uint32_t> expected = pixels;
    for (std::uint32_t &p : expected)
        p &= 0xFFFFFF;
    for (imagefiles::PngPacking packing : {imagefiles::PngPacking::Compressed, imagefiles::PngPacking::Stored}) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> png = imagefiles::encodePng(pixels.data(), width, height, packing);
        EXPECT_EQ(decodePng(png, w, h), expected) << int(packing);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
}
