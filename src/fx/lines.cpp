// Lines and triangle outlines: one float-stepping walk, four ways of setting a pixel.
#include <cmath>
#include <cstdint>
#include <utility>

#include "common/config.h"
#include "fx/fx.h"

namespace {

// How the running coordinate becomes a pixel coordinate: after it has been rounded to a
// float (RoundedSum), or from the exact sum before that rounding (ExactSum, drawLine alone).
// The exact sum of a float and a float step is formed in double, exact at these magnitudes.
enum class Truncation { RoundedSum, ExactSum };

// Walks from (x0, y0) towards (x1, y1) and calls set(x, y) once per column (|slope| < 1)
// or once per row (otherwise, slope +-1 included); the far endpoint is never set. The
// running coordinate is stepped first, then truncated toward zero, so the first pixel is
// on row trunc(y0 + s) (or column trunc(x0 + m)).
template <Truncation mode, typename Set>
void walkLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Set set)
{
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x0 == x1 && y0 == y1)
        return;

    auto advance = [](float &running, float step) {
        const double exact = static_cast<double>(running) + static_cast<double>(step);
        running += step;
        return static_cast<std::int32_t>(mode == Truncation::ExactSum ? exact : static_cast<double>(running));
    };

    if (x0 != x1) {
        const float s = static_cast<float>(static_cast<std::int64_t>(y1) - y0) /
                        static_cast<float>(static_cast<std::int64_t>(x1) - x0);
        if (s > -1.0f && s < 1.0f) {
            float y = static_cast<float>(y0);
            for (std::int32_t x = x0; x < x1; ++x)
                set(x, advance(y, s));
            return;
        }
    }
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float m =
        static_cast<float>(static_cast<std::int64_t>(x1) - x0) / static_cast<float>(static_cast<std::int64_t>(y1) - y0);
    float x = static_cast<float>(x0);
    for (std::int32_t y = y0; y < y1; ++y)
        set(advance(x, m), y);
}

} // namespace

void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue, Pixel32 *screen)
{
    const Pixel32 colour = pack(red, green, blue);
    walkLine<Truncation::ExactSum>(x0, y0, x1, y1,
                                   [&](std::int32_t x, std::int32_t y) { screen[y * kScreenWidth + x] = colour; });
}

void drawLineClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                     std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    walkLine<Truncation::RoundedSum>(
        x0, y0, x1, y1, [&](std::int32_t x, std::int32_t y) { putPixelClipped(x, y, red, green, blue, screen); });
}

void drawLineAdd(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                 std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    walkLine<Truncation::RoundedSum>(x0, y0, x1, y1,
                                     [&](std::int32_t x, std::int32_t y) { addPixel(x, y, red, green, blue, screen); });
}

void drawLineAddClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    walkLine<Truncation::RoundedSum>(
        x0, y0, x1, y1, [&](std::int32_t x, std::int32_t y) { addPixelClipped(x, y, red, green, blue, screen); });
}

namespace {

using LineRoutine = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t,
                             std::uint8_t, Pixel32 *);

// Edges a->b, b->c, c->a; a pixel that two edges set is set (or added) twice.
void outline(LineRoutine line, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
             std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    line(x0, y0, x1, y1, red, green, blue, screen);
    line(x1, y1, x2, y2, red, green, blue, screen);
    line(x2, y2, x0, y0, red, green, blue, screen);
}

} // namespace

void drawTriangleOutline(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    outline(drawLine, x0, y0, x1, y1, x2, y2, red, green, blue, screen);
}

void drawTriangleOutlineClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                Pixel32 *screen)
{
    outline(drawLineClipped, x0, y0, x1, y1, x2, y2, red, green, blue, screen);
}

void drawTriangleOutlineAdd(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    outline(drawLineAdd, x0, y0, x1, y1, x2, y2, red, green, blue, screen);
}

void drawTriangleOutlineAddClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   Pixel32 *screen)
{
    outline(drawLineAddClipped, x0, y0, x1, y1, x2, y2, red, green, blue, screen);
}
