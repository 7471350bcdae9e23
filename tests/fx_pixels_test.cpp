// Single pixels and additive blits: exact values, screen edges, guard pixels, the oracle.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fx/fx.h"
#include "fx/fx_reference.h"
#include "fx_support.h"

using fxtest::GuardedScreen;

namespace {

TEST(FxPixels, PutAndAddPixel)
{
    GuardedScreen s;
    putPixel(0, 1, 1, 2, 3, s.pixels());
    // Element 320 is one full row into the buffer, which is x = 0, y = 1.
    EXPECT_EQ(s.pixels()[320], pack(1, 2, 3));

    // The top byte is set beforehand and must be gone afterwards. The amounts are signed and may
    // exceed a byte: 16 + 300 is held at 255, and 32 - 300 at 0.
    s.at(5, 5) = pack(16, 32, 48) | 0xFF000000u;
    addPixel(5, 5, 300, -300, 0, s.pixels());
    EXPECT_EQ(s.at(5, 5), pack(255, 0, 48));

    s.at(6, 6) = pack(10, 20, 30);
    addPixel(6, 6, -5, 5, -31, s.pixels());
    EXPECT_EQ(s.at(6, 6), pack(5, 25, 0));
    EXPECT_TRUE(s.guardsIntact());
}

TEST(FxPixels, ClippedPixelsStayOnScreen)
{
    struct Case {
        int x, y;
        bool inside;
    };
    // The point (320, 0) would index element 320, which is pixel (0, 1), so the guards cannot
    // notice it and the count of changed pixels has to. A y of 2147483647 times the row length
    // does not fit in 32 bits, so the bounds have to be tested before an index is formed.
    const Case cases[] = {{320, 0, false}, {-1, 0, false},          {0, -1, false},
                          {0, 240, false}, {100, 240, false},       {319, 239, true},
                          {0, 0, true},    {-2147483647, 5, false}, {5, 2147483647, false}};
    for (const Case &c : cases) {
        GuardedScreen put(pack(1, 1, 1)), add(pack(1, 1, 1));
        putPixelClipped(c.x, c.y, 9, 8, 7, put.pixels());
        addPixelClipped(c.x, c.y, 9, 8, 7, add.pixels());
        EXPECT_TRUE(put.guardsIntact() && add.guardsIntact()) << c.x << "," << c.y;
        // Comparing with a freshly filled screen finds a stray write anywhere on the screen, not
        // just at the target.
        const int changedPut = fxtest::countDifferences(put.screen(), GuardedScreen(pack(1, 1, 1)).screen());
        const int changedAdd = fxtest::countDifferences(add.screen(), GuardedScreen(pack(1, 1, 1)).screen());
        EXPECT_EQ(changedPut, c.inside ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(changedAdd, c.inside ? 1 : 0) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(put.at(c.x, c.y), pack(9, 8, 7));
            EXPECT_EQ(add.at(c.x, c.y), pack(10, 9, 8));
        }
    }
}

TEST(FxBlitAdd, SaturatesPerChannelAndDropsTheTopByte)
{
    GuardedScreen s;
    // At x = 10 each channel sums to 192 + 128 = 320 and is held at 255 without carrying into its
    // neighbour. At x = 11 the screen is black, so the texel shows unchanged except for its top
    // byte.
    s.at(10, 10) = pack(192, 192, 192);
    const Pixel32 image[2] = {0xFF808080u, 0xFF808080u};
    blitAdd(image, 2, 1, 10, 10, s.pixels());
    EXPECT_EQ(s.at(10, 10), pack(255, 255, 255));
    EXPECT_EQ(s.at(11, 10), pack(128, 128, 128));
}

// Which screen pixels a blit touches, as a mask, for an image of distinct non-black texels.
std::vector<bool> touched(void (*blit)(const Pixel32 *, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                                       Pixel32 *),
                          int width, int height, int x, int y, GuardedScreen &s)
{
    // The texels are non-black and the caller passes a black screen, so a pixel was touched
    // exactly when it became non-zero. A width of 0 gives an empty image.
    std::vector<Pixel32> image(width * height, pack(1, 1, 1));
    blit(image.data(), std::int16_t(width), std::int16_t(height), std::int16_t(x), std::int16_t(y), s.pixels());
    std::vector<bool> mask(kScreenPixels);
    for (int i = 0; i < kScreenPixels; ++i)
        mask[i] = s.pixels()[i] != 0;
    return mask;
}

TEST(FxBlitAdd, PlacesRowsAndWrapsAndDropsWhatLiesOutsideTheScreen)
{
    struct Case {
        int width, height, x, y;
        // Expected touched pixels: rectangle rows [y0, y1) x columns [x0, x1), plus wrapped
        // columns [0, wrap) on rows [wrapY0, wrapY1).
        int x0, x1, y0, y1, wrap, wrapY0, wrapY1;
    };
    // Columns past 319 run on into the next row. With width 95 at x = 230 the image ends at column
    // 325, so 5 texels of row 160 land on row 161, and the wrapped rows are the image rows shifted
    // down by one. At y = 170 the rows stop at 239, whose own overhang would fall on row 240 and
    // is dropped.
    const Case cases[] = {
        {100, 90, 220, 0, 220, 320, 0, 90, 0, 0, 0},         // flush with the right edge
        {47, 240, 1, 1, 1, 48, 1, 240, 0, 0, 0},             // last row would lie below the screen
        {95, 75, 230, 160, 230, 320, 160, 235, 5, 161, 236}, // last five columns wrap to the next row
        {95, 75, 230, 170, 230, 320, 170, 240, 5, 171, 240}, // ... and the wrap off the last row is dropped
        {50, 30, 10, -10, 10, 60, 0, 20, 0, 0, 0},           // rows above the screen are dropped too
        {320, 240, 0, 0, 0, 320, 0, 240, 0, 0, 0},
        {0, 10, 5, 5, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        GuardedScreen s;
        const std::vector<bool> mask = touched(blitAdd, c.width, c.height, c.x, c.y, s);
        EXPECT_TRUE(s.guardsIntact());
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                // The main rectangle and the wrapped strip are joined with "or"; a wrap of 0 makes
                // the strip empty.
                const bool expected =
                    (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1) || (x < c.wrap && y >= c.wrapY0 && y < c.wrapY1);
                wrong += mask[y * kScreenWidth + x] != expected;
            }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(FxBlitAdd, ClippedVariantStopsAtEveryEdge)
{
    struct Case {
        int width, height, x, y, x0, x1, y0, y1;
    };
    // The expected rectangle is the image cut to the screen: 50 x 30 at (-20, -10) leaves columns
    // 0 to 29 and rows 0 to 19. The first case overhangs on the right just as in the wrapping
    // test, but here nothing may appear on the left. The last two images lie wholly outside.
    const Case cases[] = {
        {95, 75, 230, 160, 230, 320, 160, 235}, {95, 75, 230, 200, 230, 320, 200, 240},
        {50, 30, -20, -10, 0, 30, 0, 20},       {400, 300, -40, -30, 0, 320, 0, 240},
        {10, 10, 320, 0, 0, 0, 0, 0},           {10, 10, 0, -10, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        GuardedScreen s;
        const std::vector<bool> mask = touched(blitAddClipped, c.width, c.height, c.x, c.y, s);
        EXPECT_TRUE(s.guardsIntact());
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                wrong += mask[y * kScreenWidth + x] != (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1);
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
    // Texels land where they belong: texel (j, i) at (x + j, y + i).
    std::vector<Pixel32> image(30 * 20);
    // Red and green together hold the index, so all 600 texels differ and a misplaced one shows.
    for (int i = 0; i < 30 * 20; ++i)
        image[i] = pack(i & 255, i >> 8, 7);
    GuardedScreen s;
    blitAddClipped(image.data(), 30, 20, -5, -3, s.pixels());
    // With the image at (-5, -3), screen (0, 0) shows column 5 of row 3, index 95. Screen (24, 16)
    // shows the last texel, index 599.
    EXPECT_EQ(s.at(0, 0), image[3 * 30 + 5]);
    EXPECT_EQ(s.at(24, 16), image[19 * 30 + 29]);
}

TEST(FxBlitAdd, MatchesTheOracleOnRandomPictures)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 330), offset(-60, 330);
    for (int round = 0; round < 60; ++round) {
        const int width = size(random), height = size(random) % 250 + 1;
        // The remainder keeps the sign, so y runs from -60 to 249 and x from -60 to 330. Together
        // with widths up to 330 this covers overhang on each side as well as images that start
        // past the right edge.
        const int x = offset(random), y = offset(random) % 250;
        const std::vector<Pixel32> image = fxtest::randomPixels(random, width * height);
        GuardedScreen fast, plain;
        // Both screens start from the same random picture, so saturation and the top byte of the
        // destination are compared too.
        const std::vector<Pixel32> picture = fxtest::randomPixels(random, kScreenPixels);
        std::copy(picture.begin(), picture.end(), fast.pixels());
        std::copy(picture.begin(), picture.end(), plain.pixels());
        blitAdd(image.data(), std::int16_t(width), std::int16_t(height), std::int16_t(x), std::int16_t(y),
                fast.pixels());
        fxref::blitAdd(image.data(), std::int16_t(width), std::int16_t(height), std::int16_t(x), std::int16_t(y),
                       plain.pixels());
        ASSERT_TRUE(fast.guardsIntact());
        // The whole storage is compared, guards included. ASSERT ends the test at the first
        // differing round, and the message gives the size and position needed to repeat it.
        ASSERT_EQ(fast.storage, plain.storage) << width << "x" << height << " at " << x << "," << y;
    }
}

// A 400 x 400 image whose texel (u, v) encodes its own position.
std::vector<Pixel32> positionImage()
{
    // A coordinate up to 399 does not fit in one byte, so its upper bits go to red or green and
    // the two low bits of each share blue. Texel (201, 122) becomes red 50, green 30, blue (1 <<
    // 2) | 2 = 6.
    std::vector<Pixel32> image(400 * 400);
    for (int v = 0; v < 400; ++v)
        for (int u = 0; u < 400; ++u)
            image[v * 400 + u] = pack(u >> 2, v >> 2, ((u & 3) << 2) | (v & 3));
    return image;
}

TEST(FxBlitScaledAdd, ScaleOneShowsTheCentralPart)
{
    const std::vector<Pixel32> image = positionImage();
    GuardedScreen s;
    blitScaledAdd(image.data(), 400, 400, 1.0f, 1.0f, 160, 120, s.pixels());
    EXPECT_TRUE(s.guardsIntact());
    int wrong = 0;
    // Centring 400 x 400 on (160, 120) puts its top left corner at (-40, -80), so screen (x, y)
    // shows texel (x + 40, y + 80). The screen starts black, so the sum equals the texel.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            wrong += s.at(x, y) != image[(y + 80) * 400 + x + 40];
    EXPECT_EQ(wrong, 0);
}

TEST(FxBlitScaledAdd, ShrinksBySamplingWholeTexels)
{
    struct Case {
        float scale;
        int width, left, top, size, stride;
    };
    // Scale 0.5: a 200 x 200 result sampling every second texel. Scale 0.1 on 100 x 100:
    // 10 x 10 sampling every tenth texel (1 / 0.1f is 10 in single precision).
    const Case cases[] = {{0.5f, 400, 60, 20, 200, 2}, {0.1f, 100, 155, 115, 10, 10}};
    for (const Case &c : cases) {
        std::vector<Pixel32> image(c.width * c.width);
        for (int v = 0; v < c.width; ++v)
            for (int u = 0; u < c.width; ++u)
                image[v * c.width + u] = pack(u & 255, v & 255, (u >> 8) * 2 + (v >> 8) + 1);
        GuardedScreen s;
        blitScaledAdd(image.data(), c.width, c.width, c.scale, c.scale, 160, 120, s.pixels());
        EXPECT_TRUE(s.guardsIntact());
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const int i = x - c.left, j = y - c.top;
                const bool inside = i >= 0 && i < c.size && j >= 0 && j < c.size;
                // Screen pixel (61, 21) at scale 0.5 has i = j = 1 and must show texel (2, 2),
                // index 802, unblended. Pixels outside the result must stay black.
                wrong += s.at(x, y) != (inside ? image[j * c.stride * c.width + i * c.stride] : 0u);
            }
        EXPECT_EQ(wrong, 0) << c.scale;
    }
}

TEST(FxBlitScaledAdd, ClipsAtTheEdgesAndDrawsNothingWhenEmpty)
{
    const std::vector<Pixel32> image = positionImage();
    struct Case {
        float scale;
        int cx, cy;
    };
    // These check the guards alone. Scale 2 gives 800 x 800, which overhangs all four edges; scale
    // 0.04 gives 16 x 16 around (-3, 250), wholly below the screen; the last one lies far to the
    // right.
    const Case cases[] = {{0.3f, 0, 0}, {0.3f, 319, 239}, {2.0f, 160, 120}, {0.04f, -3, 250}, {1.0f, 10000, 0}};
    for (const Case &c : cases) {
        GuardedScreen s(pack(250, 250, 250));
        blitScaledAdd(image.data(), 400, 400, c.scale, c.scale, c.cx, c.cy, s.pixels());
        EXPECT_TRUE(s.guardsIntact()) << c.scale << " at " << c.cx << "," << c.cy;
    }
    // A scale of 0.002 makes the result 0.8 pixels wide, less than one whole pixel, so it counts
    // as empty like the zero and negative scales.
    for (float scale : {0.0f, 0.002f, -1.0f}) {
        GuardedScreen s(pack(5, 5, 5));
        blitScaledAdd(image.data(), 400, 400, scale, scale, 160, 120, s.pixels());
        EXPECT_EQ(s.storage, GuardedScreen(pack(5, 5, 5)).storage) << scale;
    }
}

} // namespace
