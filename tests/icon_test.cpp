// The desktop icon's mark: drawn whole at every size, and readable at the smallest ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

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

} // namespace
