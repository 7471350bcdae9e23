// Whole-screen filters in place: zoom blurs, box blur, brightness scale.
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "fx/fx_local.h"

using namespace fx_local;

namespace {

// --- Zoom blurs -------------------------------------------------------------------------
//
// Both zoom blurs visit four quadrants, each walking outward from the centre (cx, cy),
// columns outer, and replace each pixel by blendQuarter(itself, its sample). Every sample
// lies between the pixel and the centre, on the centre's side or on the pixel itself, so
// when a pixel is visited its sample already holds its final value, and the pixel itself
// still holds its old one. The result is therefore that of any walk in which each sample is
// final before it is read. Walking rows outward from the centre row (upper rows from cy
// up, then lower rows from cy + 1 down) has that property: a sample in another row lies in
// a row finished earlier, so such a row has no dependency inside itself and is done in one
// straight sweep; only a row that samples itself (sy == y) is walked from the centre column
// outward, left half then right half, as the quadrants do.

Pixel32 *blendFromRow(Pixel32 *row, const Pixel32 *sampleRow, const std::int16_t *sampleColumn)
{
    const VectorPaths *paths = vectorPaths();
    int x = paths != nullptr ? paths->blendFromRow(row, sampleRow, sampleColumn, kScreenWidth) : 0;
    for (; x < kScreenWidth; ++x)
        row[x] = blendQuarter(row[x], sampleRow[sampleColumn[x]]);
    return row;
}

// A row whose sample row is itself: left half from the centre column leftward, then the
// right half from the column after it rightward, as the quadrant passes visit it.
void blendWithinRow(Pixel32 *row, const std::int16_t *sampleColumn, int cx)
{
    for (int x = cx; x >= 0; --x)
        row[x] = blendQuarter(row[x], row[sampleColumn[x]]);
    for (int x = cx + 1; x < kScreenWidth; ++x)
        row[x] = blendQuarter(row[x], row[sampleColumn[x]]);
}

void zoomRows(Pixel32 *screen, int cx, int cy, const std::int16_t *sampleColumn, const std::int16_t *sampleRow)
{
    auto doRow = [&](int y) {
        Pixel32 *row = screen + y * kScreenWidth;
        if (sampleRow[y] == y)
            blendWithinRow(row, sampleColumn, cx);
        else
            blendFromRow(row, screen + sampleRow[y] * kScreenWidth, sampleColumn);
    };
    for (int y = cy; y >= 0; --y)
        doRow(y);
    for (int y = cy + 1; y < kScreenHeight; ++y)
        doRow(y);
}

// --- Box blur ---------------------------------------------------------------------------
//
// A pixel spread over 64 bits: blue in bits 0..15, red in bits 16..31, green in bits 40..55
// (green keeps its place 8 bits up inside the high word). Eight of them add without any
// lane reaching the next, and one shift right by 3 and a mask give the spread mean.
constexpr std::uint64_t kSpreadMask = 0x0000FF0000FF00FFull;

inline std::uint64_t spread(Pixel32 p) { return (p & kRedBlue) | (static_cast<std::uint64_t>(p & kGreen) << 32); }
inline Pixel32 unspread(std::uint64_t e) { return static_cast<Pixel32>(e) | static_cast<Pixel32>(e >> 32); }

} // namespace

void zoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, float factor)
{
    const int cx = kScreenCentreX + dx;
    const int cy = kScreenCentreY + dy;
    // Sample positions: the integer distance times the factor plus the centre, in double
    // (exact for these magnitudes), truncated; never negative for factors in 0..1.
    std::int16_t sampleColumn[kScreenWidth];
    std::int16_t sampleRow[kScreenHeight];
    for (int x = 0; x < kScreenWidth; ++x)
        sampleColumn[x] = static_cast<std::int16_t>(static_cast<double>(x - cx) * static_cast<double>(factor) + cx);
    for (int y = 0; y < kScreenHeight; ++y)
        sampleRow[y] = static_cast<std::int16_t>(static_cast<double>(y - cy) * static_cast<double>(factor) + cy);
    zoomRows(screen, cx, cy, sampleColumn, sampleRow);
}

void shiftZoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, std::int32_t shift)
{
    const int cx = kScreenCentreX + dx;
    const int cy = kScreenCentreY + dy;
    // Arithmetic shift of the signed distance: rounds toward minus infinity, so a pixel left
    // of or above the centre always moves at least one step towards it.
    std::int16_t sampleColumn[kScreenWidth];
    std::int16_t sampleRow[kScreenHeight];
    for (int x = 0; x < kScreenWidth; ++x)
        sampleColumn[x] = static_cast<std::int16_t>(x - ((x - cx) >> shift));
    for (int y = 0; y < kScreenHeight; ++y)
        sampleRow[y] = static_cast<std::int16_t>(y - ((y - cy) >> shift));
    zoomRows(screen, cx, cy, sampleColumn, sampleRow);
}

// Columns 1..318 outer, rows 1..238 inner, in place: the left column and the pixel above are
// already blurred when a pixel is computed, the right column and the pixel below are not.
// Three spread columns travel along: the finished column x - 1, the old column x and the
// old column x + 1 (spread as it is read). Each row then needs one three-row sum of
// left + right, the pixel below and the pixel just computed above.
void boxBlur(Pixel32 *screen)
{
    constexpr int w = kScreenWidth;
    constexpr int h = kScreenHeight;
    std::uint64_t columns[3][h];
    std::uint64_t *left = columns[0];
    std::uint64_t *centre = columns[1];
    std::uint64_t *right = columns[2];
    for (int y = 0; y < h; ++y) {
        left[y] = spread(screen[y * w]);
        centre[y] = spread(screen[y * w + 1]);
    }
    for (int x = 1; x <= w - 2; ++x) {
        const Pixel32 *next = screen + x + 1;
        right[0] = spread(next[0]);
        right[1] = spread(next[w]);
        std::uint64_t sidesAbove = left[0] + right[0];
        std::uint64_t sides = left[1] + right[1];
        std::uint64_t above = centre[0];
        Pixel32 *out = screen + w + x;
        for (int y = 1; y <= h - 2; ++y, out += w) {
            right[y + 1] = spread(next[(y + 1) * w]);
            const std::uint64_t sidesBelow = left[y + 1] + right[y + 1];
            const std::uint64_t sum = sidesAbove + sides + sidesBelow + centre[y + 1] + above;
            const std::uint64_t mean = (sum >> 3) & kSpreadMask;
            *out = unspread(mean);
            // The finished value replaces the old one: column x becomes the next left column.
            centre[y] = mean;
            above = mean;
            sidesAbove = sides;
            sides = sidesBelow;
        }
        std::uint64_t *spent = left;
        left = centre;
        centre = right;
        right = spent;
    }
}

// b = trunc(factor * 255) (single precision), then c * b / 255 per channel, truncated.
//
// SSE2: each channel sits alone in a 16-bit lane (blue and red where they are, green moved
// down by 8) and one high-half multiply by m = ceil(b * 65536 / 255) gives the quotient:
// m / 65536 exceeds b / 255 by less than 1 / 65536, so for c <= 255 the product exceeds
// c * b / 255 by less than 255 / 65536 < 1 / 255, too little to reach the next whole number.
// m would not fit 16 bits for b = 255, where c * 255 / 255 = c anyway.
void scaleBrightness(Pixel32 *screen, float factor)
{
    const auto b = static_cast<std::int16_t>(factor * 255);
    const auto ub = static_cast<std::uint32_t>(b);
    const VectorPaths *paths = vectorPaths();
    int i = paths != nullptr ? paths->scaleBrightness(screen, kScreenPixels, ub) : 0;
    // Two 16-bit products per word; x / 255 = (x + (x >> 8) + 1) >> 8 for x <= 255 * 255.
    for (; i < kScreenPixels; ++i) {
        const Pixel32 p = screen[i];
        const std::uint32_t rb = (p & kRedBlue) * ub;
        const std::uint32_t g = ((p & kGreen) >> 8) * ub;
        const std::uint32_t rbq = ((rb + ((rb >> 8) & kRedBlue) + 0x00010001u) >> 8) & kRedBlue;
        const std::uint32_t gq = (g + (g >> 8) + 1) >> 8;
        screen[i] = rbq | (gq << 8);
    }
}
