// Lines and triangle outlines: which pixels each walk sets, the two truncations, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "fx/fx.h"
#include "fx_support.h"

using fxtest::GuardedScreen;

namespace {

using Line = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t, std::uint8_t,
                      Pixel32 *);
using PixelSet = std::set<std::pair<int, int>>;

// A pixel counts as set when its whole 32-bit value is non-zero, so callers must start from a
// black screen and draw in a non-black colour.
PixelSet setPixels(GuardedScreen &s)
{
    PixelSet set;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (s.at(x, y) != 0)
                set.insert({x, y});
    return set;
}

// Each call draws on its own black screen, so the returned set holds this one line. The fixed
// colour has no zero channel, which keeps stored and added lines alike visible to setPixels.
PixelSet draw(Line line, int x0, int y0, int x1, int y1)
{
    GuardedScreen s;
    line(x0, y0, x1, y1, 40, 50, 60, s.pixels());
    EXPECT_TRUE(s.guardsIntact());
    return setPixels(s);
}

TEST(FxLines, EveryRoutineSetsThePixelsOfTheWalk)
{
    struct Case {
        int x0, y0, x1, y1;
        PixelSet pixels;
    };
    // The walk is half-open: the far end of the longer axis is left out, and a zero-length line
    // sets nothing. The slope is added before a pixel is placed, so (0,0)->(4,2) gives 0.5, 1.0,
    // 1.5, 2.0 in columns 0 to 3, hence rows 0, 1, 1, 2. Pairs with swapped end points expect the
    // same pixels.
    const std::vector<Case> cases = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {2, 4, 0, 0, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {5, 10, 5, 13, {{5, 10}, {5, 11}, {5, 12}}},
        {5, 13, 5, 10, {{5, 10}, {5, 11}, {5, 12}}},
        {2, 7, 6, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},
        {3, 3, 3, 3, {}},
        // Slope exactly 1 or -1 takes the steep walk: one pixel per row, rows y0..y1-1.
        {0, 0, 3, 3, {{1, 0}, {2, 1}, {3, 2}}},
        {10, 20, 13, 17, {{12, 17}, {11, 18}, {10, 19}}},
        // Negative slope, shallow: -0.25 per column, truncated toward zero.
        {0, 10, 8, 8, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 8}, {5, 8}, {6, 8}, {7, 8}}},
    };
    const Line lines[] = {drawLine, drawLineClipped, drawLineAdd, drawLineAddClipped};
    for (const Case &c : cases)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(draw(lines[k], c.x0, c.y0, c.x1, c.y1), c.pixels)
                << "routine " << k << ": (" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")";
}

TEST(FxLines, StoringLineTruncatesTheSumBeforeItIsRounded)
{
    // Seven steps of 3/7: the exact seventh sum lies just below 3, its float rounding is 3.
    const PixelSet common = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    // The first six sums, about 0.43, 0.86, 1.29, 1.71, 2.14 and 2.57, truncate alike in both
    // precisions, so the two sets differ in column 6 alone.
    PixelSet exact = common, rounded = common;
    exact.insert({6, 2});
    rounded.insert({6, 3});
    EXPECT_EQ(draw(drawLine, 0, 0, 7, 3), exact);
    for (Line line : {drawLineClipped, drawLineAdd, drawLineAddClipped})
        EXPECT_EQ(draw(line, 0, 0, 7, 3), rounded);
}

TEST(FxLines, ColoursAreStoredOrAdded)
{
    // The background is non-black so that storing and adding give different results, and each
    // one-pixel line has a row to itself. On row 2 the red sum 10 + 255 is held at 255; on row 3
    // the sums 260 and 270 are.
    GuardedScreen s(pack(10, 20, 30));
    drawLine(0, 0, 1, 0, 1, 2, 3, s.pixels());
    drawLineClipped(0, 1, 1, 1, 1, 2, 3, s.pixels());
    drawLineAddClipped(0, 2, 1, 2, 255, 0, 0, s.pixels());
    drawLineAdd(0, 3, 1, 3, 250, 250, 0, s.pixels());
    EXPECT_EQ(s.at(0, 0), pack(1, 2, 3));
    EXPECT_EQ(s.at(0, 1), pack(1, 2, 3));
    EXPECT_EQ(s.at(0, 2), pack(255, 20, 30));
    EXPECT_EQ(s.at(0, 3), pack(255, 255, 30));
    // The end point x = 1 is not part of the line, so the background stays.
    EXPECT_EQ(s.at(1, 0), pack(10, 20, 30));
}

TEST(FxLines, ClippedRoutinesSkipWhatLiesOffScreen)
{
    // -0.9 ... -0.1 truncate toward zero: all ten pixels land on row 0.
    PixelSet row0;
    for (int x = 0; x < 10; ++x)
        row0.insert({x, 0});
    // Rounding down instead would put these pixels on row -1, where clipping drops them.
    EXPECT_EQ(draw(drawLineClipped, 0, -1, 10, 0), row0);
    EXPECT_EQ(draw(drawLineAddClipped, 0, -1, 10, 0), row0);

    struct Case {
        int x0, y0, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {-1000, -500, 1500, 900, 160, -3000}, {-5, -5, 330, 250, -5, 250}, {319, 0, 400, 239, 0, 239}};
    for (const Case &c : cases) {
        GuardedScreen put, add;
        drawTriangleOutlineClipped(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 1, 2, 3, put.pixels());
        drawTriangleOutlineAddClipped(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 1, 2, 3, add.pixels());
        EXPECT_TRUE(put.guardsIntact() && add.guardsIntact());
        // Two blank screens would also pass the comparison below, so this makes sure something was
        // drawn.
        EXPECT_FALSE(setPixels(put).empty());
        EXPECT_EQ(setPixels(put), setPixels(add));
    }
}

TEST(FxLines, OutlinesDrawThreeEdgesAndAddSharedPixelsTwice)
{
    // (0,0)->(4,0): row 0, x 0..3; (4,0)->(4,4): column 4, y 0..3; (4,4)->(0,0), slope 1:
    // (1,0), (2,1), (3,2), (4,3). (1,0) and (4,3) are set by two edges.
    const PixelSet expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {2, 1}, {3, 2}};
    GuardedScreen put, putClipped, add, addClipped;
    drawTriangleOutline(0, 0, 4, 0, 4, 4, 10, 10, 10, put.pixels());
    drawTriangleOutlineClipped(0, 0, 4, 0, 4, 4, 10, 10, 10, putClipped.pixels());
    drawTriangleOutlineAdd(0, 0, 4, 0, 4, 4, 10, 10, 10, add.pixels());
    drawTriangleOutlineAddClipped(0, 0, 4, 0, 4, 4, 10, 10, 10, addClipped.pixels());
    for (GuardedScreen *s : {&put, &putClipped, &add, &addClipped})
        EXPECT_EQ(setPixels(*s), expected);
    for (auto [x, y] : expected) {
        // Storing leaves a shared pixel at 10, while two additions give 20. The corners (0,0) and
        // (4,0) are not shared: the closing edge meets row 0 at x = 1, and the first edge stops at
        // x = 3.
        const bool twice = (x == 1 && y == 0) || (x == 4 && y == 3);
        EXPECT_EQ(put.at(x, y), pack(10, 10, 10));
        EXPECT_EQ(add.at(x, y), twice ? pack(20, 20, 20) : pack(10, 10, 10)) << x << "," << y;
        EXPECT_EQ(addClipped.at(x, y), add.at(x, y));
    }
}

} // namespace
