// The image loader: row order, row length, trailing bytes, missing and short files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ptc/ptc.h"
#include "shell/loader.h"

namespace {

std::string tempFile(const std::string &name) { return ::testing::TempDir() + "/tarvinox-loader-" + name; }

void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// A header of 18 arbitrary bytes: the loader never reads it.
std::vector<std::uint8_t> header() { return std::vector<std::uint8_t>(18, 0xEE); }

std::vector<std::uint32_t> surfacePixels(ptc::Surface &surface)
{
    const auto *pixels = static_cast<const std::uint32_t *>(surface.lock());
    std::vector<std::uint32_t> copy(pixels, pixels + surface.width() * surface.height());
    surface.unlock();
    return copy;
}

const ptc::Format kFormat(32, 0xFF0000, 0xFF00, 0xFF, 0);

TEST(Loader, TwoByTwoFileLandsBottomRowFirst)
{
    std::vector<std::uint8_t> bytes = header();
    const std::vector<std::uint8_t> pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    const std::string path = tempFile("2x2");
    writeBytes(path, bytes);

    ptc::Surface surface(2, 2, kFormat);
    loadImage(surface, path.c_str());
    // (x, y) with y from the top: the file's first row is the image's bottom row.
    EXPECT_EQ(surfacePixels(surface), (std::vector<std::uint32_t>{0x000000FF, 0x00FFFFFF, 0x00FF0000, 0x0000FF00}));
}

TEST(Loader, OddWidthRowsAreNotPaddedAndTrailingBytesAreIgnored)
{
    constexpr int width = 165;
    constexpr int height = 3;
    std::vector<std::uint8_t> bytes = header();
    // File row r (bottom first) holds blue = r, green = column low byte, red = 7.
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            bytes.insert(bytes.end(), {std::uint8_t(r), std::uint8_t(x), 7});
    // A TGA footer and more: ignored.
    const std::string footer = "TRUEVISION-XFILE.";
    bytes.insert(bytes.end(), footer.begin(), footer.end());
    bytes.insert(bytes.end(), 1000, 0xAB);
    const std::string path = tempFile("165");
    writeBytes(path, bytes);

    ptc::Surface surface(width, height, kFormat);
    loadImage(surface, path.c_str());
    const auto pixels = surfacePixels(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 41) {
            const std::uint32_t expected = (7u << 16) | (std::uint32_t(x) << 8) | std::uint32_t(height - 1 - y);
            EXPECT_EQ(pixels[std::size_t(y * width + x)], expected) << "x " << x << " y " << y;
        }
    }
}

TEST(Loader, MissingFileThrowsAndLeavesTheSurfaceAlone)
{
    ptc::Surface surface(4, 4, kFormat);
    auto *pixels = static_cast<std::uint32_t *>(surface.lock());
    std::fill(pixels, pixels + 16, 0x00123456u);
    surface.unlock();

    try {
        loadImage(surface, tempFile("does-not-exist").c_str());
        FAIL() << "no error thrown";
    } catch (const ptc::DynamicError &error) {
        EXPECT_EQ(error.message(), "could not load image");
    }
    for (std::uint32_t p : surfacePixels(surface))
        EXPECT_EQ(p, 0x00123456u);
}

TEST(Loader, ShortFileLeavesTheRestBlack)
{
    // A 4x3 image whose file ends half-way through its second row (file order).
    std::vector<std::uint8_t> bytes = header();
    for (int i = 0; i < 4 + 2; ++i)
        bytes.insert(bytes.end(), {10, 20, 30});
    const std::string path = tempFile("short");
    writeBytes(path, bytes);

    ptc::Surface surface(4, 3, kFormat);
    auto *pixels = static_cast<std::uint32_t *>(surface.lock());
    std::fill(pixels, pixels + 12, 0x00FFFFFFu);
    surface.unlock();
    loadImage(surface, path.c_str());

    const auto loaded = surfacePixels(surface);
    // The bottom row came whole, the middle row two pixels, the top row nothing.
    const std::vector<std::uint32_t> expected = {0, 0, 0,        0,        0x1E140A, 0x1E140A,
                                                 0, 0, 0x1E140A, 0x1E140A, 0x1E140A, 0x1E140A};
    EXPECT_EQ(loaded, expected);
}

TEST(Loader, EmptyFileGivesABlackImage)
{
    const std::string path = tempFile("empty");
    writeBytes(path, {});
    ptc::Surface surface(3, 2, kFormat);
    loadImage(surface, path.c_str());
    for (std::uint32_t p : surfacePixels(surface))
        EXPECT_EQ(p, 0u);
}

} // namespace
