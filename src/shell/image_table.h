// The demo's image slots: images 1 to 28 and their fixed sizes.
#pragma once

#include <array>

struct ImageSize {
    int width, height;
};

constexpr int kImageCount = 28;
constexpr int kBlankSurfaceSize = 256;

// kImageSizes[slot] for slots 1..28; the files' own headers are never consulted.
constexpr std::array<ImageSize, kImageCount + 1> kImageSizes = {{
    {0, 0},
    {320, 240}, {320, 240}, {320, 240}, {320, 240}, {165, 77}, {47, 240}, {95, 75},
    {256, 256}, {256, 256}, {256, 256}, {216, 84}, {64, 64}, {320, 240}, {201, 63},
    {246, 133}, {256, 256}, {320, 240}, {320, 240}, {320, 240}, {256, 256}, {100, 90},
    {256, 256}, {256, 256}, {256, 256}, {271, 47}, {100, 240}, {256, 512}, {320, 240},
}};
