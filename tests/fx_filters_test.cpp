// Whole-screen filters: exact values and visiting orders, for both the fast versions and the
// oracle, then the fast versions against the oracle on random pictures.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fx/fx.h"
#include "fx/fx_reference.h"
#include "fx_support.h"

using fxtest::GuardedScreen;

namespace {

// One implementation of the four filters as plain function pointers, so the same cases can run on
// the fast set and on the reference set. Both sets must keep these exact signatures. All four work
// in place on a whole screen.
struct Filters {
    std::string name;
    void (*zoom)(Pixel32 *, std::int32_t, std::int32_t, float);
    void (*shiftZoom)(Pixel32 *, std::int32_t, std::int32_t, std::int32_t);
    void (*box)(Pixel32 *);
    void (*brightness)(Pixel32 *, float);
};

// Names the set in test listings instead of dumping its bytes.
void PrintTo(const Filters &filters, std::ostream *out) { *out << filters.name; }

const Filters kFast{"fast", zoomBlur, shiftZoomBlur, boxBlur, scaleBrightness};
// The reference runs through the fixed cases as well. Otherwise a mistake shared by both sets
// would pass the comparisons further down, which only show that the two agree.
const Filters kPlain{"reference", fxref::zoomBlur, fxref::shiftZoomBlur, fxref::boxBlur, fxref::scaleBrightness};

class FxFilterCases : public testing::TestWithParam<Filters> {};

// A pixel becomes (itself + 3 * sample) >> 2, with the sample taken nearer the centre. At x = 161
// the sample is the centre: 3 * 255 >> 2 = 191. At 162 it is 161, already blurred: 3 * 191 >> 2 =
// 143. At 164 it is 162, giving 107. The streak exists only because pixels nearer the centre are
// written first, so a change of visiting order breaks these values.
TEST_P(FxFilterCases, ZoomBlurDrawsAStreakFromOneWhitePixel)
{
    GuardedScreen s;
    s.at(160, 120) = pack(255, 255, 255);
    GetParam().zoom(s.pixels(), 0, 0, 0.5f);
    const int row[] = {255, 191, 143, 143, 107, 107, 107, 107};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(s.at(160 + k, 120), pack(row[k], row[k], row[k])) << "x=" << 160 + k;
    // The pixels left of and above the centre stay black at this factor, so the streak runs only
    // to the right and down.
    EXPECT_EQ(s.at(159, 120), 0u);
    EXPECT_EQ(s.at(160, 119), 0u);
    EXPECT_EQ(s.at(160, 121), pack(191, 191, 191));
    EXPECT_TRUE(s.guardsIntact());
}

TEST_P(FxFilterCases, ZoomBlurFactorOneKeepsAndFactorZeroPullsTheCentre)
{
    std::mt19937 random(3);
    const std::vector<Pixel32> picture = fxtest::randomPixels(random, kScreenPixels);
    // The centre is (160 + dx, 120 + dy). The pairs put it in the middle, in the first and last
    // corner of the screen, and at an ordinary place off the middle.
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-160, -120}, std::pair{159, 119}, std::pair{37, -80}}) {
        GuardedScreen s;
        std::copy(picture.begin(), picture.end(), s.pixels());
        GetParam().zoom(s.pixels(), dx, dy, 1.0f);
        int wrong = 0;
        for (int i = 0; i < kScreenPixels; ++i)
            wrong += s.pixels()[i] != (picture[i] & 0x00FFFFFFu);
        EXPECT_EQ(wrong, 0) << dx << "," << dy;

        std::copy(picture.begin(), picture.end(), s.pixels());
        GetParam().zoom(s.pixels(), dx, dy, 0.0f);
        // Read from the untouched picture, which is right although the filter works in place: the
        // centre samples itself and keeps its value, so pixels visited before and after it see the
        // same colour.
        const Pixel32 c = picture[(120 + dy) * kScreenWidth + 160 + dx];
        wrong = 0;
        for (int i = 0; i < kScreenPixels; ++i) {
            const Pixel32 p = picture[i];
            const Pixel32 expected =
                pack((red(p) + 3 * red(c)) >> 2, (green(p) + 3 * green(c)) >> 2, (blue(p) + 3 * blue(c)) >> 2);
            wrong += s.pixels()[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << dx << "," << dy;
        EXPECT_TRUE(s.guardsIntact());
    }
}

// Averaging equal values must give the value back: (c + 3c) >> 2 = c, and 8c / 8 = c. A sample
// from outside the screen or a rounding step would disturb the flat colour.
TEST_P(FxFilterCases, BlursLeaveAUniformScreenUnchanged)
{
    const Pixel32 colour = pack(77, 140, 3);
    for (int variant = 0; variant < 5; ++variant) {
        GuardedScreen s(colour);
        switch (variant) {
        case 0:
            GetParam().zoom(s.pixels(), 12, -7, 0.83f);
            break;
        case 1:
            GetParam().zoom(s.pixels(), -160, 119, 0.0f);
            break;
        case 2:
            GetParam().shiftZoom(s.pixels(), 5, 5, 0);
            break;
        case 3:
            GetParam().shiftZoom(s.pixels(), -30, 40, 3);
            break;
        case 4:
            GetParam().box(s.pixels());
            break;
        }
        // Compares the whole storage, so the guards round the screen are checked along with the
        // pixels.
        EXPECT_EQ(s.storage, GuardedScreen(colour).storage) << "variant " << variant;
    }
}

TEST_P(FxFilterCases, ShiftZoomBlurActsLikeAFactor)
{
    // Shift 0 samples the centre for every pixel: the same result as factor 0.
    std::mt19937 random(5);
    // One picture is copied to both screens, since the two filters can agree only if they start
    // from the same pixels.
    const std::vector<Pixel32> picture = fxtest::randomPixels(random, kScreenPixels);
    GuardedScreen shifted, zoomed;
    std::copy(picture.begin(), picture.end(), shifted.pixels());
    std::copy(picture.begin(), picture.end(), zoomed.pixels());
    GetParam().shiftZoom(shifted.pixels(), 20, -30, 0);
    GetParam().zoom(zoomed.pixels(), 20, -30, 0.0f);
    EXPECT_EQ(shifted.storage, zoomed.storage);

    // Shift 1 from one bright pixel: the arithmetic shift rounds down, so left of and above
    // the centre a sample moves at least one step in ((159, 120) samples the centre and
    // streaks on), while right of and below it a distance of 1 shifts to 0 and (161, 120)
    // samples itself.
    GuardedScreen s;
    s.at(160, 120) = pack(0, 0, 255);
    GetParam().shiftZoom(s.pixels(), 0, 0, 1);
    // One step left of the centre the distance is -1, and -1 >> 1 is still -1, so the sample is
    // the centre: 3 * 255 >> 2 = 191. At 158, -2 >> 1 = -1 samples 159, already written: 3 * 191
    // >> 2 = 143.
    EXPECT_EQ(s.at(159, 120), pack(0, 0, 191));
    EXPECT_EQ(s.at(158, 120), pack(0, 0, 143));
    EXPECT_EQ(s.at(160, 119), pack(0, 0, 191));
    EXPECT_EQ(s.at(161, 120), 0u);
    EXPECT_EQ(s.at(160, 121), 0u);
}

// The values follow from taking the mean of the eight neighbours, without the pixel itself, down
// each column and then on to the next. (9, 9) sees only the bright pixel: 255 / 8 = 31. (9, 10)
// adds that new 31: 286 / 8 = 35. (10, 9) sees 31 + 35 + 3 + 255 = 324, giving 40. (10, 10) sees
// 31 + 35 + 36 + 40 = 142, giving 17. Going row by row, or from a copy, would give other numbers.
TEST_P(FxFilterCases, BoxBlurOfOnePixelShowsTheInPlaceSkew)
{
    GuardedScreen s;
    s.at(10, 10) = pack(0, 255, 0);
    GetParam().box(s.pixels());
    struct Expected {
        int x, y, value;
    };
    const Expected cases[] = {{9, 9, 31}, {10, 9, 40}, {9, 10, 35}, {10, 10, 17}, {9, 11, 36}, {10, 8, 3}};
    for (const Expected &e : cases)
        EXPECT_EQ(s.at(e.x, e.y), pack(0, e.value, 0)) << e.x << "," << e.y;
    EXPECT_TRUE(s.guardsIntact());
}

TEST_P(FxFilterCases, BoxBlurNeverWritesTheOutermostRowsAndColumns)
{
    std::mt19937 random(11);
    const std::vector<Pixel32> picture = fxtest::randomPixels(random, kScreenPixels);
    GuardedScreen s;
    std::copy(picture.begin(), picture.end(), s.pixels());
    GetParam().box(s.pixels());
    int changed = 0;
    // Compares with the full original value, top byte included, because a border pixel must not be
    // written at all. Corners are visited by both loops, which does no harm to a count that must
    // be 0.
    for (int x = 0; x < kScreenWidth; ++x)
        for (int y : {0, kScreenHeight - 1})
            changed += s.at(x, y) != picture[y * kScreenWidth + x];
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x : {0, kScreenWidth - 1})
            changed += s.at(x, y) != picture[y * kScreenWidth + x];
    EXPECT_EQ(changed, 0);
    // The first pixel inside the border is written, and a written pixel has its top byte cleared.
    EXPECT_EQ(s.at(1, 1) >> 24, 0u);
    EXPECT_TRUE(s.guardsIntact());
}

