// The mark's shape on its 16-unit grid and its colours, shaded by height within each part.
#include "mark.h"

#include <stdexcept>
#include <string>

namespace icon {

namespace {

// The shape, one row of units per line: '.' ground, '#' rim, 'T' the letter, '=' the line.
// The letter's bar is three units high and its stem four wide, so at 16 px it is a solid
// shape of whole pixels; the line under it is one unit, a pixel at 16 px.
constexpr const char *kShape[kGrid] = {
    "################", "#..............#", "#.TTTTTTTTTTTT.#", "#.TTTTTTTTTTTT.#",
    "#.TTTTTTTTTTTT.#", "#.....TTTT.....#", "#.....TTTT.....#", "#.....TTTT.....#",
    "#.....TTTT.....#", "#.....TTTT.....#", "#.....TTTT.....#", "#..............#",
    "#.============.#", "#..............#", "#..............#", "################",
};

struct Rgb {
    int r, g, b;
};

// The colour a fraction f (0..1) of the way from a to b, rounded to nearest.
std::uint32_t mix(Rgb a, Rgb b, double f)
{
    auto channel = [f](int from, int to) { return std::uint32_t(from + (to - from) * f + 0.5); };
    return channel(a.r, b.r) << 16 | channel(a.g, b.g) << 8 | channel(a.b, b.b);
}

} // namespace

Part partAt(int x, int y)
{
    switch (kShape[y][x]) {
    case '#':
        return Part::Rim;
    case 'T':
        return Part::Letter;
    case '=':
        return Part::Line;
    default:
        return Part::Ground;
    }
}

std::vector<std::uint32_t> drawMark(int size)
{
    if (size < kGrid || size % kGrid != 0)
        throw std::invalid_argument("an icon size is a whole multiple of 16, not " + std::to_string(size));
    const int unit = size / kGrid;
    std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size));
    for (int y = 0; y < size; ++y) {
        // Heights are taken at pixel centres: 0 at the top edge, 1 at the bottom edge.
        const double down = (y + 0.5) / size;
        for (int x = 0; x < size; ++x) {
            const double across = (x + 0.5) / size;
            std::uint32_t colour = 0;
            switch (partAt(x / unit, y / unit)) {
            case Part::Ground: // deep indigo, darker toward the bottom
                colour = mix({44, 22, 104}, {12, 7, 38}, down);
                break;
            case Part::Rim: // violet
                colour = mix({118, 70, 200}, {70, 36, 140}, down);
                break;
            case Part::Letter: // chrome: near white at the top of the bar, cyan at the foot of the stem
                colour = mix({236, 252, 255}, {40, 200, 240}, (down - 2.0 / kGrid) / (9.0 / kGrid));
                break;
            case Part::Line: // orange to magenta, left to right
                colour = mix({255, 150, 40}, {240, 50, 170}, across);
                break;
            }
            pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] = colour;
        }
    }
    return pixels;
}

} // namespace icon
