// Single pixels and additive blits onto the 320 x 240 screen.
#include <algorithm>
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "fx/fx_local.h"

namespace {

inline bool onScreen(std::int32_t x, std::int32_t y)
{
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// channel + amount in 32 bits, capped at 255 first, then floored at 0.
inline std::uint32_t addClamp(std::uint32_t channel, std::int32_t amount)
{
    std::int32_t sum = static_cast<std::int32_t>(channel) + amount;
    if (sum > 255)
        sum = 255;
    if (sum < 0)
        sum = 0;
    return static_cast<std::uint32_t>(sum);
}

// Saturating add of one source row onto one screen row of n pixels; the top byte of the
// result is cleared.
inline void addRow(const Pixel32 *source, Pixel32 *target, std::int32_t n)
{
    const fx_local::VectorPaths *paths = fx_local::vectorPaths();
    std::int32_t k = paths != nullptr ? paths->addRow(source, target, n) : 0;
    for (; k < n; ++k)
        target[k] = addSaturate(target[k], source[k]);
}

} // namespace

void putPixel(std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    screen[y * kScreenWidth + x] = pack(red, green, blue);
}

void putPixelClipped(std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     Pixel32 *screen)
{
    if (onScreen(x, y))
        putPixel(x, y, red, green, blue, screen);
}

void addPixel(std::int32_t x, std::int32_t y, std::int32_t red, std::int32_t green, std::int32_t blue, Pixel32 *screen)
{
    Pixel32 &p = screen[y * kScreenWidth + x];
    p = pack(addClamp(::red(p), red), addClamp(::green(p), green), addClamp(::blue(p), blue));
}

void addPixelClipped(std::int32_t x, std::int32_t y, std::int32_t red, std::int32_t green, std::int32_t blue,
                     Pixel32 *screen)
{
    if (onScreen(x, y))
        addPixel(x, y, red, green, blue, screen);
}

// The target of texel (j, i) is element (y + i) * 320 + x + j, formed in 32 bits, so a row
// running past the right edge continues on the next screen row. Only elements outside the
// 76 800-pixel screen are dropped; each row is trimmed to the part whose elements exist.
void blitAdd(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
             Pixel32 *screen)
{
    for (std::int16_t i = 0; i < height; ++i) {
        const std::int32_t base = (y + i) * kScreenWidth + x;
        const std::int32_t first = std::max<std::int32_t>(0, -base);
        const std::int32_t last = std::min<std::int32_t>(width, kScreenPixels - base);
        if (first < last)
            addRow(image + static_cast<std::int32_t>(i) * width + first, screen + base + first, last - first);
    }
}

void blitAddClipped(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
                    Pixel32 *screen)
{
    const std::int32_t firstColumn = std::max<std::int32_t>(0, -x);
    const std::int32_t lastColumn = std::min<std::int32_t>(width, kScreenWidth - x);
    const std::int32_t firstRow = std::max<std::int32_t>(0, -y);
    const std::int32_t lastRow = std::min<std::int32_t>(height, kScreenHeight - y);
    if (firstColumn >= lastColumn)
        return;
    for (std::int32_t i = firstRow; i < lastRow; ++i)
        addRow(image + i * width + firstColumn, screen + (y + i) * kScreenWidth + x + firstColumn,
               lastColumn - firstColumn);
}

void blitScreen(const Pixel32 *image, Pixel32 *screen) { std::copy_n(image, kScreenPixels, screen); }

// Sizes and sample positions are formed in single precision (an int with a float gives a
// float) and truncated toward zero. Each output pixel is a distinct target, so the order of
// the walk does not change the result: rows are walked outer here, with the source column
// of every visible output column computed once into a table.
void blitScaledAdd(const Pixel32 *image, std::int32_t width, std::int32_t height, float scaleX, float scaleY,
                   std::int32_t centreX, std::int32_t centreY, Pixel32 *screen)
{
    const float scaledWidth = static_cast<float>(width) * scaleX;
    const float scaledHeight = static_cast<float>(height) * scaleY;
    const auto outWidth = static_cast<std::int32_t>(scaledWidth);
    const auto outHeight = static_cast<std::int32_t>(scaledHeight);
    if (outWidth <= 0 || outHeight <= 0)
        return;
    const std::int32_t left = centreX - static_cast<std::int32_t>(scaledWidth * 0.5);
    const std::int32_t top = centreY - static_cast<std::int32_t>(scaledHeight * 0.5);

    const std::int32_t firstColumn = std::max<std::int32_t>(0, -left);
    const std::int32_t lastColumn = std::min<std::int32_t>(outWidth, kScreenWidth - left);
    const std::int32_t firstRow = std::max<std::int32_t>(0, -top);
    const std::int32_t lastRow = std::min<std::int32_t>(outHeight, kScreenHeight - top);
    if (firstColumn >= lastColumn || firstRow >= lastRow)
        return;

    // A quotient that float rounding lifts to the image's width or height would read past
    // the image; it is held on the last texel instead.
    std::int32_t sourceColumn[kScreenWidth];
    for (std::int32_t i = firstColumn; i < lastColumn; ++i)
        sourceColumn[i - firstColumn] =
            std::min<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(i) / scaleX), width - 1);

    for (std::int32_t j = firstRow; j < lastRow; ++j) {
        const std::int32_t v =
            std::min<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(j) / scaleY), height - 1);
        const Pixel32 *sourceRow = image + v * width;
        Pixel32 *target = screen + (top + j) * kScreenWidth + left;
        for (std::int32_t i = firstColumn; i < lastColumn; ++i)
            target[i] = addSaturate(target[i], sourceRow[sourceColumn[i - firstColumn]]);
    }
}