TEST_P(FxFilterCases, ScaleBrightnessTruncatesTheFactorAndTheQuotient)
{
    struct Case {
        float factor;
        int in, out;
    };
    // The factor becomes b = trunc(factor * 255), then the value becomes value * b / 255, cut off
    // again. For 0.9, b is 229, and 100 * 229 / 255 = 89.8 gives 89. For 0.5, b is 127, so 200
    // gives 99 and not 100. Factor 1 gives b = 255 and changes nothing.
    const Case cases[] = {{0.9f, 255, 229}, {0.9f, 100, 89}, {0.5f, 200, 99}, {0.95f, 255, 242},
                          {1.0f, 255, 255}, {1.0f, 17, 17},  {0.0f, 255, 0},  {0.5f, 1, 0}};
    for (const Case &c : cases) {
        // The top byte is filled on purpose: the expected colours have none, so the filter must
        // clear it even at factor 1.
        GuardedScreen s(pack(c.in, c.in, c.in) | 0xAB000000u);
        GetParam().brightness(s.pixels(), c.factor);
        EXPECT_EQ(s.at(0, 0), pack(c.out, c.out, c.out)) << c.factor << " " << c.in;
        EXPECT_EQ(s.at(319, 239), pack(c.out, c.out, c.out)) << c.factor << " " << c.in;
        EXPECT_TRUE(s.guardsIntact());
    }
}

