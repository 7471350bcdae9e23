// The desktop icon's mark: drawn whole at every size, and readable at the smallest ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "ico.h"
#include "mark.h"

namespace {

// WCAG relative luminance of a 0x00RRGGBB colour.
double luminance(std::uint32_t c)
{
    auto linear = [](std::uint32_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c >> 16 & 0xFF) + 0.7152 * linear(c >> 8 & 0xFF) + 0.0722 * linear(c & 0xFF);
}

TEST(IconMark, TheLetterStandsOutFromItsGroundAtEverySize)
{
    for (int size : icon::kSizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> mark = icon::drawMark(size);
        ASSERT_EQ(mark.size(), std::size_t(size) * std::size_t(size));
        const int unit = size / icon::kGrid;
        // The darkest letter pixel against the brightest pixel of the ground it stands on.
        double darkestLetter = 1.0, brightestGround = 0.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const icon::Part part = icon::partAt(x / unit, y / unit);
                const double l = luminance(mark[std::size_t(y) * std::size_t(size) + std::size_t(x)]);
                if (part == icon::Part::Letter)
                    darkestLetter = std::min(darkestLetter, l);
                else if (part == icon::Part::Ground)
                    brightestGround = std::max(brightestGround, l);
            }
        // 4.5:1 is the contrast asked of small text; the 16 px icon is read as such.
        EXPECT_GE((darkestLetter + 0.05) / (brightestGround + 0.05), 4.5);
    }
    // The letter: a bar across and a stem down the middle, on the ground, inside the rim.
    EXPECT_EQ(icon::partAt(0, 0), icon::Part::Rim);
    EXPECT_EQ(icon::partAt(1, 1), icon::Part::Ground);
    EXPECT_EQ(icon::partAt(2, 2), icon::Part::Letter);
    EXPECT_EQ(icon::partAt(13, 4), icon::Part::Letter);
    EXPECT_EQ(icon::partAt(7, 10), icon::Part::Letter);
    EXPECT_EQ(icon::partAt(4, 10), icon::Part::Ground);
    EXPECT_EQ(icon::partAt(8, 12), icon::Part::Line);
}

TEST(IconMark, OnlyWholeMultiplesOfTheGridAreDrawn)
{
    for (int size : {0, 8, 24, 100})
        EXPECT_THROW(icon::drawMark(size), std::invalid_argument) << size;
    EXPECT_NO_THROW(icon::drawMark(512));
}

std::uint32_t read32(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    return std::uint32_t(bytes.at(at)) | std::uint32_t(bytes.at(at + 1)) << 8 | std::uint32_t(bytes.at(at + 2)) << 16 |
           std::uint32_t(bytes.at(at + 3)) << 24;
}

TEST(IconFile, HoldsTheMarkAtEverySizeAsWindowsReadsIt)
{
    const std::vector<int> sizes(std::begin(icon::kSizes), std::end(icon::kSizes));
    const std::vector<std::uint8_t> ico = icon::encodeIco(sizes);
    // The directory: reserved, type 1 (an icon), the count.
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(read32(ico, 0), 0x10000u);
    ASSERT_EQ(ico[4] | ico[5] << 8, int(sizes.size()));
    std::size_t next = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], size & 0xFF); // 256 is written as 0
        EXPECT_EQ(ico[entry + 1], size & 0xFF);
        EXPECT_EQ(ico[entry + 6] | ico[entry + 7] << 8, 32);
        const std::uint32_t length = read32(ico, entry + 8);
        const std::uint32_t offset = read32(ico, entry + 12);
        // The images follow each other, each where its entry says, the last one ending the file.
        EXPECT_EQ(offset, next);
        next = offset + length;
        ASSERT_LE(next, ico.size());
        // A bitmap twice as high as wide (its colours and its mask), 32 bits a pixel, bottom row first.
        EXPECT_EQ(read32(ico, offset), 40u);
        EXPECT_EQ(read32(ico, offset + 4), std::uint32_t(size));
        EXPECT_EQ(read32(ico, offset + 8), std::uint32_t(2 * size));
        const std::size_t maskRow = std::size_t(size + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + std::size_t(size) * std::size_t(size) * 4 + maskRow * std::size_t(size));
        const std::vector<std::uint32_t> mark = icon::drawMark(size);
        for (const auto &[x, y] :
             {std::pair{0, 0}, {size / 2, size / 4}, {size - 1, size - 1}, {size / 2, size * 3 / 4}}) {
            const std::size_t pixel =
                offset + 40 + (std::size_t(size - 1 - y) * std::size_t(size) + std::size_t(x)) * 4;
            const std::uint32_t bgra = read32(ico, pixel);
            EXPECT_EQ(bgra, 0xFF000000u | mark[std::size_t(y) * std::size_t(size) + std::size_t(x)]) << x << "," << y;
        }
        // Every pixel is opaque: the mask is clear.
        const std::size_t mask = offset + 40 + std::size_t(size) * std::size_t(size) * 4;
        EXPECT_TRUE(std::all_of(ico.begin() + std::ptrdiff_t(mask), ico.begin() + std::ptrdiff_t(offset + length),
                                [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(next, ico.size());
    EXPECT_THROW(icon::encodeIco({512}), std::invalid_argument);
    EXPECT_THROW(icon::encodeIco({24}), std::invalid_argument);
    EXPECT_THROW(icon::encodeIco({}), std::invalid_argument);
}

} // namespace
