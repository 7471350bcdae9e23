// The desktop icon: the Tarvinox mark, a chrome "T" over a cyan-to-magenta line on an indigo
// ground, drawn on a 16-unit grid so that every edge falls on a pixel edge at 16, 32, 48, 64,
// 128 and 256 px and no size is blurred by scaling.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

constexpr int kGrid = 16;                            // units across the mark
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256}; // the hicolor sizes installed

// What a unit of the grid shows.
enum class Part { Ground, Rim, Letter, Line };

// The part at unit (x, y), 0 <= x, y < kGrid, top row first.
Part partAt(int x, int y);

// The mark at size x size pixels (0x00RRGGBB, top row first). The size is a whole multiple of
// kGrid; throws std::invalid_argument otherwise.
std::vector<std::uint32_t> drawMark(int size);

} // namespace icon