// The last argument turns the name of the set into the end of the test's name. GoogleTest allows
// only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Both, FxFilterCases, testing::Values(kFast, kPlain),
                         [](const testing::TestParamInfo<Filters> &info) { return info.param.name; });

// --- The fast versions against the oracle ------------------------------------------------

template <typename Apply>
void expectSameAsOracle(std::mt19937 &random, Apply apply, const std::string &what)
{
    // Draws both pictures from the caller's generator, so successive calls work on different
    // pictures. The ASSERT lines leave only this function: after a failure the caller goes on with
    // its next round.
    for (bool spotty : {false, true}) {
        const std::vector<Pixel32> picture =
            spotty ? fxtest::spottyPixels(random, kScreenPixels) : fxtest::randomPixels(random, kScreenPixels);
        GuardedScreen fast, plain;
        std::copy(picture.begin(), picture.end(), fast.pixels());
        std::copy(picture.begin(), picture.end(), plain.pixels());
        apply(fast.pixels(), plain.pixels());
        ASSERT_TRUE(fast.guardsIntact()) << what;
        ASSERT_EQ(fxtest::countDifferences(fast.screen(), plain.screen()), 0) << what << (spotty ? " spotty" : "");
    }
}

TEST(FxFiltersAgainstOracle, ZoomBlur)
{
    std::mt19937 random(21);
    std::uniform_int_distribution<int> dx(-160, 159), dy(-120, 119);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    const float fixedFactors[] = {0.95f, 0.78f, 1.0f, 0.0f, 0.5f, 0.999f};
    for (int round = 0; round < 40; ++round) {
        // The first six rounds keep the centre in the middle and go through the fixed factors. The
        // random ranges cover just the offsets that keep the centre on the screen, from 0 to 319
        // across and 0 to 239 down.
        const int x = round < 6 ? 0 : dx(random), y = round < 6 ? 0 : dy(random);
        const float f = round < 6 ? fixedFactors[round] : factor(random);
        expectSameAsOracle(
            random,
            [&](Pixel32 *a, Pixel32 *b) {
                zoomBlur(a, x, y, f);
                fxref::zoomBlur(b, x, y, f);
            },
            "zoom " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(f));
    }
    for (auto [x, y] : {std::pair{-160, -120}, std::pair{159, 119}, std::pair{-160, 119}, std::pair{159, -120}})
        expectSameAsOracle(
            random,
            [&](Pixel32 *a, Pixel32 *b) {
                zoomBlur(a, x, y, 0.9f);
                fxref::zoomBlur(b, x, y, 0.9f);
            },
            "zoom corner " + std::to_string(x) + "," + std::to_string(y));
}

