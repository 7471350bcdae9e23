// Water ripples: one step, the render's displacement and shading, seeding, and the fast
// step and render against the oracle.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fx/fx.h"
#include "fx/fx_reference.h"
#include "fx_support.h"

namespace {

constexpr std::int16_t kFieldGuard = 0x5A5A;
// Two rows of 256 cells on each side, so a step that reads or writes one row too far stays inside
// the vector and a stray write can be detected.
constexpr int kFieldGuardCells = 512;

// A 76 800-entry field with guard cells on both sides.
struct Field {
    // This initialiser runs before the constructor body, so all cells first hold the guard value
    // and the constructor then zeroes just the middle part.
    std::vector<std::int16_t> storage = std::vector<std::int16_t>(kWaterEntries + 2 * kFieldGuardCells, kFieldGuard);
    Field() { std::fill(cells(), cells() + kWaterEntries, std::int16_t{0}); }
    // The pointer is computed from the object's own vector on each call, so a copied Field works
    // on its own cells.
    std::int16_t *cells() { return storage.data() + kFieldGuardCells; }
    // Rows are 256 cells wide, so the 76 800 entries make 300 rows, of which the simulation uses
    // the first 256.
    std::int16_t &at(int x, int y) { return cells()[y * 256 + x]; }
    bool guardsIntact() const
    {
        for (int i = 0; i < kFieldGuardCells; ++i)
            if (storage[i] != kFieldGuard || storage[kFieldGuardCells + kWaterEntries + i] != kFieldGuard)
                return false;
        return true;
    }
};

// Pairs a routine with a name for failure messages, so that the same hand-computed cases run on
// the fast version and on the reference.
struct Step {
    const char *name;
    void (*step)(std::int16_t *, std::int16_t *);
};
const Step kSteps[] = {{"fast", waterStep}, {"reference", fxref::waterStep}};

TEST(FxWater, OneStepFromSingleCells)
{
    struct Case {
        const char *what;
        int cx, cy, current;  // one current cell
        int px, py, previous; // one previous cell
        int ex, ey, next;     // one cell of the next state
    };
    // With S the sum of the eight neighbours in the current field, the expected values follow v =
    // (S >> 2) - previous, then v - (v >> 4). A raised neighbour of 100 gives 25 - 1 = 24; with a
    // previous value of 8 it gives 17 - 1 = 16. Shifts round down, so S = -5 gives v = -2 and then
    // -2 + 1 = -1. The cell itself is not part of S.
    const Case cases[] = {
        {"neighbour of a raised cell", 10, 10, 100, 0, 0, 0, 9, 9, 24},
        {"other side", 10, 10, 100, 0, 0, 0, 11, 11, 24},
        {"the raised cell itself", 10, 10, 100, 0, 0, 0, 10, 10, 0},
        {"previous 8 in a neighbour", 10, 10, 100, 11, 10, 8, 11, 10, 16},
        {"damping of -25", 50, 50, 0, 60, 60, 25, 60, 60, -23},
        {"a neighbour sum of -5 rounds down", 30, 30, -5, 0, 0, 0, 31, 30, -1},
        {"raindrop cell", 100, 100, 512, 100, 100, 512, 100, 100, -480},
        {"raindrop neighbour", 100, 100, 512, 100, 100, 512, 99, 101, 120},
    };
    for (const Step &step : kSteps)
        for (const Case &c : cases) {
            Field current, previous;
            current.at(c.cx, c.cy) = static_cast<std::int16_t>(c.current);
            previous.at(c.px, c.py) = static_cast<std::int16_t>(previous.at(c.px, c.py) + c.previous);
            // The next state overwrites the previous field in place, so the result is read from
            // there.
            step.step(current.cells(), previous.cells());
            EXPECT_EQ(previous.at(c.ex, c.ey), c.next) << step.name << ": " << c.what;
            EXPECT_EQ(current.at(c.cx, c.cy), c.current) << step.name << ": the current field is only read";
            EXPECT_TRUE(current.guardsIntact() && previous.guardsIntact());
        }
}

TEST(FxWater, StepWrapsTo16BitsAndZeroesTheBorderOfBothFields)
{
    for (const Step &step : kSteps) {
        Field current, previous;
        // Eight neighbours of 32767: S >> 2 = 65534, wrapped to -2, damped to -1.
        for (int y = 19; y <= 21; ++y)
            for (int x = 19; x <= 21; ++x)
                current.at(x, y) = 32767;
        current.at(20, 20) = 0;
        // Both borders get non-zero values, so a step that clears just one of the fields fails the
        // count below.
        for (int k = 0; k < 256; ++k) {
            current.at(k, 0) = current.at(k, 255) = current.at(0, k) = current.at(255, k) = 100;
            previous.at(k, 0) = previous.at(k, 255) = previous.at(0, k) = previous.at(255, k) = -7;
        }
        step.step(current.cells(), previous.cells());
        // The wrap has to come before the damping. Damping 65534 first would give 61439, which
        // wraps to -4097 instead of -1.
        EXPECT_EQ(previous.at(20, 20), -1) << step.name;
        int border = 0;
        for (int k = 0; k < 256; ++k)
            for (Field *f : {&current, &previous})
                border += (f->at(k, 0) != 0) + (f->at(k, 255) != 0) + (f->at(0, k) != 0) + (f->at(255, k) != 0);
        EXPECT_EQ(border, 0) << step.name;
        // Cells next to the border see the border values as they were before the step.
        EXPECT_EQ(previous.at(1, 1), ((100 * 5) >> 2) - ((100 * 5) >> 6)) << step.name;
    }
}

std::vector<Pixel32> numberedSource()
{
    std::vector<Pixel32> source(256 * 256);
    // The 16 index bits are split 6, 6 and 4 over red, green and blue, so each texel is unique.
    // The base of 40 leaves room for small negative shades without reaching 0. The two top bits
    // are set so that a render passing them through is noticed.
    for (int i = 0; i < 256 * 256; ++i)
        source[i] = pack(40 + (i >> 10), 40 + ((i >> 4) & 63), 40 + (i & 15)) | 0xC0000000u;
    return source;
}

struct Render {
    const char *name;
    void (*render)(const std::int16_t *, Pixel32 *, const Pixel32 *);
};
const Render kRenders[] = {{"fast", waterRender}, {"reference", fxref::waterRender}};

TEST(FxWater, CalmWaterCopiesTheSourceUpToElement64000)
{
    const std::vector<Pixel32> source = numberedSource();
    for (const Render &r : kRenders) {
        Field heights;
        // The expected pixels have a zero top byte, so an output element that was not written
        // keeps 0xFFFFFFFF and is counted.
        std::vector<Pixel32> out(256 * 256, 0xFFFFFFFFu);
        r.render(heights.cells(), out.data(), source.data());
        int wrong = 0;
        // Element 64000 is the start of row 250. From there on, each output pixel repeats that one
        // texel.
        for (int i = 0; i < 256 * 256; ++i)
            wrong += out[i] != (source[i < 64000 ? i : 64000] & 0x00FFFFFFu);
        EXPECT_EQ(wrong, 0) << r.name;
    }
}

TEST(FxWater, HeightsDisplaceAndShade)
{
    struct Case {
        int x, y, height, sourceX, sourceY, shade;
    };
    // A height of 4 moves the sample by one texel up and left, so 512 at (200, 200) reads (72,
    // 72), and a negative height moves it down and right. The shift acts on the flat index: 20 at
    // (2, 10) moves by 5, giving 5 * 256 - 3 = 1277, which is column 253 of row 4. The index is
    // then held between 0 and 64 000.
    const Case cases[] = {
        {200, 200, 512, 72, 72, 512},   // up-left and brightened to white
        {10, 10, -4, 11, 11, -4},       // down-right and darkened
        {0, 0, 400, 0, 0, 400},         // index -25 700 held at 0
        {255, 255, -400, 0, 250, -400}, // index beyond 64 000 held at 64 000 (texel (0, 250))
        {5, 5, 3, 5, 5, 3},             // heights below 4 shade without moving
        {5, 6, -32768, 0, 250, -32768},
        {2, 10, 20, 253, 4, 20}, // no wrap in x: two columns left of column 0 is the row above
    };
    const std::vector<Pixel32> source = numberedSource();
    for (const Render &r : kRenders)
        for (const Case &c : cases) {
            Field heights;
            heights.at(c.x, c.y) = static_cast<std::int16_t>(c.height);
            std::vector<Pixel32> out(256 * 256);
            r.render(heights.cells(), out.data(), source.data());
            const Pixel32 q = source[c.sourceY * 256 + c.sourceX];
            // The height itself is added to each channel. The channel is made a signed int first,
            // because a negative sum in unsigned arithmetic would wrap to a huge value and not
            // clamp to 0.
            auto shade = [&](std::uint32_t ch) { return std::uint32_t(std::clamp(int(ch) + c.shade, 0, 255)); };
            EXPECT_EQ(out[c.y * 256 + c.x], pack(shade(red(q)), shade(green(q)), shade(blue(q))))
                << r.name << " at " << c.x << "," << c.y;
        }
}

TEST(FxWater, SeedingSetsRedCellsBelow64000Only)
{
    std::vector<Pixel32> stencil(256 * 256, 0);
    // Full green and blue with no red must not seed, while a red of 1 in the next texel is enough.
    // The elements 63999 and 64000 sit on either side of the limit.
    stencil[5] = pack(0, 255, 255) | 0xFF000000u;
    stencil[6] = pack(1, 0, 0);
    stencil[63999] = pack(200, 0, 0);
    stencil[64000] = pack(255, 0, 0);
    stencil[65535] = pack(255, 0, 0);
    Field heights;
    // Its stencil texel is black, so this cell must keep its value: seeding adds to a field and
    // does not clear it.
    heights.at(7, 0) = -3;
    waterSeedFromImage(heights.cells(), stencil.data());
    int seeded = 0;
    for (int i = 0; i < kWaterEntries; ++i)
        seeded += heights.cells()[i] != 0;
    // The three non-zero cells are 6, 63999 and the -3 stored beforehand.
    EXPECT_EQ(seeded, 3);
    EXPECT_EQ(heights.cells()[6], 100);
    EXPECT_EQ(heights.cells()[63999], 100);
    EXPECT_EQ(heights.at(7, 0), -3);
    EXPECT_TRUE(heights.guardsIntact());
}

TEST(FxWater, ClearZeroesAllEntriesOfBothFields)
{
    Field a, b;
    // The fill covers all 300 rows, so clearing just the 65 536 simulated cells would leave 11 264
    // of them non-zero.
    std::fill(a.cells(), a.cells() + kWaterEntries, std::int16_t{9});
    std::fill(b.cells(), b.cells() + kWaterEntries, std::int16_t{-9});
    clearWaterBuffers(a.cells(), b.cells());
    EXPECT_EQ(std::count(a.cells(), a.cells() + kWaterEntries, 0), kWaterEntries);
    EXPECT_EQ(std::count(b.cells(), b.cells() + kWaterEntries, 0), kWaterEntries);
    EXPECT_TRUE(a.guardsIntact() && b.guardsIntact());
}

TEST(FxWater, StepAndRenderMatchTheOracle)
{
    std::mt19937 random(31);
    const std::vector<Pixel32> source = fxtest::randomPixels(random, 256 * 256);
    for (int round = 0; round < 12; ++round) {
        // Small heights as the scene makes them, then the whole 16-bit range.
        const int range = round < 6 ? 600 : 32768;
        // The upper bound is range - 1 because 32768 does not fit in 16 bits.
        std::uniform_int_distribution<int> height(-range, range - 1);
        Field current, previous;
        for (int i = 0; i < 256 * 256; ++i) {
            current.cells()[i] = static_cast<std::int16_t>(height(random));
            previous.cells()[i] = static_cast<std::int16_t>(height(random));
        }
        // The copies must be taken before the step, which writes to both fields.
        Field plainCurrent = current, plainPrevious = previous;
        waterStep(current.cells(), previous.cells());
        fxref::waterStep(plainCurrent.cells(), plainPrevious.cells());
        ASSERT_EQ(current.storage, plainCurrent.storage) << round;
        ASSERT_EQ(previous.storage, plainPrevious.storage) << round;

        std::vector<Pixel32> fast(256 * 256), plain(256 * 256);
        // After the step the previous field holds the new state, so that is the one to render.
        waterRender(previous.cells(), fast.data(), source.data());
        fxref::waterRender(previous.cells(), plain.data(), source.data());
        ASSERT_EQ(fxtest::countDifferences(fast, plain), 0) << round;
    }
    // A simulation run: stamps, drops and alternating fields over many frames.
    Field a, b, plainA, plainB;
    std::vector<Pixel32> fast(256 * 256), plain(256 * 256);
    for (int frame = 0; frame < 40; ++frame) {
        // The fields swap roles each frame: even frames write the new state into b, odd frames
        // into a, and the render below reads the one just written.
        const bool even = frame % 2 == 0;
        if (even) {
            waterStep(a.cells(), b.cells());
            fxref::waterStep(plainA.cells(), plainB.cells());
        } else {
            waterStep(b.cells(), a.cells());
            fxref::waterStep(plainB.cells(), plainA.cells());
        }
        waterRender(even ? b.cells() : a.cells(), fast.data(), source.data());
        fxref::waterRender(even ? plainB.cells() : plainA.cells(), plain.data(), source.data());
        ASSERT_EQ(fxtest::countDifferences(fast, plain), 0) << "frame " << frame;
        // Both coordinates stay within 63 to 190, well clear of the border; frame 1 gives (100,
        // 116).
        const int x = 63 + (frame * 37) % 128, y = 63 + (frame * 53) % 128;
        // The drop goes into both fields of both pairs, so it is present whichever field the next
        // step reads as current. Leaving out one pair would make the two simulations drift apart.
        a.at(x, y) = b.at(x, y) = plainA.at(x, y) = plainB.at(x, y) = 512;
    }
    // The comparison in the loop covers rendered pixels, which can hide a difference through
    // clamping; this one compares the heights themselves.
    EXPECT_EQ(a.storage, plainA.storage);
    EXPECT_EQ(b.storage, plainB.storage);
}

} // namespace
