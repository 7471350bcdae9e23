// Shared by the pixel-effect tests: guarded screen buffers, random pictures, pixel access.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "common/config.h"
#include "common/pixel.h"

namespace fxtest {

constexpr Pixel32 kGuard = 0xDEADBEEFu;
constexpr int kGuardPixels = 4 * kScreenWidth;

// A 320 x 240 screen with guard pixels on both sides, to catch writes outside it.
struct GuardedScreen {
    std::vector<Pixel32> storage = std::vector<Pixel32>(kScreenPixels + 2 * kGuardPixels, kGuard);

    GuardedScreen(Pixel32 fill = 0) { std::fill(pixels(), pixels() + kScreenPixels, fill); }
    Pixel32 *pixels() { return storage.data() + kGuardPixels; }
    Pixel32 &at(int x, int y) { return pixels()[y * kScreenWidth + x]; }
    std::vector<Pixel32> screen() const
    {
        return {storage.begin() + kGuardPixels, storage.begin() + kGuardPixels + kScreenPixels};
    }
    bool guardsIntact() const
    {
        for (int i = 0; i < kGuardPixels; ++i)
            if (storage[i] != kGuard || storage[kGuardPixels + kScreenPixels + i] != kGuard)
                return false;
        return true;
    }
};

// Random pixels, top byte included (every routine must ignore it on input).
inline std::vector<Pixel32> randomPixels(std::mt19937 &random, int count)
{
    std::vector<Pixel32> pixels(count);
    for (Pixel32 &p : pixels)
        p = random();
    return pixels;
}

// Pictures with large flat areas and sparse bright spots, where the blurs' streaks show.
inline std::vector<Pixel32> spottyPixels(std::mt19937 &random, int count)
{
    std::vector<Pixel32> pixels(count, pack(20, 30, 40));
    std::uniform_int_distribution<int> where(0, count - 1);
    for (int k = 0; k < count / 50; ++k)
        pixels[where(random)] = random() | 0x00F0F0F0u;
    return pixels;
}

inline int countDifferences(const std::vector<Pixel32> &a, const std::vector<Pixel32> &b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace fxtest