TEST(FxFiltersAgainstOracle, ShiftZoomBlur)
{
    std::mt19937 random(22);
    std::uniform_int_distribution<int> dx(-160, 159), dy(-120, 119), shift(0, 31);
    for (int round = 0; round < 30; ++round) {
        // Shifts 0 to 9 are each used once. Distances stay below 512, so from 9 on a shift leaves
        // only 0 or -1. The random rounds go up to 31, the largest shift defined for a 32-bit
        // value.
        const int x = dx(random), y = dy(random), s = round < 10 ? round : shift(random);
        expectSameAsOracle(
            random,
            [&](Pixel32 *a, Pixel32 *b) {
                shiftZoomBlur(a, x, y, s);
                fxref::shiftZoomBlur(b, x, y, s);
            },
            "shift zoom " + std::to_string(x) + "," + std::to_string(y) + " >> " + std::to_string(s));
    }
}

TEST(FxFiltersAgainstOracle, BoxBlurAndBrightness)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    for (int round = 0; round < 8; ++round)
        expectSameAsOracle(
            random,
            [](Pixel32 *a, Pixel32 *b) {
                boxBlur(a);
                fxref::boxBlur(b);
            },
            "box");
    for (int round = 0; round < 256 + 20; ++round) {
        // Every whole b = trunc(factor * 255) once, then random factors.
        const float f = round < 256 ? (round + 0.5f) / 255.0f : factor(random);
        expectSameAsOracle(
            random,
            [&](Pixel32 *a, Pixel32 *b) {
                scaleBrightness(a, f);
                fxref::scaleBrightness(b, f);
            },
            "brightness " + std::to_string(f));
    }
}

TEST(FxFiltersAgainstOracle, SceneOneFrameSequence)
{
    // Zoom, box blur and brightness one after another, as a frame of the opening scene does.
    std::mt19937 random(24);
    for (int frame = 0; frame < 6; ++frame) {
        const float t = 1.7f * frame;
        const int dx = static_cast<std::int16_t>(50 * std::cos(double(t)));
        const int dy = static_cast<std::int16_t>(10 * std::cos(t / 2.0));
        // The sum can reach 1.02, so it is held at 1. Frames 3, 4 and 5 meet that limit; frame 0
        // starts at 0.9.
        const float f = std::min(1.0f, float(0.9 + 0.12 * std::sin(t / 4.0)));
        const float b = float(0.5 + 0.5 * std::sin(t / 4.0));
        expectSameAsOracle(
            random,
            [&](Pixel32 *a, Pixel32 *p) {
                // The three filters run on one buffer without a fresh picture in between. A small
                // difference in an early filter spreads through the later ones, and an output that
                // one leaves must suit the next as input.
                zoomBlur(a, dx, dy, f), boxBlur(a), scaleBrightness(a, b);
                fxref::zoomBlur(p, dx, dy, f), fxref::boxBlur(p), fxref::scaleBrightness(p, b);
            },
            "frame " + std::to_string(frame));
    }
}

} // namespace
