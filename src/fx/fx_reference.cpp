// The oracle: each effect computed pixel by pixel in the order its definition gives.
#include "fx/fx_reference.h"

#include "common/config.h"

namespace fxref {

namespace {

// Old value counts once and the sample three times. A channel sum is at most 4 * 255 = 1020, so
// the shift by 2 leaves each channel within the 0..255 that pack needs. For example d = 100 and s
// = 200 give 700 >> 2 = 175.
Pixel32 blend(Pixel32 d, Pixel32 s)
{
    return pack((red(d) + 3 * red(s)) >> 2, (green(d) + 3 * green(s)) >> 2, (blue(d) + 3 * blue(s)) >> 2);
}

std::uint32_t saturate(std::uint32_t c) { return c > 255 ? 255 : c; }

// One quadrant pass of either zoom blur: columns from x0 to x1 (outer), rows from y0 to y1.
template <typename SampleColumn, typename SampleRow>
void zoomPass(Pixel32 *screen, int x0, int x1, int y0, int y1, SampleColumn sampleColumn, SampleRow sampleRow)
{
    // Both ends are inclusive and the direction comes from their order, so a pass cannot express
    // an empty range; zoomPasses tests for that before calling.
    const int stepX = x0 <= x1 ? 1 : -1;
    const int stepY = y0 <= y1 ? 1 : -1;
    for (int x = x0; x != x1 + stepX; x += stepX) {
        const int sx = sampleColumn(x);
        for (int y = y0; y != y1 + stepY; y += stepY) {
            const int sy = sampleRow(y);
            Pixel32 &d = screen[y * kScreenWidth + x];
            // The sample is read from the screen being written, so the walk order decides whether
            // it is old or already blended. A pixel that samples itself keeps its value: (c + 3c)
            // >> 2 = c.
            d = blend(d, screen[sy * kScreenWidth + sx]);
        }
    }
}

template <typename SampleColumn, typename SampleRow>
void zoomPasses(Pixel32 *screen, int cx, int cy, SampleColumn sampleColumn, SampleRow sampleRow)
{
    const int right = kScreenWidth - 1;
    const int bottom = kScreenHeight - 1;
    // The centre row and column belong to the upper and left passes, so no pixel is blended twice.
    // With cx = 319 the right half is empty; unguarded, its pass would walk backwards from column
    // 320.
    if (cx >= 0 && cy >= 0)
        zoomPass(screen, cx, 0, cy, 0, sampleColumn, sampleRow);
    if (cx + 1 <= right && cy >= 0)
        zoomPass(screen, cx + 1, right, cy, 0, sampleColumn, sampleRow);
    if (cx >= 0 && cy + 1 <= bottom)
        zoomPass(screen, cx, 0, cy + 1, bottom, sampleColumn, sampleRow);
    if (cx + 1 <= right && cy + 1 <= bottom)
        zoomPass(screen, cx + 1, right, cy + 1, bottom, sampleColumn, sampleRow);
}

} // namespace

void blitAdd(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
             Pixel32 *screen)
{
    for (std::int16_t i = 0; i < height; ++i)
        for (std::int16_t j = 0; j < width; ++j) {
            // Only the linear index is tested, so columns wrap both ways: at y = 10, x + j = 320
            // lands on row 11, column 0, and x + j = -1 on row 9, column 319.
            const std::int32_t target = (y + i) * kScreenWidth + x + j;
            if (target < 0 || target >= kScreenPixels)
                continue;
            const Pixel32 s = image[i * width + j];
            const Pixel32 d = screen[target];
            screen[target] =
                pack(saturate(red(s) + red(d)), saturate(green(s) + green(d)), saturate(blue(s) + blue(d)));
        }
}

void zoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, float factor)
{
    const int cx = kScreenCentreX + dx;
    const int cy = kScreenCentreY + dy;
    // Truncation comes after the centre is added. With cx = 160 and factor 0.5, column 157 gives
    // 158.5 and samples 158, while column 163 gives 161.5 and samples 161.
    zoomPasses(
        screen, cx, cy,
        [&](int x) { return static_cast<int>(static_cast<double>(x - cx) * static_cast<double>(factor) + cx); },
        [&](int y) { return static_cast<int>(static_cast<double>(y - cy) * static_cast<double>(factor) + cy); });
}

void shiftZoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, std::int32_t shift)
{
    const int cx = kScreenCentreX + dx;
    const int cy = kScreenCentreY + dy;
    // With shift 4, a pixel one column left of the centre samples the centre (-1 >> 4 is -1), but
    // pixels up to 15 columns right of it sample their own column.
    zoomPasses(
        screen, cx, cy, [&](int x) { return x - ((x - cx) >> shift); }, [&](int y) { return y - ((y - cy) >> shift); });
}

void boxBlur(Pixel32 *screen)
{
    for (int x = 1; x <= kScreenWidth - 2; ++x)
        for (int y = 1; y <= kScreenHeight - 2; ++y) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx == x && ny == y)
                        continue;
                    const Pixel32 p = screen[ny * kScreenWidth + nx];
                    r += red(p);
                    g += green(p);
                    b += blue(p);
                }
            // Stored at once, so the next row and the next column sum this new value. Eight
            // neighbours total at most 2040, and 2040 >> 3 = 255.
            screen[y * kScreenWidth + x] = pack(r >> 3, g >> 3, b >> 3);
        }
}

void scaleBrightness(Pixel32 *screen, float factor)
{
    const auto b = static_cast<std::int16_t>(factor * 255);
    for (int i = 0; i < kScreenPixels; ++i) {
        const Pixel32 p = screen[i];
        // Multiplying before dividing keeps the precision: factor 0.5 gives b = 127, and channel
        // 200 becomes 25400 / 255 = 99.
        screen[i] = pack(red(p) * b / 255, green(p) * b / 255, blue(p) * b / 255);
    }
}

void waterStep(std::int16_t *current, std::int16_t *previous)
{
    // Column 255 reads its right-hand neighbours from the following rows, up to entry 65536, just
    // past the grid but inside the field. Its results are zeroed below.
    for (int x = 1; x <= 255; ++x)
        for (int y = 1; y <= 254; ++y) {
            const int i = y * 256 + x;
            const std::int32_t s = current[i - 257] + current[i - 256] + current[i - 255] + current[i - 1] +
                                   current[i + 1] + current[i + 255] + current[i + 256] + current[i + 257];
            previous[i] = static_cast<std::int16_t>((s >> 2) - previous[i]);
            // Damping removes a sixteenth, rounded down: 80 becomes 75, 1 to 15 stay as they are,
            // and -1 becomes 0.
            previous[i] = static_cast<std::int16_t>(previous[i] - (previous[i] >> 4));
        }
    for (int x = 0; x <= 255; ++x) {
        current[x] = current[255 * 256 + x] = 0;
        previous[x] = previous[255 * 256 + x] = 0;
    }
    for (int y = 0; y <= 254; ++y) {
        current[y * 256] = current[y * 256 + 255] = 0;
        previous[y * 256] = previous[y * 256 + 255] = 0;
    }
}

void waterRender(const std::int16_t *heights, Pixel32 *output, const Pixel32 *source)
{
    for (int x = 0; x <= 255; ++x)
        for (int y = 0; y <= 255; ++y) {
            const int i = y * 256 + x;
            const int h = heights[i];
            const int d = h >> 2;
            // Height shifts the sample diagonally: h = 8 at (10, 20) reads texel (8, 18). A column
            // outside 0..255 runs into a neighbouring row.
            int j = (y - d) * 256 + (x - d);
            if (j <= 0)
                j = 0;
            // 64000 is row 250, column 0, so still water below that row shows this one texel
            // throughout.
            if (j >= 64000)
                j = 64000;
            const Pixel32 q = source[j];
            auto shade = [h](std::uint32_t c) {
                const int v = static_cast<int>(c) + h;
                return static_cast<std::uint32_t>(v >= 255 ? 255 : v <= 0 ? 0 : v);
            };
            output[i] = shade(red(q)) * 65536 + shade(green(q)) * 256 + shade(blue(q));
        }
}

} // namespace fxref
